/*
 * Checks which formulas count as volatile, how that spreads through defined names and dependent
 * cells, and when a package counts as stale on load. The first three tests follow the order of the
 * work: a parsed tree is judged against a set of names, that set is found in a workbook, and the
 * cells are found from a workbook, its recalculated copy and the calculation graph. The last test
 * feeds raw package bytes, built in memory, to the check.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/check/volatile_cells.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::check {
namespace {

using testing::book;
using testing::make_zip;

TEST(VolatileNode, FunctionsNamesAndCellFilename) {
  struct Case {
    std::string_view formula;
    bool is_volatile;
  };
  constexpr Case kCases[] = {
      {"NOW()+1", true},          {"1+TODAY()", true},           {"RAND()", true},
      {"RANDARRAY(2)", true},     {"RANDBETWEEN(1,2)", true},    {"INFO(\"osversion\")", true},
      {"CELL(\"filename\")", true}, {"CELL(\"FileName\",A1)", true}, {"CELL(\"address\",A1)", false},
      {"OFFSET(A1,1,0)", false},  {"INDIRECT(\"A1\")", false},   {"SUM(A1:A3)", false},
      {"Stamp+1", true},          {"Sheet1!stamp*2", true},      {"Other", false},
  };
  // The set holds upper case, yet "Stamp+1" and "Sheet1!stamp*2" must match, so neither letter
  // case nor a sheet prefix may matter.
  const VolatileNames names = {"STAMP"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    auto tree = formula::formula_parse(c.formula, formula::ParseOptions::English);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(is_volatile_tree(*tree, names), c.is_volatile);
  }
}

TEST(VolatileNames, FoundWhateverTheirOrder) {
  model::Workbook workbook;
  // "Twice" stands before the "Stamp" it uses, so one pass in list order would miss it.
  workbook.names.push_back({"Twice", std::nullopt, "Stamp*2"});
  workbook.names.push_back({"Stamp", 0, "TODAY()"});
  workbook.names.push_back({"Plain", std::nullopt, "Sheet1!$A$1"});
  // Names a volatile function but is never closed, so the expected set leaves it out.
  workbook.names.push_back({"Broken", std::nullopt, "NOW("});
  const VolatileNames names = find_volatile_names(workbook);
  EXPECT_EQ(names, (VolatileNames{"TWICE", "STAMP"}));
}

TEST(VolatileCells, ClosedOverDependentsSpillsAndSheets) {
  model::Workbook workbook = book({{"A1", "=NOW()+1"},
                                   {"B1", "=A1*2"},
                                   {"C1", "=SEQUENCE(2)+RAND()"},
                                   {"D1", "=C2+1"},
                                   {"E1", "=5"},
                                   {"F1", "=SUM("}});
  ASSERT_TRUE(workbook.insert_sheet(1, "Other").has_value());
  workbook.sheet_mut(1)->set_cell(0, 0, model::Cell::from_formula(model::Formula::parse("=Sheet1!B1")));
  // The recalculated copy is where C1 spills into C2; the original keeps its cells as built.
  model::Workbook copy = workbook;
  calc::CalcGraph graph;
  calc::recalc_all(graph, copy);
  const VolatileCells found = find_volatile_cells(workbook, copy, graph, {});
  // Six formulas on the first sheet, the unfinished F1 included, and one on "Other".
  EXPECT_EQ(found.formula_cells, 7U);
  // Keys read sheet, row, column: A1 to D1, then A1 of "Other". D1 is volatile only through C2, a
  // spilled cell that holds no formula and so is not listed itself.
  const CellKeySet expected = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {1, 0, 0}};
  EXPECT_EQ(found.cells, expected);
}

TEST(StaleCache, FullCalculationOnLoadFlag) {
  const auto package = [](std::string_view calc_pr, std::string_view root_target = "xl/workbook.xml") {
    const std::string rels = "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/officeDocument\" Target=\"" +
                             std::string(root_target) + "\"/></Relationships>";
    return make_zip({{"_rels/.rels", rels},
                     {"xl/workbook.xml", "<w:workbook xmlns:w=\"m\"><w:sheets/>" + std::string(calc_pr) + "</w:workbook>"}});
  };
  struct Case {
    std::string_view calc_pr;
    bool stale;
  };
  constexpr Case kCases[] = {
      {"<w:calcPr fullCalcOnLoad=\"1\"/>", true},   {"<w:calcPr fullCalcOnLoad=\"TRUE\"/>", true},
      {"<w:calcPr fullCalcOnLoad=\"0\"/>", false},  {"<w:calcPr fullCalcOnLoad=\"false\"/>", false},
      {"<w:calcPr fullCalcOnLoad=\"yes\"/>", false}, {"<w:calcPr calcId=\"1\"/>", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.calc_pr);
    EXPECT_EQ(detect_stale_cache(package(c.calc_pr)), c.stale);
  }
  // A target with a leading slash and other letter case must still find the part, here with an
  // unprefixed element and single quotes.
  EXPECT_TRUE(detect_stale_cache(package("<calcPr fullCalcOnLoad='true'/>", "/XL/WORKBOOK.xml")));
  // The flag is set, but the relationship leads to no part, so it must not count.
  EXPECT_FALSE(detect_stale_cache(package("<calcPr fullCalcOnLoad='1'/>", "xl/missing.xml")));
  EXPECT_FALSE(detect_stale_cache("a,b\n1,2\n"));
  EXPECT_FALSE(detect_stale_cache(std::string("PK\x03\x04 damaged")));
}

}  // namespace
}  // namespace tabulon::check
