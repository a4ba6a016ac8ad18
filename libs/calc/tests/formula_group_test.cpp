// A formula group evaluates each member as the member's own formula would: the member's
// offset moves the references of the group's tree, and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;

constexpr std::uint32_t kRows = 6;

// Inputs in A1:B6 and a table over E1:E7 ("T", column "n"); `text` written for D2 fills
// D2:D7, as one group or as standalone formulas.
model::Workbook book(std::string_view text, bool grouped) {
  model::Workbook wb;
  wb.names.push_back({"LeftOf", std::nullopt, "XFD1", "", false});              // the cell to the left
  wb.names.push_back({"AddA1", std::nullopt, "LAMBDA(x,x+A1)", "", false});    // A1 moved to the caller
  wb.names.push_back({"CallWith", std::nullopt, "LAMBDA(f,f(10))", "", false});
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row <= kRows; ++row) {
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
  for (std::uint32_t row = 1; row <= kRows; ++row) {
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
    for (std::uint32_t row = 1; row <= kRows; ++row) {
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

}  // namespace
}  // namespace tabulon::calc
