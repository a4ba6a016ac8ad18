// The static dependency scan: precedent areas and the volatile flag, by node kind.
#include "graph/dependency_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tabulon/formula/parser.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {
namespace {

// Three sheets: Sheet1, Sheet2, Sheet3.
model::Workbook three_sheets() {
  model::Workbook wb;
  wb.sheets.emplace_back(model::Sheet("Sheet2"));
  wb.sheets.emplace_back(model::Sheet("Sheet3"));
  return wb;
}

// "1!B2:C3": sheet position and the rectangle in A1 text.
std::vector<std::string> describe(const std::vector<Area>& areas) {
  std::vector<std::string> out;
  for (const Area& a : areas) out.push_back(std::to_string(a.sheet) + "!" + a.range().to_a1());
  return out;
}

ScannedFormula scan_text(const model::Workbook& wb, std::string_view text, std::size_t sheet = 0) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  EXPECT_TRUE(tree.has_value()) << text;
  if (!tree) return {};
  return scan_formula(*tree, sheet, wb.sheets);
}

TEST(DependencyScan, NodeKinds) {
  struct Case {
    const char* formula;
    std::vector<std::string> precedents;  // in scan order: parents before children
    bool is_volatile;
  };
  const Case kCases[] = {
      // References: cells, ranges, other sheets, whole columns and rows (never narrowed).
      {"A1+Sheet2!B2:C3", {"0!A1", "1!B2:C3"}, false},
      {"SUM(C3:A1)", {"0!A1:C3"}, false},
      {"SUM(A:A)", {"0!A:A"}, false},
      {"SUM(2:3)", {"0!2:3"}, false},
      {"'sheet3'!B7", {"2!B7"}, false},
      {"A1#", {"0!A1"}, false},
      // Missing sheets record nothing; a sheet may take the name later, so they are volatile.
      {"Sheet9!A1", {}, true},
      {"Sheet1:Sheet9!A1", {}, true},
      // 3-D spans, in either order.
      {"SUM(Sheet1:Sheet3!A1)", {"0!A1", "1!A1", "2!A1"}, false},
      {"SUM(Sheet3:Sheet2!B1:B2)", {"1!B1:B2", "2!B1:B2"}, false},
      // Volatile functions, even those that are also special forms.
      {"NOW()", {}, true},
      {"A1+RAND()", {"0!A1"}, true},
      {"CELL(\"row\")", {}, true},
      {"INDIRECT(\"A1\")", {}, true},
      {"OFFSET(A1,1,1)", {"0!A1"}, true},
      // Names and structured references cannot be resolved statically.
      {"MyName+1", {}, true},
      {"Table1[Amount]", {}, true},
      // Registered functions and special forms add nothing; unknown names are volatile.
      {"SUM(A1,B2)", {"0!A1", "0!B2"}, false},
      {"IF(A1,B1,C1)", {"0!A1", "0!B1", "0!C1"}, false},
      {"INDEX(B1:B10,3)", {"0!B1:B10"}, false},
      {"FOO(1)", {}, true},
      // A dynamic range reads the whole block between its ends, merged per sheet.
      {"A1:INDEX(B1:B10,3)", {"0!A1:B10", "0!A1", "0!B1:B10"}, false},
      {"OFFSET(A1,0,0):C10", {"0!A1:C10", "0!A1", "0!C10"}, true},
      {"INDEX((A1,Sheet2!B2),1):C3", {"0!A1:C3", "1!B2", "0!A1", "1!B2", "0!C3"}, false},
      // Conditional sums read the sum range reshaped to the criteria range.
      {"SUMIF(A1:A5,\">0\",C1)", {"0!C1:C5", "0!A1:A5", "0!C1"}, false},
      {"AVERAGEIF(A1:B2,\">0\",Sheet2!D5)", {"1!D5:E6", "0!A1:B2", "1!D5"}, false},
      {"SUMIF(A1:A10,\">0\",C1048570)", {"0!C1048570:C1048576", "0!A1:A10", "0!C1048570"}, false},
      {"SUMIF(A1:A5,\">0\")", {"0!A1:A5"}, false},
      {"SUMIF(A1:A5,\">0\",5)", {"0!A1:A5"}, false},
      {"SUMIF(A1:A5,\">0\",)", {"0!A1:A5"}, false},
      {"SUMIF(A1:A5,\">0\",(C1))", {"0!A1:A5", "0!C1"}, true},
      {"SUMIF(A1:A5,\">0\",OFFSET(C1,0,0))", {"0!A1:A5", "0!C1"}, true},
  };
  const model::Workbook wb = three_sheets();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    const ScannedFormula s = scan_text(wb, c.formula);
    EXPECT_EQ(describe(s.precedents), c.precedents);
    EXPECT_EQ(s.is_volatile, c.is_volatile);
  }
}

// Names bound by LET and LAMBDA read only what the formula itself gives them; a name used
// where no binding reaches it is a defined name, resolved when evaluated.
TEST(DependencyScan, LocalNames) {
  struct Case {
    const char* formula;
    std::vector<std::string> precedents;
    bool is_volatile;
  };
  const Case kCases[] = {
      {"LET(x,A1,x*2)", {"0!A1"}, false},
      {"LET(Rate,A1,rate*2)", {"0!A1"}, false},
      {"LET(x,A1,y,x+B1,x*y)", {"0!A1", "0!B1"}, false},
      {"LET(x,A1,LET(y,x+B1,x*y))", {"0!A1", "0!B1"}, false},
      {"LET(x,A1,LET(x,x+B1,x))", {"0!A1", "0!B1"}, false},
      {"LET(r,A1:B3,SUM(r))", {"0!A1:B3"}, false},
      {"SUM(LET(r,A1,r):B3)", {"0!A1:B3", "0!A1", "0!B3"}, false},
      // Out of scope: before its own binding, after the LET, or a misplaced declaration.
      {"LET(x,x,1)", {}, true},
      {"LET(x,y,y,A1,y)", {"0!A1"}, true},
      {"LET(x,1,x)+x", {}, true},
      {"LET(x,A1,MyName+x)", {"0!A1"}, true},
      {"LET(1,A1,x)", {"0!A1"}, true},
      // LAMBDA parameters are bound in its body, which also sees the LET names around it.
      {"LAMBDA(a,b,a+b+C1)", {"0!C1"}, false},
      {"LAMBDA(a,[b],IF(ISOMITTED(b),a,b))", {}, false},
      {"LAMBDA(v,v*2)(A1)", {"0!A1"}, false},
      {"LAMBDA(v,v*2)(v)", {}, true},
      {"LET(f,LAMBDA(y,y*2),f(A1))", {"0!A1"}, false},
      {"LET(f,LAMBDA(y,y*k),k,2,f(A1))", {"0!A1"}, true},
      {"MAP(A1:A3,LAMBDA(v,v*2))", {"0!A1:A3"}, false},
      {"REDUCE(0,A1:A3,LAMBDA(acc,v,acc+v*B1))", {"0!A1:A3", "0!B1"}, false},
      {"BYROW(A1:C3,LAMBDA(r,SUM(r)))", {"0!A1:C3"}, false},
      {"LET(k,B1,MAP(A1:A3,LAMBDA(v,v*k)))", {"0!B1", "0!A1:A3"}, false},
      {"g(A1)", {"0!A1"}, true},
  };
  const model::Workbook wb = three_sheets();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    const ScannedFormula s = scan_text(wb, c.formula);
    EXPECT_EQ(describe(s.precedents), c.precedents);
    EXPECT_EQ(s.is_volatile, c.is_volatile);
  }
}

// A group of LET formulas keeps the shortcut of moving the anchor's scan to each member.
TEST(DependencyScan, GroupOfLetFormulasIsExact) {
  const model::Workbook wb = three_sheets();
  auto tree = formula::formula_parse("LET(x,A1,x*$B$1)", formula::ParseOptions::English);
  ASSERT_TRUE(tree.has_value());
  const GroupScan scan = scan_group(*tree, 0, wb.sheets);
  EXPECT_TRUE(scan.exact);
  EXPECT_FALSE(scan.is_volatile);
  EXPECT_EQ(describe(scan.at(2, 0)), (std::vector<std::string>{"0!A3", "0!B1"}));
}

// A local name far below its LET, as a file may nest it, scans without native recursion.
TEST(DependencyScan, DeepLetBodyStaysBounded) {
  formula::Expr body = formula::Expr::name("x");
  for (int depth = 0; depth < 200'000; ++depth) body = formula::Expr::paren(std::move(body));
  std::vector<formula::Expr> args;
  args.push_back(formula::Expr::name("x"));
  args.push_back(formula::Expr::ref(formula::Reference{formula::NoSheet{}, formula::CellArea{}}));
  args.push_back(std::move(body));
  const formula::Expr tree = formula::Expr::call("LET", std::move(args));
  const model::Workbook wb = three_sheets();
  const ScannedFormula s = scan_formula(tree, 0, wb.sheets);
  EXPECT_EQ(describe(s.precedents), (std::vector<std::string>{"0!A1"}));
  EXPECT_FALSE(s.is_volatile);
}

// Ranges whose two ends are both plain references still read everything between them:
// a trimmed range and a chained range must not be recorded as their two corners only.
TEST(DependencyScan, RangeOperatorBetweenPlainReferencesCoversTheBlock) {
  struct Case {
    const char* formula;
    const char* block;
  };
  const Case kCases[] = {
      {"SUM(A1.:A100)", "0!A1:A100"},
      {"SUM(A1:.A100)", "0!A1:A100"},
      {"SUM(A1.:.A100)", "0!A1:A100"},
      {"SUM(A1:B2:C3)", "0!A1:C3"},
  };
  const model::Workbook wb = three_sheets();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    const ScannedFormula s = scan_text(wb, c.formula);
    const std::vector<std::string> precedents = describe(s.precedents);
    EXPECT_NE(std::find(precedents.begin(), precedents.end(), c.block), precedents.end());
    EXPECT_FALSE(s.is_volatile);
  }
}

TEST(DependencyScan, ReferencesWithoutSheetUseTheFormulasSheet) {
  const model::Workbook wb = three_sheets();
  const ScannedFormula s = scan_text(wb, "A1+Sheet1!B1", 2);
  EXPECT_EQ(describe(s.precedents), (std::vector<std::string>{"2!A1", "0!B1"}));
}

TEST(DependencyScan, ScanOnlyAppends) {
  const model::Workbook wb = three_sheets();
  auto tree = formula::formula_parse("B1", formula::ParseOptions::English);
  ASSERT_TRUE(tree.has_value());
  DependencyScanState state{0, wb.sheets, {Area{}}, true};
  scan_tree(state, *tree);
  EXPECT_EQ(describe(state.precedents), (std::vector<std::string>{"0!A1", "0!B1"}));
  EXPECT_TRUE(state.is_volatile);
}

// A long chain of dynamic ranges (left-nested ":" nodes) scans without native recursion.
TEST(DependencyScan, LongRangeChainStaysBounded) {
  std::string text = "INDEX(A1,1)";
  for (int idx = 2; idx <= 500; ++idx) text += ":INDEX(A" + std::to_string(idx) + ",1)";
  const model::Workbook wb = three_sheets();
  const ScannedFormula s = scan_text(wb, text);
  ASSERT_FALSE(s.precedents.empty());
  EXPECT_EQ(describe({s.precedents.front()}), (std::vector<std::string>{"0!A1:A500"}));
  EXPECT_FALSE(s.is_volatile);
}

}  // namespace
}  // namespace tabulon::calc
