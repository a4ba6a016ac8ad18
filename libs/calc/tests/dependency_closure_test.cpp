// The graph built from a workbook, rebuilt after edits, its dirty closures (volatile cells,
// cycles, a million-long chain) and the per-document random state.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tabulon/calc/dependency_graph.hpp"
#include "graph/dependency_scan.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {
namespace {

using Names = std::vector<std::string>;

CellKey key(std::string_view a1, std::size_t sheet = 0) {
  const core::CellRef c = *core::CellRef::parse_a1(a1);
  return {sheet, c.row, c.col};
}

Names sorted_names(const std::vector<CellKey>& keys) {
  Names out;
  for (const CellKey& k : keys) {
    const std::string a1 = core::CellRef{k.row, k.col}.to_a1();
    out.push_back(k.sheet == 0 ? a1 : std::to_string(k.sheet) + "!" + a1);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Text starting with "=" is a formula, anything else the number it spells.
void put(model::Workbook& wb, std::string_view a1, std::string_view text, std::size_t sheet = 0) {
  const core::CellRef c = *core::CellRef::parse_a1(a1);
  model::Cell cell =
      text.starts_with('=')
          ? model::Cell::from_formula(model::Formula::parse(text))
          : model::Cell{core::Value::number(std::stod(std::string(text))), nullptr, 0};
  wb.sheets[sheet].make_mut().cells.set(c.row, c.col, std::move(cell));
}

Names closure_of(const CalcGraph& graph, std::initializer_list<const char*> changed) {
  std::vector<CellKey> keys;
  for (const char* a1 : changed) keys.push_back(key(a1));
  return sorted_names(dirty_closure(graph, keys));
}

Names dependents(const CalcGraph& graph, std::string_view a1, std::size_t sheet = 0) {
  std::vector<CellKey> out;
  const CellKey k = key(a1, sheet);
  graph.dependents_of(k.sheet, k.row, k.col, out);
  return sorted_names(out);
}

CalcGraph rebuilt_graph(const model::Workbook& wb) {
  CalcGraph graph(1);
  rebuild_dependency_graph(graph, wb);
  return graph;
}

// The graph of `from` patched for `to`, as undo and redo patch it.
CalcGraph patched_graph(const model::Workbook& from, const model::Workbook& to) {
  CalcGraph graph = rebuilt_graph(from);
  patch_dependency_graph(graph, from, to);
  return graph;
}

// The closure found by a walk from cell to cell, each cell once, in the order met.
std::vector<CellKey> walked_closure(const CalcGraph& graph, const std::vector<CellKey>& changed) {
  std::vector<CellKey> expected;
  std::set<CellKey> met;
  const auto add = [&](const CellKey& k) {
    if (met.insert(k).second) expected.push_back(k);
  };
  std::vector<CellKey> found;
  for (const CellKey& k : changed) {
    if (graph.deps.has_formula(k)) add(k);
    found.clear();
    graph.dependents_of(k.sheet, k.row, k.col, found);
    for (const CellKey& d : found) add(d);
  }
  for (std::size_t head = 0; head < expected.size(); ++head) {
    found.clear();
    graph.dependents_of(expected[head].sheet, expected[head].row, expected[head].col, found);
    for (const CellKey& d : found) add(d);
  }
  return expected;
}

// What a graph answers: each cell's dependents, Sheet2!A1's, and how many formulas it holds.
std::vector<Names> answers(const CalcGraph& graph, std::initializer_list<const char*> cells) {
  std::vector<Names> out;
  for (const char* a1 : cells) out.push_back(dependents(graph, a1));
  out.push_back(dependents(graph, "A1", 1));
  out.push_back(Names{std::to_string(graph.deps.formula_count())});
  return out;
}

model::Workbook sample_book() {
  model::Workbook wb;
  wb.sheets.emplace_back(model::Sheet("Sheet2"));
  put(wb, "A1", "1");
  put(wb, "B1", "=A1*2");
  put(wb, "C1", "=B1+1");
  put(wb, "D1", "=SUM(A1:A10)");
  put(wb, "E1", "=NOW()");
  put(wb, "F1", "=E1+1");
  put(wb, "G1", "=SUM(A1");  // does not parse
  // A formula read from a record carries no cached tree: the rebuild parses its text.
  wb.sheets[1].make_mut().cells.set(
      0, 0, model::Cell{{}, model::share(model::Formula{"Sheet1!A1+1", {}, {}}), 0});
  return wb;
}

TEST(DependencyGraph, RebuildFromWorkbook) {
  CalcGraph graph(1);
  rebuild_dependency_graph(graph, sample_book());
  EXPECT_EQ(graph.deps.formula_count(), 6u);
  EXPECT_FALSE(graph.deps.has_formula(key("G1")));
  EXPECT_TRUE(graph.precedents_of(key("G1")).empty());
  EXPECT_EQ(graph.precedents_of(key("A1", 1)), (std::vector<Area>{Area{0, 0, 0, 0, 0}}));
  EXPECT_EQ(dependents(graph, "A1"), (Names{"1!A1", "B1", "D1"}));
  EXPECT_EQ(dependents(graph, "A5"), (Names{"D1"}));
  EXPECT_EQ(sorted_names({graph.deps.volatile_cells().begin(), graph.deps.volatile_cells().end()}),
            Names{"E1"});
  EXPECT_EQ(graph.deps.unflushed_index_count(), 0u);
}

TEST(DependencyGraph, DirtyClosure) {
  struct Case {
    std::initializer_list<const char*> changed;
    Names expected;
  };
  const Case kCases[] = {
      {{"A1"}, {"1!A1", "B1", "C1", "D1", "E1", "F1"}},
      {{"A7"}, {"D1", "E1", "F1"}},
      {{"B1"}, {"B1", "C1", "E1", "F1"}},  // a changed formula is recalculated itself
      {{"H5"}, {"E1", "F1"}},              // nothing reads it: only the volatile part
      {{"G1"}, {"E1", "F1"}},              // no record for an unparsable formula
      {{"A1", "A1", "B1"}, {"1!A1", "B1", "C1", "D1", "E1", "F1"}},
  };
  CalcGraph graph(1);
  rebuild_dependency_graph(graph, sample_book());
  for (const Case& c : kCases) {
    SCOPED_TRACE(*c.changed.begin());
    EXPECT_EQ(closure_of(graph, c.changed), c.expected);
  }
}

TEST(DependencyGraph, ClosureWithoutVolatileCellsOrReaders) {
  model::Workbook wb;
  put(wb, "B1", "=A1*2");
  CalcGraph graph(1);
  rebuild_dependency_graph(graph, wb);
  EXPECT_TRUE(closure_of(graph, {"H5"}).empty());
  EXPECT_EQ(closure_of(graph, {"A1"}), Names{"B1"});
}

TEST(DependencyGraph, CyclesEndTheClosureAndKeepTheCircularList) {
  model::Workbook wb;
  put(wb, "A1", "=B1+1");
  put(wb, "B1", "=A1/2");
  put(wb, "C1", "=C1");
  CalcGraph graph(1);
  graph.circular_cells = {key("A1")};
  rebuild_dependency_graph(graph, wb);
  EXPECT_EQ(closure_of(graph, {"A1"}), (Names{"A1", "B1"}));
  EXPECT_EQ(closure_of(graph, {"C1"}), Names{"C1"});
  EXPECT_EQ(graph.circular_cells,
            std::vector<CellKey>{key("A1")});  // only recalculation changes it
}

// An edit updated cell by cell gives the same answers as a rebuild of the edited workbook;
// the rebuild leaves the state that lives across recalculations alone.
TEST(DependencyGraph, RebuildAfterEdits) {
  model::Workbook wb = sample_book();
  CalcGraph incremental(5);
  rebuild_dependency_graph(incremental, wb);

  put(wb, "B1", "=A2*2");
  put(wb, "D1", "5");
  put(wb, "H1", "=SUM(A:A)+Sheet2!A1");
  for (const char* a1 : {"B1", "D1", "H1"}) {
    const CellKey k = key(a1);
    const std::optional<model::Cell> cell = wb.sheets[0]->cells.get(k.row, k.col);
    if (cell.has_value() && cell->formula) {
      ScannedFormula s = scan_formula(*cell->formula->parsed(), 0, wb.sheets);
      add_formula_cell(incremental.deps, k, std::move(s.precedents), s.is_volatile);
    } else {
      remove_formula_cell(incremental.deps, k);
    }
  }
  flush_interval_indexes(incremental.deps);

  CalcGraph rebuilt(5);
  rebuilt.fixed_now = 45000.5;
  rebuilt.circular_cells = {key("C3")};
  rebuilt.last_formula_count = 12;
  rebuilt.rng_state = 99;
  rebuild_dependency_graph(rebuilt, wb);
  EXPECT_EQ(rebuilt.fixed_now, 45000.5);
  EXPECT_EQ(rebuilt.circular_cells, std::vector<CellKey>{key("C3")});
  EXPECT_EQ(rebuilt.last_formula_count, 12u);
  EXPECT_EQ(rebuilt.rng_state, 99u);

  for (const CalcGraph* graph : {&incremental, &rebuilt}) {
    EXPECT_EQ(dependents(*graph, "A1"), (Names{"1!A1", "H1"}));
    EXPECT_EQ(dependents(*graph, "A2"), (Names{"B1", "H1"}));
    EXPECT_EQ(dependents(*graph, "A1", 1), Names{"H1"});
    EXPECT_FALSE(graph->deps.has_formula(key("D1")));
    EXPECT_EQ(closure_of(*graph, {"A2"}), (Names{"B1", "C1", "E1", "F1", "H1"}));
  }
}

// Closures walk with an explicit queue: a million-long chain must not exhaust the stack.
// Column B chains down (each cell reads the one above) or up (each reads the one below);
// the chain's first cell reads A1.
// Undo and redo patch the graph from one snapshot to the other: it must then answer as a
// graph rebuilt for the target would, whichever way the step goes.
TEST(DependencyGraph, PatchMatchesARebuild) {
  const model::Workbook before = sample_book();
  model::Workbook after = before;
  put(after, "B1", "=C5+1");       // replaced
  put(after, "H9", "=B1+A1");      // added
  after.sheets[0].make_mut().cells.remove(3, 0);  // a value gone: no formula changes
  after.sheets[0].make_mut().cells.remove(0, 5);  // F1 removed
  put(after, "G1", "=A1");         // unparsable one now parses
  const auto cells = {"A1", "B1", "C5", "E1", "H9"};
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "edit" : "undo");
    const model::Workbook& from = forward ? before : after;
    const model::Workbook& to = forward ? after : before;
    EXPECT_EQ(answers(patched_graph(from, to), cells), answers(rebuilt_graph(to), cells));
  }
}

// Formula groups in the graph: each member depends on its own cells, whether the graph
// is rebuilt, patched by an edit or its undo, or built from standalone formulas.
TEST(DependencyGraph, GroupMembersDependOnTheirOwnCells) {
  const auto fill_group = [](model::Workbook& wb, std::string_view text, std::string_view area, bool grouped) {
    const core::RangeRef r = *core::RangeRef::parse_a1(area);
    const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, r.start);
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
      for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) {
        const model::FormulaPtr own = grouped ? group : model::formula_for_cell(group, row, col);
        wb.sheets[0].make_mut().cells.set(row, col, model::Cell{{}, own, 0});
      }
    }
  };
  const auto books = [&](bool grouped) {
    model::Workbook before = sample_book();
    fill_group(before, "=A1*2+$C$1+SUM(A1:B2)", "J1:J20", grouped);
    model::Workbook after = before;
    put(after, "J5", "=C5");                                 // a member typed over
    after.sheets[0].make_mut().cells.take_range(*core::RangeRef::parse_a1("J6:J8"));
    fill_group(after, "=J1+Sheet2!A1", "K2:L4", grouped);    // a second group reading the first
    after.sheets[0].make_mut().cells.shift_rows_from(15, 2); // moved members leave the group
    return std::pair{before, after};
  };
  const auto cells = {"A1", "A2", "A5", "A7", "B3", "A19", "C1", "C5", "J1", "J3", "K2"};
  const auto [before, after] = books(true);
  const auto [plain_before, plain_after] = books(false);
  ASSERT_TRUE(after.sheets[0]->cells.formula_at(3, 11).formula->is_group());
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "edit" : "undo");
    const model::Workbook& from = forward ? before : after;
    const model::Workbook& to = forward ? after : before;
    const std::vector<Names> plain = answers(rebuilt_graph(forward ? plain_after : plain_before), cells);
    EXPECT_EQ(answers(patched_graph(from, to), cells), plain);
    EXPECT_EQ(answers(rebuilt_graph(to), cells), plain);
  }
  EXPECT_EQ(dependents(rebuilt_graph(after), "A3"), (Names{"D1", "J2", "J3", "J3"}));  // J3 reads A3 twice
}

// Every question the graph answers about a grid of cells, for a group recorded once and
// for the same formulas standalone: areas that repeat, collide at some members, are wide,
// or sit on another sheet.
TEST(DependencyGraph, GroupRecordAnswersAsStandaloneFormulas) {
  const char* kTexts[] = {"=A1+$A$2",        "=SUM(A1:B5)+SUM(B1:C5)", "=A1*2+$C$1+SUM(A1:B2)+A1",
                          "=SUM(A1:BZ1)+C$3", "=Sheet2!B2+SUM($A1:A1)", "=SUM(A:A)-1"};
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    const auto book = [&](bool grouped) {
      model::Workbook wb;
      wb.sheets.emplace_back(model::Sheet("Sheet2"));
      const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, {2, 3});
      for (std::uint32_t row = 2; row < 12; ++row) {
        for (std::uint32_t col = 3; col < 5; ++col) {
          if (row == 6 && col == 4) continue;  // a hole in the rectangle
          const model::FormulaPtr own = grouped ? group : model::formula_for_cell(group, row, col);
          wb.sheets[0].make_mut().cells.set(row, col, model::Cell{{}, own, 0});
        }
      }
      return wb;
    };
    const CalcGraph grouped = rebuilt_graph(book(true));
    const CalcGraph plain = rebuilt_graph(book(false));
    EXPECT_EQ(grouped.deps.formula_count(), plain.deps.formula_count());
    for (std::uint32_t row = 0; row < 16; ++row) {
      for (std::uint32_t col = 0; col < 8; ++col) {
        SCOPED_TRACE(core::CellRef(row, col).to_a1());
        const CellKey at{0, row, col};
        EXPECT_EQ(grouped.deps.has_formula(at), plain.deps.has_formula(at));
        EXPECT_EQ(grouped.precedents_of(at), plain.precedents_of(at));
        std::vector<CellKey> a, b;
        grouped.dependents_of(0, row, col, a);
        plain.dependents_of(0, row, col, b);
        EXPECT_EQ(sorted_names(a), sorted_names(b));
        a.clear();
        b.clear();
        const core::RangeRef block{{row, col}, {row + 2, col + 1}};
        grouped.dependents_of_range(0, block, a);
        plain.dependents_of_range(0, block, b);
        EXPECT_EQ(sorted_names(a), sorted_names(b));
      }
    }
    EXPECT_EQ(dependents(grouped, "B2", 1), dependents(plain, "B2", 1));
  }
  // Groups whose areas may collide at a member are recorded per member.
  for (const auto& [text, records] : {std::pair{"=A1+B1*2", 1u}, std::pair{"=A1+$A$2", 0u}}) {
    model::Workbook wb;
    const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, {0, 3});
    for (std::uint32_t row = 0; row < 5; ++row) wb.sheets[0].make_mut().cells.set(row, 3, model::Cell{{}, group, 0});
    EXPECT_EQ(rebuilt_graph(wb).deps.group_count(), records) << text;
  }
}

// The closure of cells written as blocks, searched a block at a time, against the closure
// found one changed cell at a time. With more cell edges than cells in the large block, that
// block is expanded cell by cell instead.
TEST(DependencyGraph, BlockWritesReachWhatEachCellReaches) {
  for (const std::uint32_t edge_rows : {10u, 6000u}) {
    SCOPED_TRACE(edge_rows);
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t row = 0; row < 5000; ++row) sheet.put_value(row, 0, core::Value::number(row));
    for (std::uint32_t row = 0; row < edge_rows; ++row) {
      const std::string r = std::to_string(row + 1);
      put(wb, "B" + r, "=A" + r + "*2");
    }
    put(wb, "C1", "=SUM(A100:A200)");
    put(wb, "C2", "=B3+1");
    put(wb, "C3", "=SUM(A1:Z1)");
    const model::FormulaPtr group = model::make_group(model::Formula::parse("=A4000+1").cached, {3999, 3});
    for (std::uint32_t row = 3999; row < 4999; ++row) sheet.set_cell(row, 3, model::Cell{core::Value(), group, 0});
    const CalcGraph graph = rebuilt_graph(wb);

    std::vector<CellKey> changed;
    for (std::uint32_t row = 0; row < 5000; ++row) changed.push_back({0, row, 0});
    for (std::uint32_t row = 0; row < 10; ++row) changed.push_back({0, row, 1});
    changed.push_back(key("C1"));
    const std::vector<CellKey> expected = walked_closure(graph, changed);
    EXPECT_EQ(sorted_names(dirty_closure(graph, changed)), sorted_names(expected));
    // In key order (as one block write lists them) the changed formulas are listed apart
    // from the found readers, which holds some of them: still each once.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(sorted_names(dirty_closure(graph, changed)), sorted_names(expected));
  }
}

// Chains filled down as one group are taken a column at a time; what they reach, and each
// cell once, must be what a walk from cell to cell finds: other readers of the members, a
// second chain reading the first, a member edited itself, a chain with a hole in it.
TEST(DependencyGraph, ChainGroupsReachWhatEachCellReaches) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < 3000; ++row) sheet.put_value(row, 0, core::Value::number(row));
  const auto fill = [&](std::string_view text, std::string_view area) {
    const core::RangeRef r = *core::RangeRef::parse_a1(area);
    const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, r.start);
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) sheet.set_cell(row, r.start.col, model::Cell{{}, group, 0});
  };
  put(wb, "B1", "=A1");
  fill("=B1+A2", "B2:B3000");
  put(wb, "C500", "=B700*2");
  put(wb, "D1", "=SUM(B10:B20)");
  put(wb, "E2", "=C500+1");
  put(wb, "F1", "=B1");
  fill("=F1+B2", "F2:F2000");
  put(wb, "H1", "=A1");
  fill("=H1+1", "H2:H100");
  model::Workbook edited = wb;
  put(edited, "H50", "=A3");  // a hole in the chain, as an edit leaves it in the group
  const CalcGraph graph = patched_graph(wb, edited);
  ASSERT_EQ(graph.deps.chain_below(key("B5")), 2999u);
  ASSERT_FALSE(graph.deps.chain_below(key("H5")));
  ASSERT_FALSE(graph.deps.chain_below(key("B3000")));

  const std::vector<std::vector<const char*>> edits = {
      {"A1"}, {"A1500"}, {"B1700"}, {"A2500", "A1"}, {"H1"}, {"F1000", "A5"}, {"A2999"}, {"A3000"}};
  for (const auto& edit : edits) {
    std::vector<CellKey> changed;
    for (const char* a1 : edit) changed.push_back(key(a1));
    SCOPED_TRACE(edit.front());
    const std::vector<CellKey> expected = walked_closure(graph, changed);
    EXPECT_EQ(sorted_names(dirty_closure(graph, changed)), sorted_names(expected));
  }
}

// A chain down one column cut into several groups (a file read in pieces gives one formula
// object per piece), read by groups on another sheet over the same rows and by a group beside
// it: every link once, the readers found, and a list that holds a chain in key order, ready
// for the run.
TEST(DependencyGraph, ChainInPiecesReachesEveryLinkOnceInOrder) {
  model::Workbook wb;
  wb.sheets.emplace_back(model::Sheet("Sheet2"));
  const auto fill = [&](std::string_view text, std::string_view area, std::size_t on) {
    const core::RangeRef r = *core::RangeRef::parse_a1(area);
    const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, r.start);
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
      wb.sheets[on].make_mut().set_cell(row, r.start.col, model::Cell{{}, group, 0});
    }
  };
  put(wb, "A1", "1");
  fill("=A1+1", "A2:A1200", 0);
  fill("=A1200+1", "A1201:A2500", 0);
  fill("=A2500+1", "A2501:A4000", 0);
  fill("=Sheet1!A1*2", "A1:A4000", 1);  // the same rows and column, on the other sheet
  fill("=A1-1", "B1:B4000", 0);
  const CalcGraph graph = rebuilt_graph(wb);
  ASSERT_EQ(graph.deps.chain_below(key("A3")), 1199u);

  for (const auto& [edit, starts_chain] : {std::pair{"A1", true}, std::pair{"A700", true}, std::pair{"A1201", true},
                                           std::pair{"A3999", false}}) {
    SCOPED_TRACE(edit);
    const std::vector<CellKey> changed{key(edit)};
    const std::vector<CellKey> closure = dirty_closure(graph, changed);
    EXPECT_EQ(sorted_names(closure), sorted_names(walked_closure(graph, changed)));
    if (starts_chain) {
      EXPECT_TRUE(std::is_sorted(closure.begin(), closure.end()));
    }
  }
}

TEST(DependencyGraph, MillionLongChainClosure) {
  constexpr std::uint32_t kLength = 1'000'000;
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down ? "down" : "up");
    CalcGraph graph(1);
    for (std::uint32_t row = 0; row < kLength; ++row) {
      Area read{0, 0, 0, 0, 0};
      if (row != (down ? 0 : kLength - 1)) {
        const std::uint32_t from = down ? row - 1 : row + 1;
        read = Area{from, 1, from, 1, 0};
      }
      graph.deps.add_formula_cell({0, row, 1}, {read}, false);
    }
    graph.deps.flush_interval_indexes();
    const std::vector<CellKey> closure = dirty_closure(graph, std::vector<CellKey>{key("A1")});
    EXPECT_EQ(closure.size(), kLength);
    const CellKey far_end{0, down ? kLength - 1 : 0, 1};
    EXPECT_NE(std::find(closure.begin(), closure.end(), far_end), closure.end());
  }
}

TEST(CalcGraph, RandomState) {
  EXPECT_EQ(CalcGraph(42).rng_state, 42u);
  EXPECT_EQ(CalcGraph(0).rng_state, kFallbackRngState);  // 0 would stall the generator
  // Seeded from the system: two new graphs agree only with negligible probability.
  const CalcGraph a;
  const CalcGraph b;
  EXPECT_NE(a.rng_state, b.rng_state);
  EXPECT_NE(a.rng_state, 0u);
  CalcGraph c(1);
  c.reseed(7);
  EXPECT_EQ(c.rng_state, 7u);
  c.reseed(0);
  EXPECT_EQ(c.rng_state, kFallbackRngState);
  EXPECT_FALSE(c.fixed_now.has_value());
  EXPECT_TRUE(c.circular_cells.empty());
  EXPECT_EQ(c.last_formula_count, 0u);
  EXPECT_TRUE(c.deps.formula_count() == 0);
}

}  // namespace
}  // namespace tabulon::calc
