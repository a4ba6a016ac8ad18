// Recalculation runs: what they compute, what they copy, the state they leave in the graph,
// and the profiling lines.
#include "tabulon/calc/recalc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "recalc/recalc_context.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;

void set_input(model::Workbook& wb, std::uint32_t row, std::uint32_t col, std::string_view input, std::size_t sheet = 0) {
  model::Sheet& s = *wb.sheet_mut(sheet);
  if (input.starts_with('=')) {
    s.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(input)));
  } else {
    s.put_value(row, col, Value::number(std::stod(std::string(input))));
  }
}

std::string shown_at(const model::Workbook& wb, std::uint32_t row, std::uint32_t col, std::size_t sheet = 0) {
  return describe(wb.sheet(sheet)->value_at(row, col));
}

// Sets TABULON_PROFILE for its lifetime and pins the clock so every time reads 0.0 ms.
class ProfileScope {
 public:
  ProfileScope() : clock_(1'700'000'000'000.0) { setenv("TABULON_PROFILE", "1", 1); }
  ~ProfileScope() { unsetenv("TABULON_PROFILE"); }

 private:
  core::ScopedFixedClock clock_;
};

TEST(Recalc, ProfileLines) {
  model::Workbook wb;
  set_input(wb, 0, 0, "1");
  set_input(wb, 0, 1, "=A1*2");
  set_input(wb, 0, 2, "={1;2}");
  CalcGraph graph(3);
  {
    ProfileScope profile;
    ::testing::internal::CaptureStderr();
    recalc_all(graph, wb);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "recalc: graph rebuild 0.0 ms, formula cells 0.0 ms\n"
              "  sort 0.0 ms, formula list 0.0 ms, context 0.0 ms\n"
              "  eval 2 formulas 0.0 ms\n  write-back 0.0 ms\nrecalc: all 0.0 ms\n");

    set_input(wb, 0, 0, "5");
    ::testing::internal::CaptureStderr();
    const CellKey changed[] = {{0, 0, 0}};
    recalc_from_cells(graph, wb, changed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "recalc: graph patch 0.0 ms, update 0.0 ms\nrecalc: seeds 0.0 ms\n"
              "  sort 0.0 ms, formula list 0.0 ms, context 0.0 ms\n"
              "  eval 1 formulas 0.0 ms\n  write-back 0.0 ms\n"
              "recalc: 1 seeds, closure 1 cells 0.0 ms, run 0.0 ms\n");

    wb.calc.iterative = true;
    set_input(wb, 1, 0, "=B2+1");
    set_input(wb, 1, 1, "=A2/2");
    ::testing::internal::CaptureStderr();
    recalc_all(graph, wb);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "recalc: graph rebuild 0.0 ms, formula cells 0.0 ms\n"
              "  sort 0.0 ms, formula list 0.0 ms, context 0.0 ms\n"
              "  iterative calculation: 11 passes over 2 formulas\n"
              "  eval 4 formulas 0.0 ms\n  write-back 0.0 ms\nrecalc: all 0.0 ms\n");
    EXPECT_EQ(shown_at(wb, 1, 0), "1.9990234375");

    // Nothing changed: the index is not rebuilt.
    ::testing::internal::CaptureStderr();
    recalc_all(graph, wb);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "recalc: graph kept 0.0 ms, formula cells 0.0 ms\n"
              "  sort 0.0 ms, formula list 0.0 ms, context 0.0 ms\n"
              "  iterative calculation: 1 passes over 2 formulas\n"
              "  eval 4 formulas 0.0 ms\n  write-back 0.0 ms\nrecalc: all 0.0 ms\n");
  }
  ::testing::internal::CaptureStderr();
  recalc_all(graph, wb);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(shown_at(wb, 0, 1), "10");
}

TEST(Recalc, SpillsStartAnotherWave) {
  // B1 reads cells that A5's spill fills: it is recomputed in the wave after the spill moves.
  model::Workbook wb;
  set_input(wb, 0, 2, "1");
  set_input(wb, 4, 0, "={1;2;3}*C1");
  set_input(wb, 0, 1, "=SUM(A6:A7)");
  CalcGraph graph(3);
  recalc_all(graph, wb);
  EXPECT_EQ(shown_at(wb, 0, 1), "5");
  set_input(wb, 0, 2, "10");
  ProfileScope profile;
  ::testing::internal::CaptureStderr();
  const CellKey changed[] = {{0, 0, 2}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "recalc: graph patch 0.0 ms, update 0.0 ms\nrecalc: seeds 0.0 ms\n"
            "  sort 0.0 ms, formula list 0.0 ms, context 0.0 ms\n"
            "  eval 1 formulas 0.0 ms\n  write-back 0.0 ms\n"
            "  sort 0.0 ms, formula list 0.0 ms, context 0.0 ms\n"
            "  eval 1 formulas 0.0 ms\n  write-back 0.0 ms\n"
            "recalc: 1 seeds, closure 1 cells 0.0 ms, run 0.0 ms\n");
  EXPECT_EQ(shown_at(wb, 0, 1), "50");
}

TEST(Recalc, WrittenBlocksUnblockSpills) {
  // A1's spill is blocked at C3 until a write empties C3; the write is listed row by row as
  // block writes list it, as a whole block, a block with a short last row, or single cells.
  struct Case {
    const char* name;
    std::vector<CellKey> changed;
  };
  const auto block = [](std::uint32_t rows, std::uint32_t cols, std::uint32_t last_row_cols) {
    std::vector<CellKey> cells;
    for (std::uint32_t row = 0; row < rows; ++row) {
      const std::uint32_t width = row + 1 == rows ? last_row_cols : cols;
      for (std::uint32_t col = 0; col < width; ++col) cells.push_back({0, 1 + row, 1 + col});
    }
    return cells;
  };
  const Case kCases[] = {
      {"B2:D4", block(3, 3, 3)},
      {"B2:CA100, whose far corner is out of A1's reach", block(99, 78, 78)},
      {"B2:D3 and B3:C3", block(2, 3, 2)},
      {"B2:D2 and B3", {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 2, 1}, {0, 2, 2}}},
      {"C3 alone", {{0, 2, 2}}},
      {"scattered", {{0, 9, 9}, {0, 2, 2}, {0, 0, 5}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb;
    set_input(wb, 0, 0, "=SEQUENCE(3,3)");
    set_input(wb, 2, 2, "5");
    CalcGraph graph(3);
    recalc_all(graph, wb);
    ASSERT_EQ(shown_at(wb, 0, 0), "#SPILL!");
    wb.sheet_mut(0)->remove_cell(2, 2);
    recalc_from_cells(graph, wb, c.changed);
    EXPECT_EQ(shown_at(wb, 0, 0), "1");
    EXPECT_EQ(shown_at(wb, 2, 2), "9");
  }
}

// Formulas whose work or memory has no bound stop at the budget with #CALC! or #NUM!,
// even inside IFERROR, and the recalculation goes on with the other formulas. The budget
// is made small here so that the cases run fast.
TEST(Recalc, EvaluationBudget) {
  struct Case {
    const char* formula;
    const char* shown;
  };
  const Case kCases[] = {
      {"=LET(f,LAMBDA(f,n,IF(n=0,1,f(f,n-1)+f(f,n-1))),f(f,40))", "#CALC!"},
      {"=IFERROR(LET(f,LAMBDA(f,n,IF(n=0,1,f(f,n-1)+f(f,n-1))),f(f,40)),0)", "#CALC!"},
      {"=LET(f,LAMBDA(f,n,IF(n=0,1,f(f,n-1)+f(f,n-1))),f(f,10))", "1024"},
      {"=ROWS(REDUCE(0,SEQUENCE(40000),LAMBDA(a,x,VSTACK(a,x))))", "#CALC!"},
      {"=ROWS(REDUCE(0,SEQUENCE(500),LAMBDA(a,x,VSTACK(a,x))))", "501"},
      {"=LET(a,SEQUENCE(2000,2000),b,SEQUENCE(2000,2000),c,SEQUENCE(2000,2000),1)", "#NUM!"},
      // Arrays released along the way are no longer live.
      {"=SUM(MAP(SEQUENCE(4),LAMBDA(x,SUM(SEQUENCE(2000,2000)))))", "32000008000000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    model::Workbook wb;
    set_input(wb, 0, 0, c.formula);
    set_input(wb, 1, 0, "=SUM(1,2)");
    CalcGraph graph(3);
    graph.budget.max_work = 20'000'000;
    graph.budget.max_live_array_cells = 10'000'000;
    // Only the formula's own budget is under test; a slow machine must not reach the total.
    graph.budget.max_recalc_time = std::chrono::milliseconds::zero();
    recalc_all(graph, wb);
    EXPECT_EQ(shown_at(wb, 0, 0), c.shown);
    EXPECT_EQ(shown_at(wb, 1, 0), "3");
  }
}

// One recalculation has a total time as well: a workbook of runaway formulas, each far
// within its own work budget, gives #CALC! for every formula not computed when the time
// runs out, and the graph says how many. The next recalculation starts a new clock.
TEST(Recalc, TotalTimeLimitCutsTheRestShort) {
  constexpr const char* kRunaway = "=LET(f,LAMBDA(f,n,IF(n=0,1,f(f,n-1)+f(f,n-1))),f(f,60))";
  constexpr std::uint32_t kRunaways = 12;
  model::Workbook wb;
  set_input(wb, 0, 0, "=SUM(1,2)");
  for (std::uint32_t row = 1; row <= kRunaways; ++row) set_input(wb, row, 0, kRunaway);
  set_input(wb, 0, 1, "5");
  set_input(wb, kRunaways + 1, 0, "=B1*2");
  CalcGraph graph(3);
  graph.budget.max_work = UINT64_MAX;
  graph.budget.max_recalc_time = std::chrono::milliseconds(100);
  graph.budget.threads = 1;
  recalc_all(graph, wb);
  EXPECT_EQ(shown_at(wb, 0, 0), "3");  // computed before the time ran out
  for (std::uint32_t row = 1; row <= kRunaways + 1; ++row) EXPECT_EQ(shown_at(wb, row, 0), "#CALC!") << row;
  EXPECT_EQ(graph.last_out_of_time_count, kRunaways + 1);

  set_input(wb, 0, 1, "7");
  const CellKey changed[] = {{0, 0, 1}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(shown_at(wb, kRunaways + 1, 0), "14");
  EXPECT_EQ(graph.last_out_of_time_count, 0u);
}

TEST(Recalc, CancelledRecalculationGivesCalcErrors) {
  model::Workbook wb;
  set_input(wb, 0, 0, "1");
  set_input(wb, 0, 1, "=A1+1");
  CalcGraph graph(3);
  std::atomic<bool> cancel{true};
  graph.budget.cancel = &cancel;
  recalc_all(graph, wb);
  EXPECT_EQ(shown_at(wb, 0, 1), "#CALC!");
  cancel = false;
  const CellKey changed[] = {{0, 0, 0}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(shown_at(wb, 0, 1), "2");

  // Set from another thread while a formula without end runs under no other bound.
  set_input(wb, 1, 0, "=LET(f,LAMBDA(f,n,IF(n=0,1,f(f,n-1)+f(f,n-1))),f(f,60))");
  graph.budget.max_work = UINT64_MAX;
  std::thread canceller([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel = true;
  });
  const CellKey endless[] = {{0, 1, 0}};
  recalc_from_cells(graph, wb, endless);
  canceller.join();
  EXPECT_EQ(shown_at(wb, 1, 0), "#CALC!");
}

TEST(Recalc, OnlyTheDirtyClosureIsComputed) {
  model::Workbook wb;
  for (std::uint32_t row = 0; row < 100; ++row) {
    set_input(wb, row, 0, std::to_string(row));
    set_input(wb, row, 1, "=A" + std::to_string(row + 1) + "*2");
  }
  set_input(wb, 0, 2, "=SUM(B1:B100)");
  CalcGraph graph(3);
  recalc_all(graph, wb);
  EXPECT_EQ(graph.last_formula_count, 101u);
  EXPECT_EQ(shown_at(wb, 0, 2), "9900");
  set_input(wb, 49, 0, "1000");
  const CellKey changed[] = {{0, 49, 0}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(graph.last_formula_count, 2u);  // B50 and C1
  EXPECT_EQ(shown_at(wb, 0, 2), "11802");
}

TEST(Recalc, VolatileFormulasJoinEveryClosure) {
  model::Workbook wb;
  set_input(wb, 0, 0, "=RAND()");
  set_input(wb, 0, 1, "=A1*0+1");
  set_input(wb, 5, 5, "7");
  CalcGraph graph(3);
  recalc_all(graph, wb);
  const std::string first = shown_at(wb, 0, 0);
  const CellKey changed[] = {{0, 5, 5}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(graph.last_formula_count, 2u);
  EXPECT_NE(shown_at(wb, 0, 0), first);  // the generator continues between recalculations
}

// LET and LAMBDA names are no defined names: such formulas follow their inputs only.
TEST(Recalc, LocalNamesFollowTheirInputs) {
  model::Workbook wb;
  for (std::uint32_t row = 0; row < 3; ++row) set_input(wb, row, 0, std::to_string(row + 1));
  set_input(wb, 0, 1, "=LET(x,A1,x*2)");
  set_input(wb, 0, 2, "=SUM(MAP(A1:A3,LAMBDA(v,v*10)))");
  set_input(wb, 5, 5, "7");
  set_input(wb, 0, 3, "=F6+1");
  CalcGraph graph(3);
  recalc_all(graph, wb);
  EXPECT_EQ(shown_at(wb, 0, 1), "2");
  EXPECT_EQ(shown_at(wb, 0, 2), "60");
  const CellKey unrelated[] = {{0, 5, 5}};
  recalc_from_cells(graph, wb, unrelated);
  EXPECT_EQ(graph.last_formula_count, 1u);  // D1 only
  set_input(wb, 0, 0, "5");
  const CellKey input[] = {{0, 0, 0}};
  recalc_from_cells(graph, wb, input);
  EXPECT_EQ(graph.last_formula_count, 2u);
  EXPECT_EQ(shown_at(wb, 0, 1), "10");
  EXPECT_EQ(shown_at(wb, 0, 2), "100");
}

TEST(Recalc, RandomSequenceComesFromTheGraph) {
  model::Workbook wb;
  set_input(wb, 0, 0, "=RAND()");
  set_input(wb, 1, 0, "=RAND()");
  CalcGraph a(99);
  CalcGraph b(99);
  model::Workbook wa = wb;
  model::Workbook wbb = wb;
  recalc_all(a, wa);
  recalc_all(b, wbb);
  EXPECT_EQ(shown_at(wa, 0, 0), shown_at(wbb, 0, 0));  // the same seed gives the same numbers
  EXPECT_NE(shown_at(wa, 0, 0), shown_at(wa, 1, 0));
  // The first draw of xorshift64* from the graph's state.
  std::uint64_t x = 99;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  const double expected = static_cast<double>((x * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
  EXPECT_EQ(wa.sheet(0)->value_at(0, 0), Value::number(expected));

  // Two graphs made without a seed start from different states.
  EXPECT_NE(CalcGraph().rng_state, CalcGraph().rng_state);

  // One-off evaluations always start from the same state.
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 0, "=RAND()"), evaluate_formula_text(wb, 0, 0, 0, "RAND()"));
}

TEST(Recalc, ClockReadings) {
  model::Workbook wb;
  set_input(wb, 0, 0, "=NOW()");
  CalcGraph graph(3);
  graph.fixed_now = 45000.25;
  recalc_all(graph, wb);
  EXPECT_EQ(shown_at(wb, 0, 0), "45000.25");
  {
    core::ScopedFixedClock before_1970(std::nullopt);
    EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 0, 0, "=NOW()")), "46302.5");
  }
  // 2024-01-02 00:00 on the pinned clock is serial 45293.
  core::ScopedFixedClock clock(1'704'153'600'000.0);
  const Value now = evaluate_formula_text(wb, 0, 0, 0, "=NOW()");
  ASSERT_TRUE(now.is_number());
  EXPECT_NEAR(now.as_number(), 45293.0, 1.0);
}

TEST(Recalc, UnchangedValuesCopyNothing) {
  model::Workbook wb;
  ASSERT_TRUE(wb.insert_sheet(1, "Other"));
  set_input(wb, 0, 0, "1");
  set_input(wb, 0, 1, "=A1+1");
  set_input(wb, 0, 0, "=1", 1);
  CalcGraph graph(3);
  recalc_all(graph, wb);
  const model::Workbook snapshot = wb;
  model::Workbook next = snapshot;
  recalc_all(graph, next);
  EXPECT_EQ(next.sheets[0].get(), snapshot.sheets[0].get());
  EXPECT_EQ(next.sheets[1].get(), snapshot.sheets[1].get());
  // An edit on the first sheet copies that sheet only, and only the band it writes.
  next.sheet_mut(0)->put_value(0, 0, Value::number(5));
  const CellKey changed[] = {{0, 0, 0}};
  recalc_from_cells(graph, next, changed);
  EXPECT_NE(next.sheets[0].get(), snapshot.sheets[0].get());
  EXPECT_EQ(next.sheets[1].get(), snapshot.sheets[1].get());
  EXPECT_EQ(shown_at(next, 0, 1), "6");
  EXPECT_EQ(shown_at(snapshot, 0, 1), "2");
}

TEST(Recalc, CircularCellsDescribeTheLastWave) {
  model::Workbook wb;
  set_input(wb, 0, 0, "=B1");
  set_input(wb, 0, 1, "=A1");
  CalcGraph graph(3);
  recalc_all(graph, wb);
  ASSERT_EQ(graph.circular_cells.size(), 1u);
  EXPECT_EQ(graph.circular_cells[0], (CellKey{0, 0, 0}));
  set_input(wb, 0, 1, "2");
  const CellKey changed[] = {{0, 0, 1}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_TRUE(graph.circular_cells.empty());
  EXPECT_EQ(shown_at(wb, 0, 0), "2");
}

TEST(Recalc, MissingSheetsAreSkipped) {
  model::Workbook wb;
  set_input(wb, 0, 0, "=1");
  CalcGraph graph(3);
  recalc_all(graph, wb);
  const CellKey changed[] = {{7, 0, 0}, {0, 0, 0}};
  recalc_from_cells(graph, wb, changed);
  run_recalc(graph, wb, {{9, 1, 1}});
  EXPECT_EQ(shown_at(wb, 0, 0), "1");
}

// A group's members are listed in a wave as runs of one formula and their results written a
// band column at a time; they must compute what the same cells with formulas of their own
// compute. The book has groups across band boundaries with holes, a member reading the
// member above, text and error results, waves where only some members are dirty, and a
// block written and recalculated as an edit (its list taken over, every cell a formula).
TEST(Recalc, GroupWavesAgreeWithOwnFormulas) {
  constexpr std::uint32_t kRows = 140;
  const auto fill = [](model::Workbook& wb, std::string_view text, core::RangeRef area, bool grouped,
                       std::vector<CellKey>* written = nullptr) {
    const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, area.start);
    for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
      for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
        const model::FormulaPtr own = grouped ? group : model::formula_for_cell(group, row, col);
        wb.sheet_mut(0)->set_cell(row, col, model::Cell{Value(), own, 0});
        if (written != nullptr) written->push_back({0, row, col});
      }
    }
  };
  const auto book = [&](bool grouped) {
    model::Workbook wb;
    for (std::uint32_t row = 0; row < kRows; ++row) {
      set_input(wb, row, 2, std::to_string(row % 9));
      set_input(wb, row, 3, std::to_string(row));
    }
    wb.sheet_mut(0)->put_value(20, 2, Value::text_from_str("x"));            // #VALUE! below
    wb.sheet_mut(0)->put_value(90, 3, Value::error(core::CellError::Div0));  // an error read
    fill(wb, "=C1*2", {{0, 0}, {kRows - 1, 1}}, grouped);
    set_input(wb, 69, 0, "5");         // holes: a constant and another formula
    set_input(wb, 100, 1, "=D1+100");
    fill(wb, "=E1+N(C1)", {{1, 4}, {kRows - 1, 4}}, grouped);  // each member reads the one above
    set_input(wb, 0, 4, "1");
    fill(wb, "=IF(C1>5,\"big\",IF(C1=0,D91,C1))", {{0, 5}, {kRows - 1, 5}}, grouped);
    return wb;
  };
  const auto expect_same = [&](const model::Workbook& grouped, const model::Workbook& plain, const char* step) {
    for (std::uint32_t row = 0; row < kRows; ++row) {
      for (std::uint32_t col = 0; col < 8; ++col) {
        ASSERT_EQ(shown_at(grouped, row, col), shown_at(plain, row, col)) << step << " at " << row << "," << col;
      }
    }
  };
  model::Workbook grouped = book(true);
  model::Workbook plain = book(false);
  CalcGraph grouped_graph;
  CalcGraph plain_graph;
  recalc_all(grouped_graph, grouped);
  recalc_all(plain_graph, plain);
  EXPECT_EQ(shown_at(grouped, 139, 4), "545");
  EXPECT_EQ(shown_at(grouped, 20, 0), "#VALUE!");
  expect_same(grouped, plain, "all");

  // Inputs changed in two bands: some members of each group are dirty, the rest not.
  for (model::Workbook* wb : {&grouped, &plain}) {
    set_input(*wb, 4, 2, "7");
    set_input(*wb, 100, 2, "0");
  }
  const std::vector<CellKey> inputs = {{0, 4, 2}, {0, 100, 2}};
  recalc_from_cells(grouped_graph, grouped, inputs);
  recalc_from_cells(plain_graph, plain, inputs);
  expect_same(grouped, plain, "inputs");

  // A block written row by row and handed over, as a fill is: a wave of formulas only.
  std::vector<CellKey> written_grouped;
  std::vector<CellKey> written_plain;
  fill(grouped, "=A1&\"-\"&F1", {{0, 6}, {kRows - 1, 7}}, true, &written_grouped);  // H reads G
  fill(plain, "=A1&\"-\"&F1", {{0, 6}, {kRows - 1, 7}}, false, &written_plain);
  recalc_from_cells(grouped_graph, grouped, std::move(written_grouped));
  recalc_from_cells(plain_graph, plain, std::move(written_plain));
  EXPECT_EQ(shown_at(grouped, 130, 7), "\"260-8-4\"");  // H reads G, a member of its own row
  expect_same(grouped, plain, "block");
}

// A wave's results are written back band column by band column, into sheets another
// snapshot may share: a block of a group over two bands with number, text and error results,
// a second sheet in the same wave with a spill, cells handed over out of order, waves whose
// results are partly those shown already, and a snapshot taken before, which never changes
// and keeps sharing what no result rewrites.
TEST(Recalc, WaveWriteBackAcrossSheetsAndSnapshots) {
  constexpr std::uint32_t kRows = 130;
  model::Workbook wb;
  ASSERT_TRUE(wb.insert_sheet(1, "Other"));
  const auto put_inputs = [&](const auto& input_of) {
    std::vector<CellKey> changed;
    for (std::uint32_t row = 0; row < kRows; ++row) {
      wb.sheet_mut(0)->put_value(row, 2, Value::number(input_of(row)));
      changed.push_back({0, row, 2});
    }
    std::reverse(changed.begin(), changed.end());
    return changed;
  };
  (void)put_inputs([](std::uint32_t row) { return row % 7; });
  const model::FormulaPtr group =
      model::make_group(model::Formula::parse("=IF(MOD(C1,7)=3,\"three\",IF(MOD(C1,7)=5,1/0,MOD(C1,7)*2))").cached, {0, 0});
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t col = 0; col < 2; ++col) wb.sheet_mut(0)->set_cell(row, col, model::Cell{Value(), group, 0});
    set_input(wb, row, 0, "=MOD(" + wb.sheet(0)->name + "!C" + std::to_string(row + 1) + ",7)+1", 1);
  }
  set_input(wb, 0, 2, "=SEQUENCE(2,2)", 1);
  // What each cell shows for the inputs; B reads the empty column D.
  const auto expect_shows = [&](const model::Workbook& book, const auto& input_of, const char* step) {
    for (std::uint32_t row = 0; row < kRows; ++row) {
      const auto m = static_cast<std::uint32_t>(input_of(row)) % 7;
      const Value a = m == 3 ? Value::text_from_str("three") : m == 5 ? Value::error(core::CellError::Div0) : Value::number(m * 2);
      ASSERT_EQ(shown_at(book, row, 0), describe(a)) << step << " row " << row;
      ASSERT_EQ(shown_at(book, row, 1), "0") << step << " row " << row;
      ASSERT_EQ(shown_at(book, row, 0, 1), describe(Value::number(m + 1))) << step << " row " << row;
    }
    ASSERT_EQ(shown_at(book, 1, 3, 1), "4") << step;
  };
  CalcGraph graph;
  recalc_all(graph, wb);
  const auto first = [](std::uint32_t row) { return row % 7; };
  expect_shows(wb, first, "all");

  // Every input changes, every other one to a value the first sheet's formulas show already.
  const model::Workbook before = wb;
  const auto second = [](std::uint32_t row) { return row % 7 + (row % 2 == 0 ? 1 : 7); };
  recalc_from_cells(graph, wb, put_inputs(second));
  expect_shows(wb, second, "second");
  expect_shows(before, first, "snapshot");

  // Inputs that change no result: the sheets a snapshot shares stay shared.
  const model::Workbook same = wb;
  const auto third = [&](std::uint32_t row) { return second(row) + (row % 2 == 0 ? 0 : 7); };
  std::vector<CellKey> changed = put_inputs(third);
  std::erase_if(changed, [](const CellKey& cell) { return cell.row % 2 == 0; });
  recalc_from_cells(graph, wb, changed);
  expect_shows(wb, third, "third");
  EXPECT_EQ(wb.sheets[1].get(), same.sheets[1].get());
  EXPECT_NE(wb.sheets[0].get(), same.sheets[0].get());  // its inputs were written
  for (std::uint32_t band = 0; band <= (kRows - 1) / model::kBandRows; ++band) {
    const auto cols = wb.sheet(0)->cells.bands()[band].band->columns();
    const auto same_cols = same.sheet(0)->cells.bands()[band].band->columns();
    EXPECT_EQ(cols[0].results, same_cols[0].results) << "band " << band;
  }

  // The group's block handed over as a fill hands it, row by row, its results unchanged.
  const model::Workbook last = wb;
  std::vector<CellKey> block;
  for (std::uint32_t row = 0; row < kRows; ++row) block.insert(block.end(), {{0, row, 0}, {0, row, 1}});
  recalc_from_cells(graph, wb, std::move(block));
  expect_shows(wb, third, "block");
  EXPECT_EQ(wb.sheets[0].get(), last.sheets[0].get());
}

TEST(RecalcContext, ComputesEachFormulaOnceOnDemand) {
  model::Workbook wb;
  set_input(wb, 0, 0, "=B1+1");
  set_input(wb, 0, 1, "=C1*2");
  set_input(wb, 0, 2, "5");
  std::vector<FormulaCell> cells;
  for (std::uint32_t col : {0u, 1u}) {
    cells.push_back({{0, 0, col}, wb.sheet(0)->cell(0, col)->formula->parsed().get(), nullptr});
  }
  std::uint64_t rng = 1;
  RecalcContext ctx(wb, cells, rng, 0.0);
  EXPECT_EQ(describe(ctx.eval_formula_cell({0, 0, 0})), "11");
  EXPECT_EQ(ctx.result_count(), 2u);
  EXPECT_EQ(describe(ctx.eval_formula_cell({0, 0, 1})), "10");
  EXPECT_EQ(ctx.result_count(), 2u);
  EXPECT_EQ(describe(ctx.eval_formula_cell({0, 0, 2})), "5");  // not a formula of the wave
  EXPECT_EQ(describe(ctx.cell_value(3, 0, 0)), "empty");       // no such sheet
}

// The cells handed to eval_cells may repeat, come out of order or hold no formula of the
// wave; a formula listed twice is computed from its first listing, as a key lookup finds it.
TEST(RecalcContext, EvalCellsFindsTheFirstOfRepeatedFormulas) {
  model::Workbook wb;
  set_input(wb, 0, 0, "=1");
  set_input(wb, 0, 1, "=2");
  set_input(wb, 0, 2, "=3");
  const auto tree = [&wb](std::uint32_t col) { return wb.sheet(0)->cell(0, col)->formula->parsed(); };
  const auto one = tree(0), two = tree(1), three = tree(2);
  // B1 listed twice, the second time with C1's tree.
  const std::vector<FormulaCell> formulas = {
      {{0, 0, 0}, one.get(), nullptr}, {{0, 0, 1}, two.get(), nullptr}, {{0, 0, 1}, three.get(), nullptr}};
  const std::vector<std::vector<CellKey>> orders = {{{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 5, 5}},
                                                    {{0, 5, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}}};
  for (const auto& order : orders) {
    std::uint64_t rng = 1;
    RecalcContext ctx(wb, formulas, rng, 0.0);
    ctx.eval_cells(order, 1);
    ASSERT_NE(ctx.result({0, 0, 1}), nullptr);
    EXPECT_EQ(describe(*ctx.result({0, 0, 1})), "2");
    EXPECT_EQ(describe(*ctx.result({0, 0, 0})), "1");
    EXPECT_EQ(ctx.result_count(), 2u);
  }
}

TEST(RecalcContext, SpilledValuesOfTheWave) {
  model::Workbook wb;
  set_input(wb, 0, 0, "={1,2;3,4}");
  set_input(wb, 5, 0, "=SUM(A1:B2)");
  std::vector<FormulaCell> cells = {{{0, 0, 0}, wb.sheet(0)->cell(0, 0)->formula->parsed().get(), nullptr}};
  std::uint64_t rng = 1;
  RecalcContext ctx(wb, cells, rng, 0.0);
  EXPECT_EQ(describe(ctx.eval_formula_cell({0, 0, 0})), "1");
  ASSERT_NE(ctx.spill({0, 0, 0}), nullptr);
  EXPECT_EQ(describe(ctx.cell_value(0, 1, 1)), "4");
  EXPECT_EQ(ctx.spill_range(0, 0, 0), core::RangeRef::parse_a1("A1:B2"));
  EXPECT_FALSE(ctx.spill_range(0, 5, 0).has_value());
  std::vector<std::string> seen;
  auto visit = [&seen](const Value& v) {
    seen.push_back(describe(v));
    return true;
  };
  EXPECT_FALSE(ctx.for_each_cell(0, *core::RangeRef::parse_a1("A1:B2"), visit));
  const auto values = ctx.range_values(0, *core::RangeRef::parse_a1("A1:C2"));
  std::string all;
  for (const Value& v : values) all += describe(v) + " ";
  EXPECT_EQ(all, "1 2 empty 3 4 empty ");
}

TEST(RecalcContext, ForEachCellWalksStoredCells) {
  model::Workbook wb;
  set_input(wb, 0, 0, "1");
  set_input(wb, 2, 0, "=A1+1");
  set_input(wb, 3, 0, "3");
  std::vector<FormulaCell> cells = {{{0, 2, 0}, wb.sheet(0)->cell(2, 0)->formula->parsed().get(), nullptr}};
  std::uint64_t rng = 1;
  RecalcContext ctx(wb, cells, rng, 0.0);
  std::vector<std::string> seen;
  auto visit = [&seen](const Value& v) {
    seen.push_back(describe(v));
    return seen.size() < 2;
  };
  EXPECT_TRUE(ctx.for_each_cell(0, *core::RangeRef::parse_a1("A1:A10"), visit));
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));  // stopped by the visitor
  EXPECT_FALSE(ctx.for_each_cell(4, *core::RangeRef::parse_a1("A1:A10"), visit));
}

TEST(FitToArrayRange, Shapes) {
  const auto range = [](std::string_view a1) { return core::RangeRef::parse_a1(a1).value(); };
  const Value row = Value::from_array(*core::Array::create(1, 2, {Value::number(1), Value::number(2)}));
  EXPECT_EQ(describe(fit_to_array_range(row, range("A1:C3"))), "{1,2,#N/A;1,2,#N/A;1,2,#N/A}");
  EXPECT_EQ(describe(fit_to_array_range(row, range("A1"))), "1");
  EXPECT_EQ(describe(fit_to_array_range(Value::number(7), range("A1:B1"))), "{7,7}");
  EXPECT_EQ(describe(fit_to_array_range(Value::number(7), range("A1:P1048576"))), "#NUM!");  // 16,777,216 cells
}

// A rename rewrites the formulas naming the sheet and changes no value: only the readers of
// a rewritten formula's text (and volatile formulas) are computed again.
TEST(RecalcGridChange, RenameComputesOnlyReadersOfFormulaText) {
  model::Workbook before;
  ASSERT_TRUE(before.rename_sheet(0, "Data"));
  ASSERT_TRUE(before.insert_sheet(1, "Sums"));
  for (std::uint32_t row = 0; row < 3; ++row) {
    set_input(before, row, 0, std::to_string(row + 4));
    set_input(before, row, 0, "=Data!A" + std::to_string(row + 1) + "+1", 1);
  }
  set_input(before, 0, 1, "=FORMULATEXT(A1)", 1);
  set_input(before, 0, 2, "=A1*2", 1);
  CalcGraph graph;
  recalc_all(graph, before);
  model::Workbook after = before;
  ASSERT_TRUE(after.rename_sheet(0, "Info"));
  for (std::uint32_t row = 0; row < 3; ++row) {
    // As the rename's rewrite does: a new formula object beside the value computed before.
    model::Cell cell = model::Cell::from_formula(model::Formula::parse("=Info!A" + std::to_string(row + 1) + "+1"));
    cell.value = before.sheet(1)->value_at(row, 0);
    after.sheet_mut(1)->set_cell(row, 0, std::move(cell));
  }
  GridChange change;
  change.names_only = true;
  recalc_after_grid_change(graph, before, after, change);
  EXPECT_EQ(graph.last_formula_count, 1u);
  EXPECT_EQ(after.sheet(1)->value_at(0, 1).as_text(), "=Info!A1+1");
  EXPECT_EQ(after.sheet(1)->value_at(0, 2).as_number(), 10);
  EXPECT_EQ(after.sheet(1)->value_at(2, 0).as_number(), 7);
}

}  // namespace
}  // namespace tabulon::calc
