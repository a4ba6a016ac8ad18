#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "tabulon/model/cond_format.hpp"
#include "tabulon/model/drawing.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/print_settings.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/table.hpp"

namespace tabulon::model {
namespace {

using core::RangeRef;

Table table_over(std::string_view a1, bool header, bool totals) {
  Table table;
  table.range = *RangeRef::parse_a1(a1);
  table.header_row = header;
  table.totals_row = totals;
  return table;
}

// Every number of an ink path reads as the standard reader reads it, short or long.
TEST(Shape, InkPathNumbersReadExactly) {
  for (const char* number : {"0.1", "-7.3", "123.4567", "9999999", "0.0000001", "1234567.", ".5", "1e3", "12345678.9",
                             "3.4028235", "-0", "16777217"}) {
    SCOPED_TRACE(number);
    float want = 0;
    const std::string text = std::string(number) + "," + number;
    const auto [end, ec] = std::from_chars(number, number + std::strlen(number), want);
    const auto points = Shape::parse_ink_path(text);
    if (ec != std::errc() || *end != '\0') {
      EXPECT_TRUE(points.empty());
      continue;
    }
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(points[0].first), std::bit_cast<std::uint32_t>(want));
  }
  for (int i = -20000; i <= 20000; i += 7) {
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", i / 10.0 + 0.05);
    float want = 0;
    std::from_chars(number, number + std::strlen(number), want);
    ASSERT_EQ(Shape::parse_ink_path(std::string(number) + ",0").at(0).first, want) << number;
  }
}

// An ink path skips the pieces it can't read: an empty one, one without a comma, a half with
// a space or a letter.
TEST(Shape, InkPathAndPenWidth) {
  using Points = std::vector<std::pair<float, float>>;
  EXPECT_EQ(Shape::parse_ink_path("0.0,0.0;;1.5,2.5;x,1;3;1, 2;-3.0,7.2"), (Points{{0, 0}, {1.5f, 2.5f}, {-3, 7.2f}}));
  EXPECT_TRUE(Shape::parse_ink_path("").empty());
  Shape ink{1, ShapeKind::Ink, {}, Color::rgb(0x070000), Color::rgb(0x1F5FC9), "0.0,0.0;4.0,3.0", std::nullopt};
  EXPECT_EQ(ink.ink_points(), (Points{{0, 0}, {4, 3}}));
  EXPECT_EQ(ink.stroke_width(), 7);
  ink.fill = Color::rgb(0);
  EXPECT_EQ(ink.stroke_width(), 1);
  ink.fill = Color::theme(4);
  EXPECT_EQ(ink.stroke_width(), 2);
}

TEST(Table, ColumnIndexIgnoresAsciiCaseOnly) {
  Table table;
  table.columns = {{.name = "Region"}, {.name = "Amount"}, {.name = "amount"}};
  EXPECT_EQ(table.column_index("AMOUNT"), 1u);
  EXPECT_EQ(table.column_index("amount"), 1u);  // the first of two equal names
  EXPECT_EQ(table.column_index("Amount "), std::nullopt);
  EXPECT_EQ(table.column_index("Missing"), std::nullopt);
}

TEST(Table, DataRange) {
  struct Case {
    std::string_view range;
    bool header, totals;
    std::optional<std::string_view> data;
  };
  const Case kCases[] = {
      {"A1:C1", true, false, std::nullopt},
      {"A1:C2", true, true, std::nullopt},
      {"A1:C5", true, true, "A2:C4"},
      {"A1:C5", false, false, "A1:C5"},
      {"B3:D3", false, false, "B3:D3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.range);
    const auto data = table_over(c.range, c.header, c.totals).data_range();
    if (!c.data) {
      EXPECT_FALSE(data.has_value());
    } else {
      EXPECT_EQ(data, RangeRef::parse_a1(*c.data));
    }
  }
}

TEST(IconSet, CountsAndDefaultThresholds) {
  struct Case {
    std::string_view set;
    std::uint32_t count;
  };
  const Case kCases[] = {{"3Arrows", 3}, {"4Rating", 4}, {"5Quarters", 5}, {"9Things", 5},
                         {"1Flag", 3},   {"Arrows", 3},  {"", 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(CfRule::IconSet::icon_count(c.set), c.count);
    EXPECT_EQ(CfRule::IconSet::default_thresholds(c.set).size(), c.count);
  }
  auto percents = [](std::string_view set) {
    std::vector<double> out;
    for (const CfValue& v : CfRule::IconSet::default_thresholds(set)) {
      out.push_back(std::get<CfValue::Percent>(v.kind).value);
    }
    return out;
  };
  EXPECT_EQ(percents("3TrafficLights1"), (std::vector<double>{0, 33, 67}));
  EXPECT_EQ(percents("4Arrows"), (std::vector<double>{0, 25, 50, 75}));
  EXPECT_EQ(percents("5Arrows"), (std::vector<double>{0, 20, 40, 60, 80}));
}

TEST(Records, PivotTableDefaults) {
  const PivotTable pivot;
  EXPECT_EQ(pivot.name, "PivotTable1");
  EXPECT_EQ(pivot.style, "PivotStyleLight16");
  EXPECT_EQ(pivot.layout, PivotLayout::Compact);
  EXPECT_TRUE(pivot.grand_totals_rows && pivot.grand_totals_cols && pivot.subtotals &&
              pivot.subtotals_top && pivot.show_headers);
  EXPECT_FALSE(pivot.values_on_rows);
  EXPECT_FALSE(pivot.last_range.has_value());
  EXPECT_FALSE(pivot.values_position.has_value());
  EXPECT_TRUE(pivot.rows.empty() && pivot.columns.empty() && pivot.values.empty() &&
              pivot.filters.empty() && pivot.calculated_fields.empty());
  const PivotField field;
  EXPECT_EQ(field.sort, PivotSort::Asc);
  EXPECT_EQ(field.date_group, DateGroup::None);
  const PivotValue value;
  EXPECT_EQ(value.func, PivotFunc::Sum);
  EXPECT_EQ(value.show_as, ShowAs::Normal);
}

TEST(Records, NewSheetHasTheDefaults) {
  const Sheet sheet("Data");
  EXPECT_EQ(sheet.name, "Data");
  EXPECT_EQ(sheet.print, PrintSettings{});
  EXPECT_EQ(sheet.print.paper, "Letter");
  EXPECT_EQ(sheet.print.margins, (Margins{0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f}));
  EXPECT_EQ(sheet.print.scale, 100);
  EXPECT_TRUE(sheet.print.hf_scale_with_doc);
  EXPECT_TRUE(sheet.print.hf_align_with_margins);
  EXPECT_TRUE(sheet.print.header.empty() && sheet.print.first_footer.empty() &&
              sheet.print.even_header.empty());
  EXPECT_EQ(sheet.default_col_width, 64.0f);
  EXPECT_EQ(sheet.default_row_height, 20.0f);
  EXPECT_EQ(sheet.zoom, 100);
  EXPECT_EQ(sheet.visibility, Visibility::Visible);
  EXPECT_TRUE(sheet.show_gridlines && sheet.show_headings && sheet.show_zeros);
  EXPECT_FALSE(sheet.show_formulas || sheet.right_to_left);
  EXPECT_EQ(sheet.view, ViewMode::Normal);
  EXPECT_EQ(sheet.view_active, core::CellRef{});
  EXPECT_FALSE(sheet.protection.has_value() || sheet.autofilter.has_value() ||
               sheet.freeze.has_value() || sheet.tab_color.has_value());
  EXPECT_TRUE(sheet.cells.empty());
}

TEST(Records, SheetProtectionStartsWithSelectionAllowed) {
  const SheetProtection protection;
  EXPECT_TRUE(protection.select_locked);
  EXPECT_TRUE(protection.select_unlocked);
  EXPECT_FALSE(protection.format_cells || protection.insert_rows || protection.sort);
  EXPECT_FALSE(protection.has_password());
  SheetProtection with_verifier;
  with_verifier.password_hash = 42;
  EXPECT_TRUE(with_verifier.has_password());
}

}  // namespace
}  // namespace tabulon::model
