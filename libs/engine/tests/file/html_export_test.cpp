// HTML page and clipboard table: markup, styles, merges across hidden rows, limits.
#include <gtest/gtest.h>

#include "helpers/html_export.hpp"
#include "tabulon/model/style_table.hpp"

namespace tabulon::engine {
namespace {

// One-sheet workbook shared by the page and clipboard tests, which compare whole output strings,
// so any change here changes their expected markup.
model::Workbook fixture() {
  model::Workbook workbook;
  // Starts from a copy of style 0, so fields not set below keep that style's values; cells then
  // refer to the result by the id that intern returns.
  model::Style bold = workbook.styles.get(0);
  bold.font.bold = true;
  bold.font.color = model::Color::rgb(0x1F2E3D);
  bold.fill.pattern = model::PatternType::Solid;
  bold.fill.fg = model::Color::rgb(0xFFEE00);
  bold.align.h = model::HAlign::Center;
  const std::uint32_t style = workbook.styles.intern(bold);
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.name = "A<B";
  // The quotes, ampersand and CRLF exercise escaping and line breaks: the page keeps the CRLF as
  // it is, the clipboard table turns the pair into a single <br>.
  sheet.put_value(0, 0, core::Value::text_from_str("x & \"y\"\r\nz"));
  sheet.set_style_at(0, 0, style);
  sheet.put_value(0, 1, core::Value::number(2));
  sheet.put_value(2, 1, core::Value::number(3));
  sheet.merges.push_back({{0, 0}, {2, 0}});  // A1:A3, its middle row hidden
  // Row indexes count from zero, so this is row 2; of the three merged rows two stay visible,
  // which gives rowspan 2 on the page.
  sheet.rows[1].hidden = true;
  return workbook;
}

TEST(HtmlExport, PageWithStylesMergesAndHiddenRows) {
  const auto page = html::export_document(fixture(), 0);
  ASSERT_TRUE(page);
  EXPECT_EQ(*page,
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>A&lt;B</title><style>table{border-collapse:"
            "collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt}td{border:1px solid #d4d4d4;"
            "padding:2px 4px;white-space:nowrap}</style></head><body><table>"
            "<tr><td style=\"font-weight:bold;color:#1F2E3D;background:#FFEE00;text-align:center;\" rowspan=\"2\" "
            "colspan=\"1\">x &amp; &quot;y&quot;\r\nz</td><td style=\"text-align:right;\">2</td></tr>"
            "<tr><td style=\"text-align:right;\">3</td></tr></table></body></html>");
  // A sheet index that does not exist yields a successful but empty page, whereas html_range_table
  // returns no value for one.
  EXPECT_EQ(*html::export_document(fixture(), 5), "");
}

// The limit counts rows up to the last used one, not filled cells: index 100,000 makes 100,001
// rows and passes, index 100,001 makes 100,002 and fails.
TEST(HtmlExport, TooTallSheetsFail) {
  model::Workbook workbook;
  workbook.sheet_mut(0)->put_value(0, 0, core::Value::number(1));
  workbook.sheet_mut(0)->put_value(100'000, 0, core::Value::number(1));
  EXPECT_TRUE(html::export_document(workbook, 0));
  workbook.sheet_mut(0)->put_value(100'001, 0, core::Value::number(1));
  EXPECT_EQ(html::export_document(workbook, 0).error().text(),
            "the sheet is too tall for a web page (100002 rows, at most 100001). Save as .xlsx or CSV instead.");
}

TEST(HtmlRangeTable, LineBreaksMergeCutAndLimits) {
  const model::Workbook workbook = fixture();
  // A1:B2 cuts the merge at row 2, which is hidden: one visible row in the span.
  const auto table = html_range_table(workbook, 0, {{0, 0}, {1, 1}}, 10);
  ASSERT_TRUE(table);
  EXPECT_EQ(*table,
            "<table style=\"border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt\">"
            "<tr><td style=\"border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;font-weight:bold;"
            "color:#1F2E3D;background:#FFEE00;text-align:center;\" rowspan=\"1\" colspan=\"1\">x &amp; &quot;y&quot;"
            "<br>z</td><td style=\"border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;text-align:right;\">"
            "2</td></tr></table>");
  // 100 rows by 101 columns make 10,100 cells, although almost all of them are empty.
  EXPECT_FALSE(html_range_table(workbook, 0, {{0, 0}, {99, 100}}, 10));           // over 10,000 cells
  EXPECT_FALSE(html_range_table(workbook, 0, {{0, 0}, {1, 1}}, kClipboardHtmlBudget + 1));
  EXPECT_FALSE(html_range_table(workbook, 1, {{0, 0}, {1, 1}}, 10));
  // Output over the budget gives nothing rather than a partial table.
  model::Workbook big;
  // Each < is escaped to the four characters of &lt;, so five cells of 1,000,000 grow to
  // 20,000,000 characters of output.
  for (std::uint32_t r = 0; r < 5; ++r)
    big.sheet_mut(0)->put_value(r, 0, core::Value::text_from_str(std::string(1'000'000, '<')));
  EXPECT_FALSE(html_range_table(big, 0, {{0, 0}, {4, 0}}, 10));
}

}  // namespace
}  // namespace tabulon::engine
