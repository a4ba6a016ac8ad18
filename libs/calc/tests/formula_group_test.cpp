// A formula group evaluates each member as the member's own formula would: the member's
// offset moves the references of the group's tree, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;

constexpr std::uint32_t kGroupRows = 6;

// Inputs in A1:B6 and a table over E1:E7 ("T", column "n"); `text` written for D2 fills
// D2:D7, as one group or as standalone formulas.
model::Workbook book(std::string_view text, bool grouped) {
  model::Workbook wb;
  wb.names.push_back({"LeftOf", std::nullopt, "XFD1", "", false});              // the cell to the left
  wb.names.push_back({"AddA1", std::nullopt, "LAMBDA(x,x+A1)", "", false});    // A1 moved to the caller
  wb.names.push_back({"CallWith", std::nullopt, "LAMBDA(f,f(10))", "", false});
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row <= kGroupRows; ++row) {
    sheet.put_value(row, 0, Value::number(row + 1));
    sheet.put_value(row, 1, Value::number(100 * (row + 1)));
    sheet.put_value(row, 2, Value::number(1000 * (row + 1)));
    sheet.put_value(row + 1, 4, Value::number(7 * (row + 1)));
  }
  sheet.put_value(0, 4, Value::text_from_string("n"));
  model::Table table;
  table.name = "T";
  table.range = *core::RangeRef::parse_a1("E1:E8");
  table.columns.push_back({.name = "n"});
  sheet.tables.push_back(std::move(table));

  const model::Formula anchor = model::Formula::parse(text);
  const model::FormulaPtr group = model::make_group(anchor.cached, {1, 3});
  for (std::uint32_t row = 1; row <= kGroupRows; ++row) {
    model::FormulaPtr own = grouped ? group : model::formula_for_cell(group, row, 3);
    sheet.set_cell(row, 3, model::Cell{Value(), own, 0});
  }
  return wb;
}

TEST(FormulaGroups, MembersEvaluateAsTheirOwnFormulas) {
  const char* kCases[] = {
      "=A2+$B$2*2",
      "=SUM(A2:C2)+SUM($A$2:A2)",
      "=LeftOf+A2",                       // a relative name: moved by the cell, not the group
      "=INDIRECT(\"A1\")+A2",             // INDIRECT's text is never moved
      "=AddA1(B2)",                       // a name's lambda body
      "=CallWith(LAMBDA(x,x+B2))",        // a lambda made in the member, called from a name's
      "=LET(f,LAMBDA(y,y*A2),f(2))",
      "=SUM(OFFSET(A2,1,0,2,1))",
      "=ROW()*1000+COLUMN()+ROW(B3)+COLUMNS(A2:C2)+ROWS(A2:$A$7)",
      "=FORMULATEXT(D2)",                 // the text each member shows
      "=IF(ROW()=2,0,FORMULATEXT(D1))",
      "=T[@n]*2",                         // this row of a table: the member's row
      "=ISREF(A2)+COUNTIF(A2:A7,\">\"&A2)+SUMIF(A2:A7,\">\"&A2,B2)",
      "=SUBTOTAL(9,A2:B2)+INDEX(A2:C7,2,2)",
  };
  for (const char* text : kCases) {
    SCOPED_TRACE(text);
    model::Workbook grouped = book(text, true);
    model::Workbook plain = book(text, false);
    ASSERT_TRUE(grouped.sheet(0)->cells.formula_at(4, 3).formula->is_group());
    CalcGraph a(1);
    CalcGraph b(1);
    recalc_all(a, grouped);
    recalc_all(b, plain);
    for (std::uint32_t row = 1; row <= kGroupRows; ++row) {
      EXPECT_EQ(testing::describe(grouped.sheet(0)->value_at(row, 3)),
                testing::describe(plain.sheet(0)->value_at(row, 3)))
          << "D" << row + 1;
    }
  }
}

TEST(FormulaGroups, DeepChainAsOneGroup) {
  // K(r) = K(r-1) + A(r): one group of 100,000 members evaluated without native recursion.
  constexpr std::uint32_t kChain = 100'000;
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  const model::FormulaPtr group = model::make_group(model::Formula::parse("=K1+A2").cached, {1, 10});
  sheet.put_value(0, 10, Value::number(0));
  for (std::uint32_t row = 1; row < kChain; ++row) {
    sheet.put_value(row, 0, Value::number(1));
    sheet.set_cell(row, 10, model::Cell{Value(), group, 0});
  }
  CalcGraph graph(1);
  recalc_all(graph, wb);
  EXPECT_EQ(testing::describe(wb.sheet(0)->value_at(kChain - 1, 10)), std::to_string(kChain - 1));
  // Editing the first input reaches the whole group again.
  wb.sheet_mut(0)->put_value(1, 0, Value::number(2));
  const CellKey changed[] = {{0, 1, 0}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(testing::describe(wb.sheet(0)->value_at(kChain - 1, 10)), std::to_string(kChain));
  EXPECT_TRUE(graph.circular_cells.empty());
}

TEST(FormulaGroups, LargeEditRebuildsTheGraphAndStillClearsWhatItMust) {
  // More cells written than the graph held formulas: the graph is rebuilt for the edit, and
  // a spill whose anchor was overwritten and an unparsable formula are still dealt with.
  constexpr std::uint32_t kMembers = 3000;
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.set_cell(0, 12, model::Cell::from_formula(model::Formula::parse("=SEQUENCE(3)")));
  sheet.put_value(0, 0, Value::number(5));
  CalcGraph graph(1);
  recalc_all(graph, wb);
  ASSERT_EQ(testing::describe(wb.sheet(0)->value_at(2, 12)), "3");

  model::Sheet& edited = *wb.sheet_mut(0);
  std::vector<CellKey> changed{{0, 0, 12}, {0, 1, 13}};
  edited.put_value(0, 12, Value::number(9));
  edited.set_cell(1, 13, model::Cell{Value(), model::share(model::Formula{"SUM(", {}, {}, true}), 0});
  const model::FormulaPtr group = model::make_group(model::Formula::parse("=$A$1+ROW()").cached, {0, 1});
  for (std::uint32_t row = 0; row < kMembers; ++row) {
    edited.set_cell(row, 1, model::Cell{Value(), group, 0});
    changed.push_back({0, row, 1});
  }
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(testing::describe(wb.sheet(0)->value_at(2, 12)), "empty");
  EXPECT_EQ(testing::describe(wb.sheet(0)->value_at(1, 13)), "#NAME?");
  EXPECT_EQ(testing::describe(wb.sheet(0)->value_at(kMembers - 1, 1)), std::to_string(kMembers + 5));
  // An edit of A1 reaches every member through the rebuilt graph.
  wb.sheet_mut(0)->put_value(0, 0, Value::number(6));
  const CellKey a1[] = {{0, 0, 0}};
  recalc_from_cells(graph, wb, a1);
  EXPECT_EQ(testing::describe(wb.sheet(0)->value_at(kMembers - 1, 1)), std::to_string(kMembers + 6));
  EXPECT_EQ(graph.last_formula_count, kMembers);
}

// What the graph answers about one position, lists sorted.
std::string graph_answers(const CalcGraph& graph, std::size_t sheet, std::uint32_t row, std::uint32_t col) {
  const auto names = [](std::vector<CellKey> cells) {
    std::sort(cells.begin(), cells.end());
    std::string out;
    for (const CellKey& c : cells) out += " " + std::to_string(c.sheet) + "!" + core::CellRef{c.row, c.col}.to_a1();
    return out;
  };
  const CellKey at{sheet, row, col};
  std::string out = graph.deps.has_formula(at) ? "formula |" : "- |";
  for (const Area& a : graph.precedents_of(at)) {
    out += " " + std::to_string(a.sheet) + "!" + a.range().to_a1();
  }
  std::vector<CellKey> found;
  graph.dependents_of(sheet, row, col, found);
  out += " | reads it:" + names(found);
  found.clear();
  graph.dependents_of_range(sheet, core::RangeRef{{row, col}, {row + 1, col + 2}}, found);
  out += " | reads the block:" + names(found);
  const CellKey changed[] = {at};
  return out + " | dirty:" + names(dirty_closure(graph, changed));
}

// A rebuild takes a band column of one group's members as runs of rows; its graph must answer
// as one built cell by cell through patches: groups across band edges, a member stored over
// by a constant and by a formula of its own, a band column holding two groups, members out
// of their group's reach, a volatile group, and a group on a second sheet reading the first.
// The rebuilt index lists its formula cells in key order where the shapes allow, so that a
// recalculation need not sort them: groups side by side over the same rows (a file's columns
// of fills) row by row, with the lone formulas of those rows in their places.
TEST(FormulaGroups, FormulaCellsListedInKeyOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> groups;  // (first cell's formula, area)
    std::vector<const char*> lone;                            // cells with formulas of their own
  };
  const Case cases[] = {
      {"two columns", {{"=A2*2", "E2:E300"}, {"=E2+A2", "F2:F300"}}, {"E1", "F1"}},
      {"lone formulas left, between and right", {{"=A2*2", "C2:C200"}, {"=A2+1", "E2:F200"}}, {"B7", "D100", "H150", "A300"}},
      {"three columns, one with a hole", {{"=A2", "B2:B150"}, {"=B2", "C2:C150"}, {"=C2", "D2:D150"}}, {"C70"}},
      {"pieces of a sheet", {{"=A1*2", "E1:E64"}, {"=E1+1", "F1:F64"}, {"=A65*2", "E65:E128"}, {"=E65+1", "F65:F128"}}, {}},
      {"long columns, listed in pieces", {{"=A1*2", "E1:F100000"}, {"=A1+1", "H1:H50000"}}, {"G50001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    std::vector<CellKey> expected;
    for (const auto& [text, a1] : c.groups) {
      const core::RangeRef area = *core::RangeRef::parse_a1(a1);
      const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, area.start);
      for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
        for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
          sheet.set_cell(row, col, model::Cell{Value(), group, 0});
          expected.push_back({0, row, col});
        }
      }
    }
    for (const char* a1 : c.lone) {
      const core::CellRef at = *core::CellRef::parse_a1(a1);
      sheet.set_cell(at.row, at.col, model::Cell::from_formula(model::Formula::parse("=A1+1")));
      expected.push_back({0, at.row, at.col});
    }
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    CalcGraph graph(1);
    rebuild_dependency_graph(graph, wb);
    for (const unsigned threads : {1u, 4u}) {
      bool in_order = false;
      EXPECT_EQ(graph.deps.formula_cells(threads, &in_order), expected) << threads;
      // Known to be in order, so that the recalculation does not look again.
      EXPECT_TRUE(in_order) << threads;
    }
  }
}

// A full recalculation after a rebuild takes each group rectangle's formula from the index,
// not from its cells: every member still computes what its own formula would, whatever the
// rectangles' anchors, widths and neighbours.
TEST(FormulaGroups, RebuiltRectanglesComputeAsTheirMembersOwnFormulas) {
  struct Group {
    const char* text;  // as the anchor shows it
    const char* anchor;
    const char* area;  // the members, the anchor among them or not
  };
  struct Case {
    const char* name;
    std::vector<Group> groups;
    std::vector<const char*> lone;
  };
  const Case cases[] = {
      {"the anchor stored apart", {{"=SUM(A1:C1)+ROW()", "K1", "K2:K3000"}}, {"K1"}},
      {"pieces of a column", {{"=A1*2", "E1", "E1:E640"}, {"=A641-1", "E641", "E641:E1000"}}, {}},
      {"pieces with a lone cell between", {{"=A1*2", "E1", "E1:E640"}, {"=B642+COLUMN()", "E642", "E642:E1000"}}, {"E641"}},
      {"a wide rectangle over another", {{"=A1+B1*10", "C1", "C1:E500"}, {"=$A501+C500", "C501", "C501:E900"}}, {}},
      {"rectangles of other widths", {{"=A1+ROW()", "F1", "F1:G300"}, {"=A301*3", "F301", "F301:F700"}}, {}},
      {"an anchor below its members", {{"=A10+B10", "D10", "D1:D400"}}, {}},
  };
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      const auto make = [&](bool grouped) {
        model::Workbook wb;
        model::Sheet& sheet = *wb.sheet_mut(0);
        for (std::uint32_t row = 0; row < 3000; ++row) {
          sheet.put_value(row, 0, Value::number(row + 1));
          sheet.put_value(row, 1, Value::number(3 * row));
        }
        for (const Group& g : c.groups) {
          const core::RangeRef area = *core::RangeRef::parse_a1(g.area);
          const model::FormulaPtr group =
              model::make_group(model::Formula::parse(g.text).cached, *core::CellRef::parse_a1(g.anchor));
          for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
            for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
              sheet.set_cell(row, col, model::Cell{Value(), grouped ? group : model::formula_for_cell(group, row, col), 0});
            }
          }
        }
        for (const char* a1 : c.lone) {
          const core::CellRef at = *core::CellRef::parse_a1(a1);
          sheet.set_cell(at.row, at.col, model::Cell::from_formula(model::Formula::parse("=A1+B2")));
        }
        return wb;
      };
      model::Workbook grouped = make(true);
      model::Workbook plain = make(false);
      CalcGraph a(1);
      CalcGraph b(1);
      a.budget.threads = threads;
      b.budget.threads = threads;
      recalc_all(a, grouped);
      recalc_all(b, plain);
      const std::vector<CellKey> cells = b.deps.formula_cells();
      ASSERT_FALSE(cells.empty());
      for (const CellKey& cell : cells) {
        ASSERT_EQ(testing::describe(grouped.sheet(0)->value_at(cell.row, cell.col)),
                  testing::describe(plain.sheet(0)->value_at(cell.row, cell.col)))
            << core::CellRef{cell.row, cell.col}.to_a1();
      }
    }
  }
}

// A lone formula typed into a group two columns wide leaves a hole in the group's record,
// and the sweep gives it after the group's cells of its row: such a list is not said to be in
// order (a rebuild splits the rectangle instead, and its list is).
TEST(FormulaGroups, ListWithAGroupsHoleIsNotSaidToBeInOrder) {
  model::Workbook wb;
  for (std::uint32_t row = 0; row < 200; ++row) wb.sheet_mut(0)->put_value(row, 0, Value::number(row));
  const model::FormulaPtr group = model::make_group(model::Formula::parse("=$A1*2").cached, {0, 2});
  for (std::uint32_t row = 0; row < 150; ++row) {
    for (std::uint32_t col = 2; col <= 3; ++col) wb.sheet_mut(0)->set_cell(row, col, model::Cell{Value(), group, 0});
  }
  CalcGraph graph(1);
  recalc_all(graph, wb);
  wb.sheet_mut(0)->set_cell(69, 2, model::Cell::from_formula(model::Formula::parse("=D70+1")));
  const CellKey typed[] = {{0, 69, 2}};
  recalc_from_cells(graph, wb, typed);
  EXPECT_EQ(wb.sheet(0)->value_at(69, 2), Value::number(69 * 2 + 1));
  bool in_order = true;
  const std::vector<CellKey> cells = graph.deps.formula_cells(1, &in_order);
  EXPECT_FALSE(in_order);
  EXPECT_FALSE(std::ranges::is_sorted(cells));
  recalc_all(graph, wb);
  EXPECT_EQ(wb.sheet(0)->value_at(69, 2), Value::number(69 * 2 + 1));
  EXPECT_EQ(wb.sheet(0)->value_at(69, 3), Value::number(69 * 2));
  EXPECT_EQ(wb.sheet(0)->value_at(149, 3), Value::number(149 * 2));
}

// The rebuild's look at every band finds each sheet's stored bounds as the store gives them:
// a sheet without cells, one of values only, and long sheets whose bands are looked at in
// stretches on several threads, with columns first met far from their ends.
TEST(FormulaGroups, RebuildRecordsEachSheetsStoredBounds) {
  model::Workbook wb;
  for (const char* name : {"Empty", "Values", "Long"}) wb.sheets.emplace_back(model::Sheet(name));
  model::Sheet& first = *wb.sheet_mut(0);
  const model::FormulaPtr group = model::make_group(model::Formula::parse("=A1*2").cached, {3, 1});
  for (std::uint32_t row = 3; row < 90'000; ++row) {
    first.put_value(row, 0, Value::number(row));
    first.set_cell(row, 1, model::Cell{Value(), group, 0});
  }
  first.put_value(70'000, 7, Value::number(1));
  wb.sheet_mut(2)->put_value(5, 4, Value::number(1));
  wb.sheet_mut(2)->put_value(9, 2, Value::number(1));
  model::Sheet& long_one = *wb.sheet_mut(3);
  for (std::uint32_t row = 100; row < 200'000; row += 3) long_one.put_value(row, 5, Value::number(row));
  long_one.put_value(150'001, 2, Value::number(1));
  long_one.put_value(20'000, 30, Value::number(1));
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    CalcGraph graph(1);
    graph.budget.threads = threads;
    recalc_all(graph, wb);
    ASSERT_EQ(graph.stored_bounds.size(), wb.sheets.size());
    for (std::size_t sheet = 0; sheet < wb.sheets.size(); ++sheet) {
      EXPECT_EQ(graph.stored_bounds[sheet], wb.sheets[sheet]->cells.used_range()) << sheet;
    }
  }
}

TEST(FormulaGroups, RebuiltGraphAnswersAsOneBuiltByPatches) {
  model::Workbook wb;
  wb.sheets.emplace_back(model::Sheet("Sheet2"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  const auto fill = [](model::Sheet& s, const char* text, core::CellRef anchor, const core::RangeRef& area) {
    const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, anchor);
    for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
      for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
        s.set_cell(row, col, model::Cell{Value(), group, 0});
      }
    }
  };
  for (std::uint32_t row = 0; row < 300; ++row) {
    sheet.put_value(row, 0, Value::number(row % 7));
    sheet.put_value(row, 1, Value::number(row % 5));
  }
  fill(sheet, "=A1*2+B1", {0, 3}, *core::RangeRef::parse_a1("D1:E200"));
  sheet.put_value(69, 3, Value::number(5));
  sheet.set_cell(129, 4, model::Cell::from_formula(model::Formula::parse("=A130*3")));
  fill(sheet, "=SUM(A1:A3)", {0, 5}, *core::RangeRef::parse_a1("F1:F100"));
  fill(sheet, "=A10-1", {9, 5}, *core::RangeRef::parse_a1("F10:F11"));
  fill(sheet, "=A1", {10, 7}, *core::RangeRef::parse_a1("H1:H40"));  // H1:H10 would read above row 1
  fill(sheet, "=A1+RAND()", {0, 8}, *core::RangeRef::parse_a1("I1:I70"));
  fill(*wb.sheet_mut(1), "=Sheet1!D1*2", {0, 1}, *core::RangeRef::parse_a1("B1:B150"));

  CalcGraph rebuilt(1);
  rebuild_dependency_graph(rebuilt, wb);
  ASSERT_EQ(rebuilt.deps.group_count(), 5u);  // all but the volatile one
  // The same formulas recorded a few hundred at a time, each batch patched in.
  model::Workbook copy = wb;
  CalcGraph patched(1);
  rebuild_dependency_graph(patched, model::Workbook{});
  std::vector<CellKey> cells;
  for (std::size_t s = 0; s < copy.sheets.size(); ++s) {
    for (const model::CellEntry entry : copy.sheet(s)->cells.iter_range_stored(core::RangeRef::whole_sheet())) {
      if (entry.cell.formula) cells.push_back({s, entry.row, entry.col});
    }
  }
  for (std::size_t at = 0; at < cells.size(); at += 300) {
    const std::span<const CellKey> part(cells.data() + at, std::min<std::size_t>(300, cells.size() - at));
    recalc_from_cells(patched, copy, part);
  }
  // Blocks one group's rectangle holds whole, and blocks it does not.
  const std::pair<const char*, bool> kCovers[] = {
      {"D1:D69", true},  {"D1:D70", false}, {"D71:D200", true}, {"D200:D201", false}, {"E1:E129", true},
      {"F10:F11", true}, {"F9:F10", false}, {"H11:H40", true},  {"H10:H11", false},   {"I1:I2", false},
  };
  for (const auto& [area, covered] : kCovers) {
    EXPECT_EQ(rebuilt.deps.group_covers(0, *core::RangeRef::parse_a1(area)), covered) << area;
  }
  EXPECT_TRUE(rebuilt.deps.group_covers(1, *core::RangeRef::parse_a1("B1:B150")));
  EXPECT_FALSE(rebuilt.deps.group_covers(0, *core::RangeRef::parse_a1("B1:B150")));
  ASSERT_EQ(rebuilt.deps.formula_count(), patched.deps.formula_count());
  for (std::size_t s = 0; s < 2; ++s) {
    for (std::uint32_t row = 0; row < (s == 0 ? 302u : 152u); ++row) {
      for (std::uint32_t col = 0; col < (s == 0 ? 10u : 3u); ++col) {
        ASSERT_EQ(graph_answers(rebuilt, s, row, col), graph_answers(patched, s, row, col))
            << s << "!" << core::CellRef{row, col}.to_a1();
      }
    }
  }
  // A member typed over leaves a hole: the blocks around it are no longer held whole.
  wb.sheet_mut(0)->put_value(4, 3, Value::number(1));
  const CellKey d5[] = {{0, 4, 3}};
  recalc_from_cells(rebuilt, wb, d5);
  EXPECT_FALSE(rebuilt.deps.group_covers(0, *core::RangeRef::parse_a1("D1:D69")));
  EXPECT_TRUE(rebuilt.deps.group_covers(0, *core::RangeRef::parse_a1("D6:D69")));
}

}  // namespace
}  // namespace tabulon::calc
