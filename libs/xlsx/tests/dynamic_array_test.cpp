#include "workbook/dynamic_array.hpp"

#include <gtest/gtest.h>

namespace tabulon::xlsx {
namespace {

TEST(DynamicArrayDetection, DecidesFromTheTree) {
  model::Workbook workbook;
  workbook.names.push_back({"Block", std::nullopt, "Sheet1!$A$1:$B$2", "", false});
  workbook.names.push_back({"One", std::nullopt, "Sheet1!$A$1", "", false});
  model::Table sales;
  sales.name = "Sales";
  sales.range = *core::RangeRef::parse_a1("D1:E5");
  sales.columns = {{.name = "Amount"}, {.name = "Tax"}};
  workbook.sheet_mut(0)->tables.push_back(sales);
  struct Case {
    std::string_view formula;
    bool dynamic;
  };
  constexpr Case kCases[] = {
      {"A1", false}, {"A1:A3", true}, {"A1:A1", false}, {"Sheet1:Sheet2!A1", true},
      {"SUM(A1:A10)", false}, {"ABS(A1:A10)", true}, {"SUMPRODUCT(ABS(A1:A3))", false},
      {"@A1:A10", true}, {"INDEX(A1:A10,3)", false}, {"INDEX(A1:C10,3)", true},
      {"INDEX(A1:C10,3,2)", false}, {"INDEX(A1:C10,0,2)", true},
      {"OFFSET(A1,1,1,1,1)", false}, {"OFFSET(A1,1,1,2,1)", true}, {"OFFSET(A1:B2,1,1)", true},
      {"XLOOKUP(E1,A1:A9,B1:B9)", false}, {"XLOOKUP(E1,A1:A9,B1:C9)", true},
      {"IF(A1>0,B1:B3,0)", true}, {"IF(A1>0,1,0)", false},
      {"LET(x,A1:A3,SUM(x))", false}, {"LET(x,A1:A3,x)", true},
      {"SEQUENCE(3)", true}, {"MDETERM(A1:B2)", false},
      {"Block", true}, {"One", false},
      {"Sales[Amount]", true}, {"Sales[[#This Row],[Amount]]", false}, {"Sales[#Headers]", true},
      {"INDIRECT(\"A1:B2\")", true}, {"INDIRECT(\"A1\")", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(formula_needs_dynamic_array(workbook, 0, 10, 10, model::Formula::parse(c.formula)),
              c.dynamic);
  }
  std::string deep = "1";
  for (int i = 0; i < 70; ++i) deep = "ABS(" + deep + ")";
  EXPECT_TRUE(formula_needs_dynamic_array(workbook, 0, 0, 0, model::Formula::parse(deep)));
  EXPECT_FALSE(formula_needs_dynamic_array(workbook, 0, 0, 0, model::Formula::parse("SUM(")));
}

}  // namespace
}  // namespace tabulon::xlsx
