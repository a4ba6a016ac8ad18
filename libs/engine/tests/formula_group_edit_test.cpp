// A sheet whose fills are formula groups behaves, through random edits, undo and redo,
// exactly as the same sheet typed cell by cell: texts, values and dependents. Typed formulas
// join a neighbour's group only where their forms match, so the typed sheet holds groups of
// other shapes (a column each, started by the second row) and standalone formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/recalc_bridge.hpp"
#include "edit_support.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

constexpr std::uint32_t kGridRows = 24;
constexpr std::uint32_t kGridCols = 8;

std::string a1(std::uint32_t row, std::uint32_t col) { return core::CellRef{row, col}.to_a1(); }

std::string sorted_names(const std::vector<calc::CellKey>& found) {
  std::vector<std::string> names;
  for (const calc::CellKey& k : found) names.push_back(a1(k.row, k.col));
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += " " + name;
  return out;
}

// What one position shows, and what the graph answers about it: whether it is a formula,
// what it reads, which formulas read it, read the 2x3 block from it, or are dirtied by it.
std::string describe(Engine& engine, std::uint32_t row, std::uint32_t col) {
  const model::Sheet& sheet = sheet_of(engine);
  const calc::CalcGraph& graph = doc(engine).calc->graph;
  const std::optional<model::Cell> cell = sheet.cell(row, col);
  std::string out = cell ? cell->edit_text() : "";
  const core::Value value = sheet.value_at(row, col);
  out += " | " + (value.is_empty() ? std::string("empty") : value.to_text().value_or(std::string("?")));
  out += graph.deps.has_formula({0, row, col}) ? " | formula" : " | -";
  for (const calc::Area& a : graph.precedents_of({0, row, col})) {
    out += " " + core::RangeRef{{a.start_row, a.start_col}, {a.end_row, a.end_col}}.to_a1();
  }
  std::vector<calc::CellKey> found;
  graph.dependents_of(0, row, col, found);
  out += " | reads it:" + sorted_names(found);
  found.clear();
  graph.dependents_of_range(0, core::RangeRef{{row, col}, {row + 1, col + 2}}, found);
  out += " | reads the block:" + sorted_names(found);
  const calc::CellKey changed[] = {{0, row, col}};
  out += " | dirty:" + sorted_names(calc::dirty_closure(graph, changed));
  return out;
}

void expect_same_sheets(Engine& grouped, Engine& plain, int step) {
  ASSERT_EQ(doc(grouped).calc->graph.deps.formula_count(), doc(plain).calc->graph.deps.formula_count()) << "step " << step;
  for (std::uint32_t row = 0; row < kGridRows + 2; ++row) {
    for (std::uint32_t col = 0; col < kGridCols + 2; ++col) {
      ASSERT_EQ(describe(grouped, row, col), describe(plain, row, col)) << "step " << step << " at " << a1(row, col);
    }
  }
}

void random_edits_match(std::uint32_t seed) {
  const char* kFormulas[] = {"=A1+1",        "=$A$1*B2",          "=SUM(A1:B2)+C$1", "=C1+D2*2",
                             "=ROW()+A1",    "=IF(A1>3,B1,C1)",   "=A2+XFD1",        "=COUNT($A1:A1)",
                             "=E1&\"x\"",    "=SUM(A:A)-B1"};
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  Engine grouped = engine_with_book();
  Engine plain = engine_with_book();
  std::size_t group_members = 0;
  std::size_t group_records = 0;
  std::size_t typed_records = 0;
  for (int step = 0; step < 160; ++step) {
    const std::uint32_t op = pick(10);
    if (op < 4) {
      // A fill: a group in one, the texts it shows typed cell by cell in the other.
      const std::uint32_t r0 = pick(kGridRows), c0 = pick(kGridCols);
      const std::uint32_t r1 = std::min(kGridRows - 1, r0 + pick(8)), c1 = std::min(kGridCols - 1, c0 + pick(3));
      const core::RangeRef range{{r0, c0}, {r1, c1}};
      const std::string active = a1(pick(kGridRows), pick(kGridCols));
      const std::string formula = kFormulas[pick(std::size(kFormulas))];
      select(grouped, range.to_a1(), active);
      JsonValue params = JsonValue::object();
      params["range"] = range.to_a1();
      params["input"] = formula;
      ASSERT_TRUE(grouped.run("range.fill", params).has_value());
      JsonValue rows = JsonValue::array();
      for (std::uint32_t row = r0; row <= r1; ++row) {
        JsonValue line = JsonValue::array();
        for (std::uint32_t col = c0; col <= c1; ++col) {
          line.push_back(sheet_of(grouped).cell(row, col)->edit_text());
          group_members += sheet_of(grouped).cells.formula_at(row, col).formula->is_group() ? 1 : 0;
        }
        rows.push_back(std::move(line));
      }
      JsonValue values = JsonValue::object();
      values["range"] = range.to_a1();
      values["values"] = std::move(rows);
      ASSERT_TRUE(plain.run("range.setValues", values).has_value());
    } else if (op < 6) {
      // Typing into one cell, maybe a member: a number or a formula.
      JsonValue params = JsonValue::object();
      params["cell"] = a1(pick(kGridRows), pick(kGridCols));
      params["input"] = pick(2) == 0 ? std::to_string(pick(9)) : std::string(kFormulas[pick(std::size(kFormulas))]);
      ASSERT_TRUE(grouped.run("cell.set", params).has_value());
      ASSERT_TRUE(plain.run("cell.set", params).has_value());
    } else if (op < 7) {
      // Clearing a block.
      const std::uint32_t r0 = pick(kGridRows), c0 = pick(kGridCols);
      JsonValue params = JsonValue::object();
      params["range"] = core::RangeRef{{r0, c0}, {std::min(kGridRows - 1, r0 + pick(4)), c0}}.to_a1();
      ASSERT_TRUE(grouped.run("range.fill", params).has_value());
      ASSERT_TRUE(plain.run("range.fill", params).has_value());
    } else {
      const char* id = op < 9 ? "edit.undo" : "edit.redo";
      (void)grouped.run(id, JsonValue::object());
      (void)plain.run(id, JsonValue::object());
    }
    expect_same_sheets(grouped, plain, step);
    if (::testing::Test::HasFatalFailure()) return;
    group_records += doc(grouped).calc->graph.deps.group_count();
    typed_records += doc(plain).calc->graph.deps.group_count();
  }
  EXPECT_GT(group_members, 100u);  // the walk did exercise groups
  EXPECT_GT(group_records, 100u);  // recorded once in the graph
  EXPECT_GT(typed_records, 0u);    // typing formed groups too
}

TEST(FormulaGroupEdits, RandomEditsMatchStandaloneFormulas) {
  for (const std::uint32_t seed : {20261218u, 7u, 99u}) {
    SCOPED_TRACE(seed);
    random_edits_match(seed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Fills of waves large enough for the sampled parallel road (16,384 formulas), over three input
// columns, with edits inside the filled block, input columns rewritten and undo: values and
// texts match the same formulas typed cell by cell and computed on one thread.
void large_fills_match(std::uint32_t seed) {
  constexpr std::uint32_t kInputRows = 2600;
  const char* kFormulas[] = {"=A1*2",           "=$B$1+A1",       "=SUM(A1:C2)",   "=IF(A1>B1,A1,C1)",
                             "=A1&\"x\"",       "=COUNT($A1:A1)", "=E1+1",         "=D2-A1",
                             "=INDIRECT(\"A\"&ROW())+1", "=ROW()+$C1"};
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  Engine grouped = engine_with_book();
  Engine plain = engine_with_book();
  grouped.recalc_budget.threads = 4;
  plain.recalc_budget.threads = 1;
  const auto both = [&](std::string_view id, const JsonValue& params) {
    ASSERT_TRUE(grouped.run(id, params).has_value()) << id;
    ASSERT_TRUE(plain.run(id, params).has_value()) << id;
  };
  JsonValue inputs = JsonValue::array();
  for (std::uint32_t row = 0; row < kInputRows; ++row) {
    inputs.push_back(JsonValue::array({static_cast<double>(row % 17), static_cast<double>(row % 5) - 2.0,
                                       static_cast<double>(row) / 8}));
  }
  both("range.setValues", JsonValue{{"range", "A1"}, {"values", inputs}});
  core::RangeRef last{{0, 3}, {0, 3}};
  for (int step = 0; step < 14; ++step) {
    const std::uint32_t op = step < 2 ? 0 : pick(6);
    if (op < 2) {
      // A fill of at least 16,800 cells; the plain sheet gets the texts it shows, typed.
      const std::uint32_t r0 = pick(200), c0 = 3 + pick(3);
      last = {{r0, c0}, {r0 + 2099 + pick(300), c0 + 7 + pick(2)}};
      const std::string active = a1(last.start.row + pick(3), last.start.col + pick(2));
      select(grouped, last.to_a1(), active);
      ASSERT_TRUE(grouped.run("range.fill", JsonValue{{"range", last.to_a1()},
                                                      {"input", kFormulas[pick(std::size(kFormulas))]}})
                      .has_value());
      JsonValue rows = JsonValue::array();
      for (std::uint32_t row = last.start.row; row <= last.end.row; ++row) {
        JsonValue line = JsonValue::array();
        for (std::uint32_t col = last.start.col; col <= last.end.col; ++col) {
          line.push_back(sheet_of(grouped).cell(row, col)->edit_text());
        }
        rows.push_back(std::move(line));
      }
      ASSERT_TRUE(plain.run("range.setValues", JsonValue{{"range", last.to_a1()}, {"values", std::move(rows)}})
                      .has_value());
    } else if (op < 4) {
      // Typing inside the last filled block: a number or a formula.
      const std::string cell = a1(last.start.row + pick(static_cast<std::uint32_t>(last.row_count())),
                                  last.start.col + pick(static_cast<std::uint32_t>(last.col_count())));
      const std::string input = pick(2) == 0 ? std::to_string(pick(9)) : std::string(kFormulas[pick(std::size(kFormulas))]);
      both("cell.set", JsonValue{{"cell", cell}, {"input", input}});
    } else if (op < 5) {
      // An input column rewritten whole: every reader is recomputed at once.
      const std::string col(1, static_cast<char>('A' + pick(3)));
      both("range.fill", JsonValue{{"range", col + "1:" + col + std::to_string(kInputRows)}, {"input", "=ROW()*3"}});
    } else {
      const char* id = pick(3) == 0 ? "edit.redo" : "edit.undo";
      (void)grouped.run(id, JsonValue::object());
      (void)plain.run(id, JsonValue::object());
    }
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(doc(grouped).calc->graph.deps.formula_count(), doc(plain).calc->graph.deps.formula_count()) << step;
    const model::Sheet& g = sheet_of(grouped);
    const model::Sheet& p = sheet_of(plain);
    for (std::uint32_t row = 0; row < kInputRows + 300; ++row) {
      for (std::uint32_t col = 0; col < 12; ++col) {
        const std::optional<model::Cell> a = g.cell(row, col);
        const std::optional<model::Cell> b = p.cell(row, col);
        ASSERT_EQ(a ? a->edit_text() : "", b ? b->edit_text() : "") << "step " << step << " at " << a1(row, col);
        ASSERT_EQ(g.value_at(row, col), p.value_at(row, col)) << "step " << step << " at " << a1(row, col);
      }
    }
  }
}

TEST(FormulaGroupEdits, LargeFillsMatchTypedFormulasOnOneThread) {
  for (const std::uint32_t seed : {5u, 20261218u}) {
    SCOPED_TRACE(seed);
    large_fills_match(seed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Fills past a thousand cells rebuild the graph, the store written a band column at a time:
// over values, a group and a member typed over, a refill of part of a group, a constant fill,
// then undo and redo. The graph answers as for the same texts typed cell by cell.
TEST(FormulaGroupEdits, LargeFillsOverExistingCellsAnswerAsTypedCells) {
  constexpr std::uint32_t kInputRows = 1200;
  Engine grouped = engine_with_book();
  Engine plain = engine_with_book();
  const auto both = [&](std::string_view id, const JsonValue& params) {
    ASSERT_TRUE(grouped.run(id, params).has_value()) << id;
    ASSERT_TRUE(plain.run(id, params).has_value()) << id;
  };
  // A fill in one, the texts it shows typed in the other.
  const auto fill = [&](const std::string& range, const std::string& input) {
    const core::RangeRef area = *core::RangeRef::parse_a1(range);
    select(grouped, range, a1(area.start.row, area.start.col));
    ASSERT_TRUE(grouped.run("range.fill", JsonValue{{"range", range}, {"input", input}}).has_value());
    JsonValue rows = JsonValue::array();
    for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
      JsonValue line = JsonValue::array();
      for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
        line.push_back(sheet_of(grouped).cell(row, col)->edit_text());
      }
      rows.push_back(std::move(line));
    }
    ASSERT_TRUE(plain.run("range.setValues", JsonValue{{"range", range}, {"values", std::move(rows)}}).has_value());
  };
  const std::uint32_t kProbedRows[] = {0, 1, 62, 63, 64, 65, 99, 100, 128, 299, 300, 301, 699, 700, 701, 799, 800, 1199, 1200};
  const auto expect_same = [&](int step) {
    ASSERT_EQ(doc(grouped).calc->graph.deps.formula_count(), doc(plain).calc->graph.deps.formula_count()) << step;
    for (std::uint32_t row = 0; row <= kInputRows; ++row) {
      for (std::uint32_t col = 0; col < 7; ++col) {
        const std::optional<model::Cell> a = sheet_of(grouped).cell(row, col);
        const std::optional<model::Cell> b = sheet_of(plain).cell(row, col);
        ASSERT_EQ(a ? a->edit_text() : "", b ? b->edit_text() : "") << "step " << step << " at " << a1(row, col);
        ASSERT_EQ(sheet_of(grouped).value_at(row, col), sheet_of(plain).value_at(row, col))
            << "step " << step << " at " << a1(row, col);
      }
    }
    for (const std::uint32_t row : kProbedRows) {
      for (std::uint32_t col = 0; col < 7; ++col) {
        ASSERT_EQ(describe(grouped, row, col), describe(plain, row, col)) << "step " << step << " at " << a1(row, col);
      }
    }
  };
  JsonValue inputs = JsonValue::array();
  for (std::uint32_t row = 0; row < kInputRows; ++row) {
    inputs.push_back(JsonValue::array({static_cast<double>(row % 13), static_cast<double>(row % 4)}));
  }
  both("range.setValues", JsonValue{{"range", "A1"}, {"values", inputs}});
  both("range.setValues", JsonValue{{"range", "D650"}, {"values", JsonValue::array({JsonValue::array({3, "t"})})}});
  int step = 0;
  fill("D1:E700", "=A1*2+$B$1");
  expect_same(step++);
  both("cell.set", JsonValue{{"cell", "D300"}, {"input", "7"}});
  expect_same(step++);
  fill("D100:E800", "=SUM(A1:B2)-D1");
  expect_same(step++);
  fill("E1:E1200", "5");
  expect_same(step++);
  for (const char* id : {"edit.undo", "edit.undo", "edit.redo", "edit.undo", "edit.undo"}) {
    both(id, JsonValue::object());
    expect_same(step++);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tabulon::engine
