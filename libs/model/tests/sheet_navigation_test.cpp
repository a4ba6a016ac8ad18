#include <gtest/gtest.h>

#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::model {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

RangeRef area(std::string_view a1) { return *RangeRef::parse_a1(a1); }
CellRef cell(std::string_view a1) { return *CellRef::parse_a1(a1); }

void put(Sheet& sheet, std::string_view a1, Value value) {
  const CellRef at = cell(a1);
  sheet.put_value(at.row, at.col, std::move(value));
}
void put_range(Sheet& sheet, std::string_view a1) {
  const RangeRef r = area(a1);
  for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
    for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) sheet.put_value(row, col, Value::number(1));
  }
}
// A formula cell showing `result`.
void put_formula(Sheet& sheet, std::string_view a1, Value result) {
  const CellRef at = cell(a1);
  sheet.set_cell(at.row, at.col, Cell::from_formula(Formula::parse("=X1")));
  sheet.cells.set_value(at.row, at.col, std::move(result));
}

std::string jump(const Sheet& sheet, std::string_view from, int dr, int dc) {
  const CellRef at = cell(from);
  return sheet.data_edge_from(at.row, at.col, dr, dc).to_a1();
}

TEST(DataEdge, JumpsAlongBlocksAndAcrossGaps) {
  Sheet sheet("S");
  put_range(sheet, "A1:A10");
  put_range(sheet, "A20:A30");
  struct Case {
    const char* from;
    int dr, dc;
    const char* to;
  };
  const Case kCases[] = {
      {"A1", 1, 0, "A10"},        {"A10", 1, 0, "A20"},   {"A30", 1, 0, "A1048576"}, {"A15", -1, 0, "A10"},
      {"A1", -1, 0, "A1"},        {"A20", -1, 0, "A10"},  {"A1048576", -1, 0, "A30"}, {"A5", 3, 0, "A10"},
      {"B5", 1, 0, "B1048576"},   {"XFD1", 0, 1, "XFD1"}, {"A1", 0, 1, "XFD1"},       {"C12", 0, -1, "A12"},
      {"A1", 0, 0, "A1"},         {"A11", 1, 0, "A20"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.dr) + "," + std::to_string(c.dc));
    EXPECT_EQ(jump(sheet, c.from, c.dr, c.dc), c.to);
  }
}

TEST(DataEdge, FilledMeansAValueSpillsCountAndEmptyFormulasDoNot) {
  Sheet sheet("S");
  put(sheet, "B1", Value::number(1));
  put_formula(sheet, "B2", Value::text_from_str(""));  // an empty text is a value
  put(sheet, "B3", Value::number(3));
  put_formula(sheet, "B5", Value{});  // shows nothing: not filled
  sheet.set_style_at(6, 1, 4);        // a style alone
  sheet.spilled_values[{199, 1}] = Value::number(9);
  sheet.spill_areas[{198, 1}] = area("B199:B200");
  put(sheet, "B199", Value::number(8));
  EXPECT_EQ(jump(sheet, "B1", 1, 0), "B3");
  EXPECT_EQ(jump(sheet, "B3", 1, 0), "B199");  // over the empty formula and the styled cell
  EXPECT_EQ(jump(sheet, "B199", 1, 0), "B200");  // along into the spilled value
  EXPECT_EQ(jump(sheet, "B1048576", -1, 0), "B200");
  EXPECT_EQ(jump(sheet, "A200", 0, 1), "B200");
}

TEST(DataEdge, EmptySheetJumpsToTheEdgeAtOnce) {
  const Sheet sheet("S");
  EXPECT_EQ(jump(sheet, "C3", 1, 0), "C1048576");
  EXPECT_EQ(jump(sheet, "C3", 0, -1), "A3");
}

TEST(DataEdge, LongColumnsAcrossBands) {
  Sheet sheet("S");
  for (std::uint32_t row = 0; row < 5000; ++row) sheet.put_value(row, 0, Value::number(row));
  put(sheet, "A9000", Value::number(1));
  EXPECT_EQ(jump(sheet, "A1", 1, 0), "A5000");
  EXPECT_EQ(jump(sheet, "A5000", 1, 0), "A9000");
  EXPECT_EQ(jump(sheet, "A9000", -1, 0), "A5000");
  EXPECT_EQ(jump(sheet, "A5000", -1, 0), "A1");
  EXPECT_EQ(jump(sheet, "A64", 1, 0), "A5000");  // starting on a band's last row
}

TEST(CurrentRegion, GrowsOverNeighboursCornersAndSpills) {
  Sheet sheet("S");
  put_range(sheet, "A1:C3");
  put(sheet, "D4", Value::number(1));  // touches at a corner
  put_range(sheet, "F1:F2");
  EXPECT_EQ(sheet.current_region(0, 0).to_a1(), "A1:D4");
  EXPECT_EQ(sheet.current_region(4, 4).to_a1(), "A1:F5");  // E5 touches D4, its column reaches F1
  EXPECT_EQ(sheet.current_region(9, 9).to_a1(), "J10");
  EXPECT_EQ(sheet.current_region(0, 5).to_a1(), "F1:F2");

  Sheet styled("T");
  styled.set_style_at(0, 0, 3);
  styled.set_style_at(1, 0, 3);
  EXPECT_EQ(styled.current_region(0, 0).to_a1(), "A1");  // a style alone is no content
  put_formula(styled, "C1", Value::text_from_str(""));
  put_formula(styled, "C2", Value{});
  styled.spilled_values[{2, 2}] = Value::number(1);
  styled.spill_areas[{1, 2}] = area("C2:C3");
  EXPECT_EQ(styled.current_region(0, 2).to_a1(), "C1:C3");

  Sheet edge("U");
  put(edge, "XFD1048576", Value::number(1));
  put(edge, "XFC1048575", Value::number(1));
  EXPECT_EQ(edge.current_region(core::kLastRow, core::kLastCol).to_a1(), "XFC1048575:XFD1048576");
}

TEST(ExpandToMerges, GrowsUntilNoMergeSticksOut) {
  Sheet sheet("S");
  sheet.merges = {area("C3:D4"), area("B2:C3"), area("F1:F2")};
  std::vector<RangeRef> ranges = {area("C4"), area("F2"), area("H8")};
  expand_selection_to_merges(ranges, sheet);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].to_a1(), "B2:D4");  // through C3:D4, then B2:C3
  EXPECT_EQ(ranges[1].to_a1(), "F1:F2");
  EXPECT_EQ(ranges[2].to_a1(), "H8");
}

}  // namespace
}  // namespace tabulon::model
