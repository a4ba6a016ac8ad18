// Structural edits recalculate only what they touch. Random row, column, cell and sheet
// edits, with undo and redo, on a workbook with formulas of many shapes: after each step
// every cell must show what a full recalculation of the same workbook shows.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>

#include "core/recalc_bridge.hpp"
#include "edit_support.hpp"
#include "tabulon/calc/recalc.hpp"

namespace tabulon::engine {
namespace {

using edit_testing::doc;
using edit_testing::run;

void must(Engine& engine, std::string_view id, const std::string& params) {
  const auto result = run(engine, id, params);
  ASSERT_TRUE(result.has_value()) << id << " " << params << ": " << result.error();
}

void set(Engine& engine, std::string_view sheet, std::string_view cell, std::string_view input) {
  JsonValue params{{"sheet", std::string(sheet)}, {"cell", std::string(cell)}, {"input", std::string(input)}};
  ASSERT_TRUE(engine.run("cell.set", params).has_value()) << sheet << "!" << cell << " " << input;
}

// Data holds numbers in A1:F12 and formulas reading them; Calc and Other read Data, across
// sheets, through a name, as a 3-D span and by position.
Engine build_workbook() {
  Engine engine = edit_testing::engine_with_book();
  must(engine, "sheet.rename", R"({"sheet":0,"name":"Data"})");
  must(engine, "home.insertSheet", R"({"name":"Calc","before":1})");
  must(engine, "home.insertSheet", R"({"name":"Other","before":2})");
  for (int row = 1; row <= 12; ++row) {
    for (char col = 'A'; col <= 'F'; ++col) {
      set(engine, "Data", col + std::to_string(row), std::to_string((row * 7 + (col - 'A') * 3) % 11));
    }
  }
  must(engine, "sheet.activate", R"({"sheet":0})");
  must(engine, "range.fill", R"({"range":"G1:G12","input":"=A1+B1*2"})");
  model::Workbook& book = workbook_make_mut(doc(engine).workbook);
  book.names.push_back({"Total", std::nullopt, "Data!$A$1:$A$6", "", false});
  const char* data[][2] = {
      {"H1", "=SUM(A1:A12)"},     {"H2", "=ROW()+COLUMN()"},  {"H3", "=OFFSET(A1,2,1)"},
      {"H4", "=INDIRECT(\"B3\")"}, {"H5", "=$A$1*2+G2"},       {"H6", "=INDEX(A:A,4)"},
      {"H7", "=SUM(Total)"},       {"H8", "=COUNT(B:B)"},      {"H9", "=MATCH(5,C1:C12,0)"},
      {"H10", "=SUM(B3:D8)"},      {"H11", "=AVERAGE(E:E)"},   {"H12", "=H1-H10"},
      {"J1", "=SEQUENCE(3,1,A1)"}, {"K2", "=ROWS(A2:A9)"},     {"K3", "=COLUMN(F1)"},
  };
  for (const auto& [cell, input] : data) set(engine, "Data", cell, input);
  const char* calc[][2] = {
      {"A1", "=Data!A1+Data!B2"},   {"A2", "=SUM(Data!A1:C5)"},    {"A3", "=SUM(Data:Other!A1)"},
      {"A4", "=SHEET()"},           {"A5", "=SHEETS()"},           {"A6", "=Data!H1*2"},
      {"A7", "=ROW(Data!A5)"},      {"A8", "=Missing!A1"},         {"A9", "=SUM(Data!A:A)"},
      {"A10", "=VLOOKUP(3,Data!A1:C12,2,FALSE)"}, {"A11", "=INDEX(Data!B1:B12,3)"}, {"A12", "=SHEET(\"Other\")"},
      {"B1", "=COUNT(Data:Other!A1:B3)"}, {"B2", "=Data!G5*A2"},   {"B3", "=SUM(Data!2:4)"},
  };
  for (const auto& [cell, input] : calc) set(engine, "Calc", cell, input);
  set(engine, "Other", "A1", "5");
  set(engine, "Other", "B1", "=Calc!A2+A1");
  set(engine, "Other", "B2", "=SUM(Data!C:D)");
  return engine;
}

// Every cell's shown value against a full recalculation of the same workbook.
void expect_as_full_recalc(const Engine& engine, const std::string& step) {
  const model::Workbook& now = *engine.documents[engine.active].workbook;
  model::Workbook full = now;
  calc::CalcGraph graph(1);
  calc::recalc_all(graph, full);
  ASSERT_EQ(now.sheet_count(), full.sheet_count());
  for (std::size_t s = 0; s < now.sheet_count(); ++s) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> places;
    for (const model::Sheet* sheet : {now.sheet(s), full.sheet(s)}) {
      for (const model::CellEntry& entry : sheet->cells.iter_range_stored(core::RangeRef::whole_sheet())) {
        places.insert({entry.row, entry.col});
      }
      for (const auto& [at, value] : sheet->spilled_values) places.insert({at.row, at.col});
    }
    for (const auto& [row, col] : places) {
      const core::Value shown = now.sheet(s)->value_at(row, col);
      const core::Value expected = full.sheet(s)->value_at(row, col);
      if (shown == expected) continue;
      const std::optional<model::Cell> cell = now.sheet(s)->cell(row, col);
      ADD_FAILURE() << "after " << step << ": " << now.sheet(s)->name << "!" << core::CellRef{row, col}.to_a1()
                    << " " << (cell && cell->formula ? "=" + cell->formula->text : std::string("(value)"))
                    << " shows " << shown.to_display_text() << ", full recalculation " << expected.to_display_text();
      return;
    }
  }
}

std::string lines(bool columns, std::uint32_t first, std::uint32_t count) {
  if (columns) return core::column_letters(first) + ":" + core::column_letters(first + count - 1);
  return std::to_string(first + 1) + ":" + std::to_string(first + count);
}

// One random structural edit, as a command and its parameters.
std::pair<std::string, std::string> random_edit(std::mt19937& rng, const model::Workbook& book) {
  const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  const std::size_t sheets = book.sheet_count();
  const std::string sheet = std::to_string(pick(static_cast<std::uint32_t>(sheets)));
  const bool columns = pick(2) == 0;
  const std::string axis = columns ? "cols" : "rows";
  // Now and then a whole band of rows, which moves bands instead of cells.
  const bool band = !columns && pick(5) == 0;
  const std::uint32_t first = band && pick(2) == 0 ? 0 : pick(columns ? 10 : 14);
  const std::uint32_t count = band ? 64 : 1 + pick(3);
  const core::CellRef corner{pick(12), pick(9)};
  const std::string block = corner.to_a1() + ":" + core::CellRef{corner.row + pick(3), corner.col + pick(2)}.to_a1();
  switch (pick(12)) {
    case 0:
    case 1:
      return {columns ? "home.insertColumns" : "home.insertRows",
              R"({"sheet":)" + sheet + R"(,")" + axis + R"(":")" + lines(columns, first, count) + R"("})"};
    case 2:
      return {columns ? "home.deleteColumns" : "home.deleteRows",
              R"({"sheet":)" + sheet + R"(,")" + axis + R"(":")" + lines(columns, first, count) + R"("})"};
    case 3:
      return {"home.deleteRows", R"({"sheet":)" + sheet + R"(,"rows":")" + lines(false, first, 1) + "," +
                                     lines(false, first + 3, count) + R"("})"};
    case 4:
      return {"home.insertCells", R"({"sheet":)" + sheet + R"(,"range":")" + block + R"(","shift":")" +
                                      (columns ? "right" : "down") + R"("})"};
    case 5:
      return {"home.deleteCells", R"({"sheet":)" + sheet + R"(,"range":")" + block + R"(","shift":")" +
                                      (columns ? "left" : "up") + R"("})"};
    case 6:
      return {"sheet.moveColumns", R"({"sheet":)" + sheet + R"(,"cols":")" + lines(true, first, count) +
                                       R"(","before":)" + std::to_string(pick(12)) + "}"};
    case 7: {
      const char* names[] = {"Data", "Calc", "Missing", "Other", "Fresh"};
      return {"sheet.rename", R"({"sheet":)" + sheet + R"(,"name":")" + names[pick(5)] + R"("})"};
    }
    case 8:
      if (sheets < 6) return {"sheet.move", R"({"sheet":)" + sheet + R"(,"to":)" + std::to_string(pick(4)) + R"(,"copy":true})"};
      return {"home.deleteSheet", R"({"sheet":)" + sheet + "}"};
    case 9:
      if (sheets > 2) return {"home.deleteSheet", R"({"sheet":)" + sheet + "}"};
      return {"home.insertSheet", R"({"before":)" + std::to_string(pick(3)) + "}"};
    case 10:
      return {"sheet.move", R"({"sheet":)" + sheet + R"(,"to":)" + std::to_string(pick(static_cast<std::uint32_t>(sheets))) + "}"};
    default:
      return {pick(2) == 0 ? "edit.undo" : "edit.redo", "{}"};
  }
}

TEST(StructuralRecalc, RandomEditsMatchFullRecalculation) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Engine engine = build_workbook();
    expect_as_full_recalc(engine, "setup");
    std::mt19937 rng(seed);
    for (int step = 0; step < 40 && !::testing::Test::HasFailure(); ++step) {
      const auto [id, params] = random_edit(rng, *doc(engine).workbook);
      // Refusals (a name taken, cells pushed off the sheet, nothing to undo) are fine.
      (void)run(engine, id, params);
      expect_as_full_recalc(engine, std::to_string(step) + " " + id + " " + params);
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Each kind of edit computes the formulas it moved, rewrote or whose inputs it moved, and no
// other: Data!E1 and Other!A2 read nothing an edit touches, and the count of the last run
// says what was computed (nothing: no run). The values are those of a full recalculation.
TEST(StructuralRecalc, EachKindOfEditComputesOnlyWhatItChanged) {
  struct Case {
    std::string_view id;
    std::string_view params;
    std::optional<std::size_t> computed;
  };
  const Case cases[] = {
      {"home.insertRows", R"({"rows":"4:4"})", 1},                         // C1 reads the rows moved
      {"home.deleteRows", R"({"rows":"5:6"})", 1},                         // C1
      {"home.insertColumns", R"({"cols":"D:D"})", 1},                      // E1 moved
      {"home.deleteColumns", R"({"cols":"B:B"})", 3},                      // C1, C2 and E1 moved
      {"home.insertCells", R"({"range":"A3","shift":"down"})", 1},         // C1
      {"home.deleteCells", R"({"range":"B1:B2","shift":"up"})", std::nullopt},  // no formula reads B
      {"sheet.moveColumns", R"({"cols":"B:B","before":6})", 3},            // C1, C2 and E1 moved
      {"data.sort", R"({"range":"A1:A6","header":false,"keys":[{"column":"A"}]})", 3},  // C1, C2, Other!A1
      {"data.sort", R"({"range":"B1:B6","header":false,"keys":[{"column":"B"}]})", std::nullopt},
      {"data.removeDuplicates", R"({"range":"B1:B6","header":false})", std::nullopt},
      {"sheet.rename", R"({"sheet":0,"name":"My Data"})", std::nullopt},  // names change no value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Engine engine = edit_testing::engine_with_book();
    must(engine, "sheet.rename", R"({"sheet":0,"name":"Data"})");
    must(engine, "home.insertSheet", R"({"name":"Other","before":1})");
    const char* data[][2] = {{"A1", "5"},  {"A2", "3"},         {"A3", "8"},   {"A4", "1"},      {"A5", "9"},
                             {"A6", "2"},  {"B1", "4"},         {"B2", "4"},   {"B3", "7"},      {"B4", "1"},
                             {"B5", "6"},  {"B6", "4"},         {"C1", "=SUM(A1:A6)"}, {"C2", "=A1*2"},
                             {"E1", "=2+3"}};
    for (const auto& [cell, input] : data) set(engine, "Data", cell, input);
    set(engine, "Other", "A1", "=Data!A1+1");
    set(engine, "Other", "A2", "=10*2");
    must(engine, "sheet.activate", R"({"sheet":0})");
    calc::CalcGraph& graph = doc(engine).calc->graph;
    graph.last_formula_count = 999;
    must(engine, c.id, std::string(c.params));
    EXPECT_EQ(graph.last_formula_count, c.computed.value_or(999));
    expect_as_full_recalc(engine, std::string(c.id));
  }
}

// A rename keeps the dependency graph instead of rebuilding it: the rewritten group still
// answers for its members, a formula that named the missing new name reads its cells now,
// and what is entered afterwards computes as in a full recalculation. The rename itself
// computes only the formula that had named the missing sheet and the one showing a
// rewritten formula's text.
TEST(StructuralRecalc, RenameKeepsTheGraphRight) {
  Engine engine = edit_testing::engine_with_book();
  must(engine, "sheet.rename", R"({"sheet":0,"name":"Data"})");
  must(engine, "home.insertSheet", R"({"name":"Calc","before":1})");
  must(engine, "range.setValues", R"({"range":"Data!A1:A4","values":[[1],[2],[3],[4]]})");
  must(engine, "range.fill", R"({"range":"Calc!A1:A4","input":"=Data!A1*2"})");
  set(engine, "Calc", "B1", "=FORMULATEXT(A1)");
  set(engine, "Calc", "B2", "=Fresh!A2+1");
  set(engine, "Calc", "B3", "=SUM(A1:A4)");
  calc::CalcGraph& graph = doc(engine).calc->graph;
  const std::size_t groups = graph.deps.group_count();
  ASSERT_GE(groups, 1u);
  graph.last_formula_count = 999;
  must(engine, "sheet.rename", R"({"sheet":0,"name":"Fresh"})");
  EXPECT_EQ(graph.last_formula_count, 2u);  // B1 and B2
  EXPECT_EQ(graph.deps.group_count(), groups);
  const model::Sheet& calc_sheet = *doc(engine).workbook->sheet(1);
  EXPECT_EQ(calc_sheet.value_at(0, 1).as_text(), "=Fresh!A1*2");
  EXPECT_EQ(calc_sheet.value_at(1, 1).as_number(), 3);
  expect_as_full_recalc(engine, "rename");

  const std::pair<std::string_view, std::string> steps[] = {
      {"cell.set", R"({"cell":"Fresh!A3","input":"10"})"},            // a group member's input
      {"cell.set", R"({"cell":"Fresh!A2","input":"7"})"},             // B2's, once missing
      {"range.fill", R"({"range":"Calc!A1:A6","input":"=Fresh!A1*2"})"},
      {"cell.set", R"({"cell":"Fresh!A6","input":"5"})"},
      {"edit.undo", "{}"},
      {"edit.undo", "{}"},
      {"sheet.rename", R"({"sheet":0,"name":"Data"})"},
      {"cell.set", R"({"cell":"Data!A1","input":"-1"})"},
  };
  for (const auto& [id, params] : steps) {
    must(engine, id, params);
    expect_as_full_recalc(engine, std::string(id) + " " + params);
  }
}

// A sort or a removal of duplicates in a workbook without formulas computes nothing, and
// what is entered afterwards computes as in a full recalculation.
TEST(StructuralRecalc, MovesInAWorkbookWithoutFormulasComputeNothing) {
  Engine engine = edit_testing::engine_with_book();
  for (const auto& [cell, input] : {std::pair{"A1", "3"}, {"A2", "1"}, {"A3", "2"}, {"A4", "1"}, {"A8", "7"}}) {
    set(engine, "Sheet1", cell, input);
  }
  calc::CalcGraph& graph = doc(engine).calc->graph;
  graph.last_formula_count = 999;
  must(engine, "data.sort", R"({"range":"A1:A8","header":false,"keys":[{"column":"A","order":"desc"}]})");
  must(engine, "data.removeDuplicates", R"({"range":"A1:A8","header":false})");
  EXPECT_EQ(graph.last_formula_count, 999u);
  EXPECT_EQ(doc(engine).workbook->sheet(0)->value_at(0, 0).as_number(), 7);
  set(engine, "Sheet1", "C1", "=SUM(A:A)+COUNTBLANK(A1:A9)");
  set(engine, "Sheet1", "A9", "5");
  expect_as_full_recalc(engine, "entered after the moves");
  EXPECT_EQ(doc(engine).workbook->sheet(0)->value_at(0, 2).as_number(), 18 + 4);
}

// A sort or a removal of duplicates of values beside formulas computes the formulas reading
// the block and no other, keeps the graph, and what is entered afterwards computes as in a
// full recalculation (the stored cells' bounds, which the removal shrinks, included).
TEST(StructuralRecalc, MovesOfValuesBesideFormulasComputeTheirReaders) {
  Engine engine = edit_testing::engine_with_book(2);
  for (const auto& [cell, input] : {std::pair{"A1", "3"}, {"A2", "1"}, {"A3", "2"}, {"A4", "1"}, {"A8", "7"},
                                    {"C1", "=SUM(A:A)"}, {"C2", "=A1*2"}, {"C3", "=COUNTA(A1:A9)"}, {"C4", "=10*2"},
                                    {"C5", "=C4+1"}}) {
    set(engine, "Sheet1", cell, input);
  }
  set(engine, "Sheet2", "A1", "=Sheet1!A2+Sheet1!C4");
  set(engine, "Sheet2", "A2", "=ROWS(Sheet1!A:A)");
  calc::CalcGraph& graph = doc(engine).calc->graph;
  struct Step {
    std::string_view id;
    std::string_view params;
    std::optional<std::size_t> computed;  // nothing: not checked
  };
  const Step steps[] = {
      {"data.sort", R"({"range":"A1:A8","header":false,"keys":[{"column":"A","order":"desc"}]})", 5},  // not C4, C5
      {"data.removeDuplicates", R"({"range":"A1:A8","header":false})", 3},  // rows 5 on: C1, C3, Sheet2!A2
      {"data.sort", R"({"range":"A1:A8","header":false,"keys":[{"column":"A"}]})", 5},
      {"cell.set", R"({"cell":"A9","input":"5"})", std::nullopt},
      {"cell.set", R"({"cell":"A2","input":"8"})", std::nullopt},
      {"edit.undo", "{}", std::nullopt},
      {"edit.undo", "{}", std::nullopt},
      {"edit.undo", "{}", std::nullopt},
      {"cell.set", R"({"cell":"A1","input":"4"})", std::nullopt},
  };
  for (const Step& step : steps) {
    graph.last_formula_count = 999;
    must(engine, step.id, std::string(step.params));
    if (step.computed) {
      EXPECT_EQ(graph.last_formula_count, *step.computed) << step.id << " " << step.params;
    }
    expect_as_full_recalc(engine, std::string(step.id) + " " + std::string(step.params));
  }
}

}  // namespace
}  // namespace tabulon::engine
