// A full recalculation keeps the dependency index, the order of its formula cells, its first
// wave's formula list and the parallel plan from the one before while nothing they were
// made from changed. Each case
// below makes one change between two full recalculations over one graph; the second must
// give, bit for bit, what a fresh graph gives on a copy of the changed book, on one thread
// and on eight, and must have kept the index exactly when the change left it valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "recalc/kept_structure.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {
// Apart from the other files' helpers, which a unity build puts beside these.
namespace kept {

using core::Value;
using calc::testing::describe;
using calc::testing::exact_dump;

constexpr std::uint32_t kRows = 400;  // several bands, and waves large enough to plan
constexpr double kNow = 45'000.25;

void put_formula(model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
}

void put_number(model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col, double x) {
  wb.sheet_mut(sheet)->put_value(row, col, Value::number(x));
}

// Data in A:B, four columns of formulas reading it, each other, ranges and a name, and
// beside them one formula for each thing a kept index could go wrong on: another sheet, a
// missing sheet, an undefined name, tables, dynamic references, a spill, a cycle, the clock.
model::Workbook base_book() {
  model::Workbook wb;
  EXPECT_TRUE(wb.rename_sheet(0, "Main"));
  EXPECT_TRUE(wb.insert_sheet(1, "Two"));
  wb.names.push_back({"Rate", std::nullopt, "=3", "", false});
  // Column C one group, as a fill makes it: the index lists it apart from the lone
  // formulas, so a full recalculation sorts the list, and keeps it sorted.
  const model::FormulaPtr group = model::make_group(model::Formula::parse("=A1*2+B1").cached, {0, 2});
  for (std::uint32_t row = 0; row < kRows; ++row) {
    const std::string r = std::to_string(row + 1);
    wb.sheet_mut(0)->set_cell(row, 2, model::Cell{Value(), group, 0});
    put_number(wb, 0, row, 0, row % 37);
    put_number(wb, 0, row, 1, row % 11);
    put_formula(wb, 0, row, 3, "=C" + r + "-SUMIF(B1:B40,\">5\",A1:A40)/100");
    put_formula(wb, 0, row, 4, "=IF(D" + r + ">30,C" + r + ",D" + r + ")*Rate");
    put_formula(wb, 0, row, 5, "=MAX(C1:C40)-E" + r);
  }
  put_formula(wb, 0, 0, 6, "=Two!A1*2");
  put_formula(wb, 0, 1, 6, "=Three!A1");
  put_formula(wb, 0, 2, 6, "=Extra+1");
  put_formula(wb, 0, 3, 6, "=SUM(T1[Amount])");
  put_formula(wb, 0, 4, 6, "=SUM(INDIRECT(\"A1:A\"&B3))");
  put_formula(wb, 0, 5, 6, "=SUM(OFFSET(A1,0,0,B4+1,1))");
  put_formula(wb, 0, 6, 6, "=SUM(T9[Amount])");
  put_formula(wb, 0, 7, 6, "=NOW()*2");
  put_formula(wb, 0, 0, 7, "=G1+G5+G6");
  put_formula(wb, 0, 0, 9, "=SEQUENCE(B7+2)");
  put_formula(wb, 0, 0, 10, "=SUM(J1:J20)");
  put_formula(wb, 0, 1, 10, "=J5");
  put_formula(wb, 0, 2, 10, "=K4+1");
  put_formula(wb, 0, 3, 10, "=K3/2");
  put_formula(wb, 0, 4, 10, "=SUM(L1:L200)");
  model::Sheet& main = *wb.sheet_mut(0);
  main.put_value(0, 12, Value::text_from_str("Amount"));
  main.put_value(0, 13, Value::text_from_str("Amount"));
  for (std::uint32_t row = 1; row <= 10; ++row) {
    put_number(wb, 0, row, 12, row * 3);
    put_number(wb, 0, row, 13, row * 5);
  }
  model::Table table;
  table.id = 1;
  table.name = "T1";
  table.range = core::RangeRef{{0, 12}, {5, 12}};
  table.columns.push_back({"Amount"});
  main.tables.push_back(table);
  for (std::uint32_t row = 0; row < 10; ++row) put_number(wb, 1, row, 0, row + 0.5);
  put_formula(wb, 1, 0, 1, "=Main!C5+A1");
  return wb;
}

// Fails at the first difference only, so that the next case still runs.
void expect_same(const model::Workbook& got_book, const model::Workbook& want_book) {
  const std::vector<std::string> got = exact_dump(got_book);
  const std::vector<std::string> want = exact_dump(want_book);
  const auto differ = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (differ.first != got.end() || differ.second != want.end()) {
    ADD_FAILURE() << (differ.first != got.end() ? *differ.first : "nothing") << " where a fresh graph gives "
                  << (differ.second != want.end() ? *differ.second : "nothing");
  }
}

CalcGraph graph_on(unsigned threads) {
  CalcGraph graph(11);
  graph.budget.threads = threads;
  graph.fixed_now = kNow;
  return graph;
}

using Change = std::function<void(model::Workbook&, CalcGraph&)>;

struct Case {
  const char* name;
  Change change;
  bool index_kept;  // the change leaves the index as a rebuild would make it
  Change before = nullptr;  // made and recalculated before the first of the two
};

Change formula_at(std::size_t sheet, std::uint32_t row, std::uint32_t col, std::string text) {
  return [=](model::Workbook& wb, CalcGraph&) { put_formula(wb, sheet, row, col, text); };
}

Change number_at(std::size_t sheet, std::uint32_t row, std::uint32_t col, double x) {
  return [=](model::Workbook& wb, CalcGraph&) { put_number(wb, sheet, row, col, x); };
}

model::Table& table_of(model::Workbook& wb) { return wb.sheet_mut(0)->tables.front(); }

class KeptAcrossRecalcs : public ::testing::Test {
 protected:
  void SetUp() override { core::set_work_threads(std::max(16u, core::usable_processors())); }
  void TearDown() override { core::set_work_threads(0); }
};

TEST_F(KeptAcrossRecalcs, EveryChangeBetweenFullRecalculations) {
  const model::Workbook base = base_book();
  model::Workbook edited = base;
  put_formula(edited, 0, 9, 2, "=F300+1");
  model::Workbook other = base;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    put_formula(other, 0, row, 2, "=A" + std::to_string(row + 1) + "*3+$M$2");
    put_number(other, 0, row, 1, row % 7);
  }
  const Case cases[] = {
      {"nothing", [](model::Workbook&, CalcGraph&) {}, true},
      {"numbers written, one beside the formulas", [](model::Workbook& wb, CalcGraph&) {
         put_number(wb, 0, 4, 0, 1000);
         put_number(wb, 0, 420, 5, 1e6);
         put_number(wb, 0, 40, 11, 9);
       }, true},
      {"a formula entered", formula_at(0, 30, 11, "=A1+C2"), false},
      {"a formula edited to read far below", formula_at(0, 9, 2, "=F300+1"), false},
      {"a formula cleared", [](model::Workbook& wb, CalcGraph&) { (void)wb.sheet_mut(0)->remove_cell(9, 2); }, false},
      {"a group filled", [](model::Workbook& wb, CalcGraph&) {
         const model::FormulaPtr group = model::make_group(model::Formula::parse("=C1*2").cached, {0, 11});
         for (std::uint32_t row = 0; row < 200; ++row) wb.sheet_mut(0)->set_cell(row, 11, model::Cell{Value(), group, 0});
       }, false},
      {"formulas pasted over numbers", [](model::Workbook& wb, CalcGraph&) {
         for (std::uint32_t row = 0; row < 20; ++row) put_formula(wb, 0, row, 0, "=B" + std::to_string(row + 1) + "+100");
       }, false},
      {"a formula moved", [](model::Workbook& wb, CalcGraph&) {
         (void)wb.sheet_mut(0)->remove_cell(19, 2);
         put_formula(wb, 0, 19, 25, "=A20*2+B20");
       }, false},
      {"a number turned into a formula", formula_at(0, 2, 0, "=B3*10"), false},
      {"a formula turned into a number", number_at(0, 2, 2, 7), false},
      {"a workbook name changed", [](model::Workbook& wb, CalcGraph&) { wb.names[0].formula = "=5"; }, true},
      {"a workbook name added", [](model::Workbook& wb, CalcGraph&) { wb.names.push_back({"Extra", std::nullopt, "=10", "", false}); }, true},
      {"a workbook name removed", [](model::Workbook& wb, CalcGraph&) { wb.names.clear(); }, true},
      {"a sheet name shadowing it", [](model::Workbook& wb, CalcGraph&) { wb.names.push_back({"Rate", 0, "=7", "", false}); }, true},
      {"a sheet inserted before", [](model::Workbook& wb, CalcGraph&) {
         ASSERT_TRUE(wb.insert_sheet(0, "Before"));
         put_number(wb, 0, 0, 0, 1);
       }, false},
      {"a sheet deleted", [](model::Workbook& wb, CalcGraph&) { ASSERT_TRUE(wb.remove_sheet(1)); }, false},
      {"a sheet renamed", [](model::Workbook& wb, CalcGraph&) { ASSERT_TRUE(wb.rename_sheet(1, "Three")); }, false},
      {"a sheet moved", [](model::Workbook& wb, CalcGraph&) { ASSERT_TRUE(wb.move_sheet(1, 0)); }, false},
      {"a sheet hidden", [](model::Workbook& wb, CalcGraph&) { wb.sheet_mut(1)->visibility = model::Visibility::Hidden; }, true},
      {"a row inserted", [](model::Workbook& wb, CalcGraph&) { wb.sheet_mut(0)->cells.shift_rows_from(100, 1); }, false},
      {"a band of rows inserted", [](model::Workbook& wb, CalcGraph&) { wb.sheet_mut(0)->cells.shift_rows_from(128, 64); }, false},
      {"a row deleted", [](model::Workbook& wb, CalcGraph&) {
         (void)wb.sheet_mut(0)->remove_range(core::RangeRef{{50, 0}, {50, core::kLastCol}});
         wb.sheet_mut(0)->cells.shift_rows_from(51, -1);
       }, false},
      {"a column inserted", [](model::Workbook& wb, CalcGraph&) { wb.sheet_mut(0)->cells.shift_cols_from(3, 1); }, false},
      {"a column deleted", [](model::Workbook& wb, CalcGraph&) {
         (void)wb.sheet_mut(0)->remove_range(core::RangeRef{{0, 1}, {core::kLastRow, 1}});
         wb.sheet_mut(0)->cells.shift_cols_from(2, -1);
       }, false},
      {"a table created", [](model::Workbook& wb, CalcGraph&) {
         model::Table table = table_of(wb);
         table.id = 2;
         table.name = "T9";
         table.range = core::RangeRef{{0, 13}, {8, 13}};
         wb.sheet_mut(0)->tables.push_back(table);
       }, true},
      {"a table resized", [](model::Workbook& wb, CalcGraph&) { table_of(wb).range.end.row = 10; }, true},
      {"a table renamed", [](model::Workbook& wb, CalcGraph&) { table_of(wb).name = "T2"; }, true},
      {"an indirect reference's text", number_at(0, 2, 1, 9), true},
      {"an offset's height", number_at(0, 3, 1, 30), true},
      {"a spill grown", number_at(0, 6, 1, 15), true},
      {"a spill shrunk", number_at(0, 6, 1, 0), true},
      {"a spill blocked", number_at(0, 3, 9, 1), true},
      {"the clock", [](model::Workbook&, CalcGraph& graph) { graph.fixed_now = kNow + 1; }, true},
      {"iteration turned on", [](model::Workbook& wb, CalcGraph&) {
         wb.calc.iterative = true;
         wb.calc.set_max_iterations(7);
       }, true},
      {"undone", [&](model::Workbook& wb, CalcGraph&) { wb = base; }, false,
       [&](model::Workbook& wb, CalcGraph&) { wb = edited; }},
      {"redone", [&](model::Workbook& wb, CalcGraph&) { wb = edited; }, false,
       [&](model::Workbook& wb, CalcGraph& graph) {
         wb = edited;
         recalc_all(graph, wb);
         wb = base;
       }},
      {"another book", [&](model::Workbook& wb, CalcGraph&) { wb = other; }, false},
      {"a copy of the same book", [](model::Workbook& wb, CalcGraph&) { wb = model::Workbook(wb); }, true},
      {"an edit recalculated alone", [](model::Workbook& wb, CalcGraph& graph) {
         put_formula(wb, 0, 30, 3, "=C31+E1+K2");
         const CellKey edited_cell[] = {{0, 30, 3}};
         recalc_from_cells(graph, wb, edited_cell);
       }, false},
  };
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 8u}) {
      SCOPED_TRACE(::testing::Message() << c.name << " on " << threads);
      model::Workbook wb = base;
      CalcGraph graph = graph_on(threads);
      if (c.before) {
        c.before(wb, graph);
        recalc_all(graph, wb);
      }
      // The second full recalculation finds the formulas unchanged and keeps its first wave
      // for the third, which takes it where the change leaves the formulas as they were.
      recalc_all(graph, wb);
      recalc_all(graph, wb);
      const std::uint64_t revision = graph.deps.revision();
      c.change(wb, graph);
      model::Workbook copy = wb;
      CalcGraph fresh = graph_on(1);
      fresh.fixed_now = graph.fixed_now;
      recalc_all(fresh, copy);
      recalc_all(graph, wb);
      EXPECT_EQ(graph.deps.revision() == revision, c.index_kept);
      if (c.index_kept) {
        EXPECT_TRUE(graph.kept->sorted_cells != nullptr || graph.kept->cells_in_order) << "the sorted list kept, or the order known";
        EXPECT_NE(graph.kept->wave, nullptr) << "the first wave kept";
      }
      expect_same(wb, copy);
      // An edit after it finds its readers through the index the full recalculation left.
      // (Iterated cycles are left out: a fresh full recalculation iterates them further.)
      if (wb.calc.iterative) continue;
      std::vector<CellKey> written;
      for (std::size_t s = 0; s < wb.sheet_count(); ++s) {
        if (wb.sheet(s)->name == "Main") {
          for (const std::uint32_t row : {9u, 51u, 299u}) written.push_back({s, row, 0});
          for (const std::uint32_t row : {4u, 6u}) written.push_back({s, row, 1});
          written.push_back({s, 1, 12});
        } else if (wb.sheet(s)->name == "Two") {
          written.push_back({s, 0, 0});
        }
      }
      for (const CellKey& at : written) put_number(wb, at.sheet, at.row, at.col, at.row + 0.25);
      copy = wb;
      recalc_from_cells(graph, wb, written);
      fresh = graph_on(1);
      fresh.fixed_now = graph.fixed_now;
      recalc_all(fresh, copy);
      SCOPED_TRACE("an edit after it");
      expect_same(wb, copy);
    }
  }
}

// A sheet of thousands of bands is looked at in pieces side by side, by the fingerprint's own
// look or by an index rebuild handing over the blocks it met: what they find, joined, must
// be every formula block in order, as one pass finds them, or an unchanged book would be
// rebuilt (or a changed one not).
TEST(FormulaFingerprintPieces, LongSheetsMatchAsOnePassFindsThem) {
  model::Workbook wb;
  ASSERT_TRUE(wb.insert_sheet(1, "Two"));
  // Numbers in every band, formulas in two of every three, some bands with two columns of them.
  constexpr std::uint32_t kRowsLong = 300'000;
  for (std::uint32_t row = 0; row < kRowsLong; row += 32) {
    put_number(wb, 0, row, 0, row);
    const std::uint32_t band = row / model::kBandRows;
    if (band % 3 != 2 && row % model::kBandRows == 0) put_formula(wb, 0, row, 1, "=A" + std::to_string(row + 1) + "*2");
    if (band % 7 == 0 && row % model::kBandRows == 0) put_formula(wb, 0, row, 3, "=B" + std::to_string(row + 1));
  }
  for (std::uint32_t row = 0; row < 2'000; ++row) put_formula(wb, 1, row, 0, "=Sheet1!A1+" + std::to_string(row));
  const auto rebuilt = [&wb](unsigned threads) {
    std::vector<FormulaBlock> blocks;
    DependencyIndex index;
    index.rebuild(wb, threads, &blocks);
    return FormulaFingerprint::of_blocks(wb, std::move(blocks));
  };
  for (const auto& [threads, by_rebuild] : {std::pair{1u, false}, {3u, false}, {8u, false}, {1u, true}, {8u, true}}) {
    SCOPED_TRACE(::testing::Message() << threads << (by_rebuild ? " threads, by a rebuild" : " threads"));
    const FormulaFingerprint print = by_rebuild ? rebuilt(threads) : FormulaFingerprint::of(wb, threads);
    EXPECT_EQ(print.matches(wb), FormulaFingerprint::Match::Same);
    model::Workbook changed = wb;
    put_formula(changed, 0, kRowsLong - 32 * 6, 1, "=A1");  // in the last piece
    EXPECT_EQ(print.matches(changed), FormulaFingerprint::Match::Different);
    model::Workbook more = wb;
    put_formula(more, 0, 3 * model::kBandRows * 500 - 1, 5, "=A1");  // a band no piece held a formula in
    EXPECT_EQ(print.matches(more), FormulaFingerprint::Match::Different);
    model::Workbook beside = wb;
    put_number(beside, 0, 1, 1, 5);  // a formula block copied for a number, its formulas the same
    EXPECT_EQ(print.matches(beside), FormulaFingerprint::Match::SameFormulas);
  }
}

}  // namespace kept
}  // namespace
}  // namespace tabulon::calc
