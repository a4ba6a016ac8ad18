/*
 * Checks how a workbook is cut into printed pages: paper and margins, print options, the printed
 * range, row bands and the page limit of a whole job. Most tests build a small workbook, write a
 * few values to set the used area, and compare the layout of the active sheet or of the job. Row
 * arithmetic rests on rows of 20 pixels and on a helper that makes a page exactly 1,000 pixels
 * tall, so a page holds 50 rows. Rows, columns and sheet indexes count from 0, while the range
 * texts count from 1.
 */
#include "tabulon/page/pagination.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::page {
namespace {

using core::RangeRef;

model::Sheet& sheet_of(model::Workbook& book, std::size_t index = 0) { return model::sheet_make_mut(book.sheets[index]); }

// Dereferences the parse result unchecked, so the text must be a valid range.
RangeRef range(std::string_view a1) { return *RangeRef::parse_a1(a1); }

// Top and bottom margins that leave exactly 1,000 sheet pixels of printable height on Letter.
void thousand_pixels_tall(model::Sheet& sheet) {
  // Sheet margins are in inches, so each is 21 points. That leaves 792 - 42 = 750 points, which is
  // 1,000 pixels of 0.75 points.
  sheet.print.margins[2] = sheet.print.margins[3] = 21.0f / 72.0f;
}

PrintLayout layout_of(const model::Workbook& book, PrintOptions options = {}) {
  // Dereferenced unchecked, so this only suits sheets that yield a layout. The range is passed on
  // its own as well as inside the options.
  return *print_layout_sheet(book, book.active_sheet, options, options.range);
}

TEST(Pagination, OneValueIsOneLetterPage) {
  model::Workbook book;
  sheet_of(book).put_value(0, 0, core::Value::number(1));
  const PrintJob job = paginate_workbook(book, {});
  ASSERT_EQ(job.layouts.size(), 1u);
  const PrintLayout& page = job.layouts[0];
  EXPECT_EQ(page.range, range("A1"));
  EXPECT_EQ(page.pages.size(), 1u);
  EXPECT_FLOAT_EQ(page.page_width, 612);
  EXPECT_FLOAT_EQ(page.page_height, 792);
  for (const auto& [got, want] : {std::pair{page.margins[0], 50.4f}, {page.margins[1], 50.4f},
                                  {page.margins[2], 54.0f}, {page.margins[3], 54.0f}}) {
    EXPECT_NEAR(got, want, 1e-3);
  }
}

TEST(Pagination, PaperSizeAndOrientation) {
  struct Case {
    std::string paper;
    model::Orientation orientation;
    float width, height;
  };
  // Landscape swaps the two sides, an unknown name falls back to Letter, and `a-4` shows that case
  // and punctuation don't matter.
  for (const Case& c : {Case{"A4", model::Orientation::Landscape, 841.89f, 595.28f},
                        Case{"Foolscap", model::Orientation::Portrait, 612, 792},
                        Case{"US Letter", model::Orientation::Portrait, 612, 792},
                        Case{"11 x 17", model::Orientation::Portrait, 792, 1224},
                        Case{"a-4", model::Orientation::Portrait, 595.28f, 841.89f}}) {
    model::Workbook book;
    sheet_of(book).print.paper = c.paper;
    sheet_of(book).print.orientation = c.orientation;
    const PrintLayout page = layout_of(book);
    EXPECT_FLOAT_EQ(page.page_width, c.width) << c.paper;
    EXPECT_FLOAT_EQ(page.page_height, c.height) << c.paper;
  }
}

TEST(Pagination, WideMarginsAreScaledToLeaveAnInch) {
  model::Workbook book;
  sheet_of(book).print.margins[0] = sheet_of(book).print.margins[1] = 5;
  const PrintLayout page = layout_of(book);
  // Margins of 5 inches are 360 points each, more than the page's 612 together. They shrink in
  // proportion to share 612 - 72 = 540 points, so each becomes 270.
  EXPECT_NEAR(page.margins[0], 270, 1e-3);
  EXPECT_NEAR(page.margins[1], 270, 1e-3);
}

TEST(PrintOptions, SheetsAndRange) {
  const auto prefixed = parse_print_options(std::nullopt, "Sheet2!B2:D4", std::nullopt);
  ASSERT_TRUE(prefixed);
  // The sheet name before the exclamation mark is accepted and dropped, so only the cells remain.
  EXPECT_EQ(prefixed->range, range("B2:D4"));
  EXPECT_FALSE(prefixed->all_sheets);
  EXPECT_EQ(parse_print_options(std::nullopt, "'My sheet'!C3", std::nullopt)->range, range("C3"));
  // A blank text means no range, whereas one that can't be read as a single range is an error.
  EXPECT_FALSE(parse_print_options(std::nullopt, "  ", std::nullopt)->range);
  EXPECT_EQ(parse_print_options(std::nullopt, "A1:B2,C3", std::nullopt).error(), "not a range: `A1:B2,C3`");
  EXPECT_TRUE(parse_print_options("workbook", std::nullopt, std::nullopt)->all_sheets);
  EXPECT_TRUE(parse_print_options("all", std::nullopt, std::nullopt)->all_sheets);
  // The words are matched in exact case.
  EXPECT_EQ(parse_print_options("All", std::nullopt, std::nullopt).error(), "`sheets` must be active or all, not `All`");
}

TEST(Pagination, RangeOptionPrintsThatRangeOfTheActiveSheet) {
  model::Workbook book;
  sheet_of(book).put_value(30, 30, core::Value::number(1));
  const auto options = parse_print_options(std::nullopt, "Sheet2!B2:D4", std::nullopt);
  // The workbook has no Sheet2, yet the range prints from the active sheet. It also stays whole
  // although the only value lies outside it.
  EXPECT_EQ(paginate_workbook(book, *options).layouts.at(0).range, range("B2:D4"));
}

TEST(Pagination, WholeLineAreasAreCutToTheUsedLines) {
  struct Case {
    std::string_view area, printed;
  };
  // "H:J" lies right of the data: cut too, or it would print down to the sheet's last row.
  for (const Case& c : {Case{"A:C", "A1:C40"}, Case{"H:J", "H1:J40"}, Case{"2:5", "A2:F5"}, Case{"B2:C3", "B2:C3"}}) {
    model::Workbook book;
    sheet_of(book).put_value(39, 5, core::Value::number(1));
    sheet_of(book).put_value(0, 0, core::Value::number(1));
    sheet_of(book).print.print_area = range(c.area);
    const PrintLayout page = layout_of(book);
    EXPECT_EQ(page.range, range(c.printed)) << c.area;
    EXPECT_EQ(page.pages.size(), 1u) << c.area;
  }
  model::Workbook empty;
  sheet_of(empty).print.print_area = range("H:J");
  // With no used lines to cut to, one row remains, so the range is never empty.
  EXPECT_EQ(layout_of(empty).range, range("H1:J1"));
}

// A merged area that starts inside the printed cells prints whole; one outside adds nothing.
TEST(Pagination, ExtentTakesMergesStartingInsideIt) {
  struct Case {
    std::string_view merge, extent;
  };
  // The values fill A1:A5. A merge from A5 starts on the last row and pulls the extent down to B7,
  // while one at F10 starts outside and is ignored.
  for (const Case& c : {Case{"A1:D1", "A1:D5"}, Case{"A5:B7", "A1:B7"}, Case{"F10:G11", "A1:A5"},
                        Case{"A1:A2", "A1:A5"}}) {
    SCOPED_TRACE(c.merge);
    model::Workbook book;
    for (std::uint32_t row = 0; row < 5; ++row) sheet_of(book).put_value(row, 0, core::Value::number(row));
    sheet_of(book).merges.push_back(range(c.merge));
    EXPECT_EQ(print_extent(*book.sheets[0]), range(c.extent));
  }
}

TEST(Pagination, RowBandsBreaksAndTitles) {
  model::Workbook book;
  model::Sheet& sheet = sheet_of(book);
  thousand_pixels_tall(sheet);
  sheet.put_value(0, 0, core::Value::number(1));
  sheet.put_value(199, 0, core::Value::number(1));  // 200 rows of 20 pixels
  const auto first_rows = [](const PrintLayout& layout) {
    std::vector<std::uint32_t> starts;
    for (const Band& band : layout.row_bands) starts.push_back(band.first);
    return starts;
  };
  // 200 rows of 20 pixels are 4,000 pixels, four pages of 50 rows.
  EXPECT_EQ(first_rows(layout_of(book)), (std::vector<std::uint32_t>{0, 50, 100, 150}));

  sheet.print.row_breaks = {0, 9};  // a break on the first row changes nothing
  // A break is the index of the row that starts a new page, so the second page starts at 9 and
  // full pages of 50 rows follow from there.
  EXPECT_EQ(first_rows(layout_of(book)), (std::vector<std::uint32_t>{0, 9, 59, 109, 159}));
  EXPECT_EQ(first_rows(layout_of(book, {.fit_to_page = false})), (std::vector<std::uint32_t>{0, 9, 59, 109, 159}));
  const PrintLayout fitted = layout_of(book, {.fit_to_page = true});
  EXPECT_FALSE(fitted.honour_breaks);
  // Fitting ignores the break, and 4,000 pixels fit on one page at a scale of 0.25.
  EXPECT_EQ(fitted.row_bands.size(), 1u);

  sheet.print.row_breaks.clear();
  sheet.print.title_rows = std::pair{0u, 1u};  // rows 1:2 take 40 pixels from page 2 on
  // The first page still takes 50 rows. Later ones lose 40 pixels to the repeated titles and hold
  // 960 / 20 = 48, hence 98, 146 and 194.
  EXPECT_EQ(first_rows(layout_of(book)), (std::vector<std::uint32_t>{0, 50, 98, 146, 194}));
}

TEST(Pagination, FitToOnePage) {
  model::Workbook book;
  sheet_of(book).put_value(9, 3, core::Value::number(1));
  sheet_of(book).print.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 1};
  const PrintLayout small = layout_of(book);
  // Fitting only shrinks: ten rows would leave room to enlarge, but the scale stays at 1.
  EXPECT_FLOAT_EQ(small.scale, 1.0f);
  EXPECT_EQ(small.pages.size(), 1u);

  sheet_of(book).put_value(299'999, 3, core::Value::number(1));
  const PrintLayout huge = layout_of(book);
  // The scale stops at 0.1, so 300,000 rows run over several pages despite the request for one.
  EXPECT_FLOAT_EQ(huge.scale, 0.1f);
  EXPECT_GT(huge.pages.size(), 1u);
}

TEST(Pagination, JobLimitReportsTheSheetsLeftOut) {
  model::Workbook book;
  book.sheets.emplace_back(model::Sheet("Sheet2"));
  book.sheets.emplace_back(model::Sheet("Sheet3"));
  for (std::size_t i = 0; i < 3; ++i) {
    thousand_pixels_tall(sheet_of(book, i));
    sheet_of(book, i).put_value(0, 0, core::Value::number(1));
    sheet_of(book, i).put_value(49'999, 0, core::Value::number(1));  // 1,000 pages of 50 rows
  }
  const PrintJob job = paginate_workbook(book, {.all_sheets = true});
  // The first two sheets use up the 2,000 pages exactly. The third is left out whole, which is
  // reported apart from a sheet cut partway through.
  EXPECT_EQ(job.page_count(), 2000u);
  ASSERT_EQ(job.layouts.size(), 2u);
  EXPECT_EQ(job.left_out, (std::vector<std::size_t>{2}));
  EXPECT_FALSE(job.cut_short);
}

// A sheet cut at the page or band limit is named, whether it prints alone or first.
TEST(Pagination, CutAtTheLimitIsNamed) {
  struct Case {
    std::string_view name;
    std::uint32_t last_row;
    bool all_sheets;
    // Holds the index of the cut sheet. Index 0 is a real answer, so compare it with nullopt and
    // don't treat it as a number that may be zero.
    std::optional<std::size_t> cut_short;
  };
  // At 50 rows a page, 100,000 rows are exactly 2,000 pages and nothing is cut, while 111,150 rows
  // are 2,223 and lose the last 223.
  const Case kCases[] = {
      {"2,000 pages exactly", 99'999, false, std::nullopt},
      {"2,223 pages, active sheet", 111'149, false, 0},
      {"2,223 pages, first of all sheets", 111'149, true, 0},
      {"every row, past the band limit", core::kLastRow, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    model::Workbook book;
    book.sheets.emplace_back(model::Sheet("Sheet2"));
    for (std::size_t i = 0; i < 2; ++i) {
      thousand_pixels_tall(sheet_of(book, i));
      sheet_of(book, i).put_value(0, 0, core::Value::number(1));
    }
    sheet_of(book, 0).put_value(c.last_row, 0, core::Value::number(1));
    const PrintJob job = paginate_workbook(book, {.all_sheets = c.all_sheets});
    EXPECT_EQ(job.page_count(), 2000u);
    EXPECT_EQ(job.cut_short, c.cut_short);
    if (c.all_sheets) {
      // The first sheet takes every page of the job, so the second is left out even though it
      // holds a value.
      EXPECT_EQ(job.left_out, (std::vector<std::size_t>{1}));
    }
  }
}

TEST(Pagination, AllSheetsSkipsEmptyAndHiddenSheets) {
  model::Workbook book;
  book.sheets.emplace_back(model::Sheet("Sheet2"));
  book.sheets.emplace_back(model::Sheet("Sheet3"));
  book.active_sheet = 1;
  const PrintJob empty = paginate_workbook(book, {.all_sheets = true});
  ASSERT_EQ(empty.layouts.size(), 1u);
  // When no sheet has content, the active one still prints as a single blank page, so the job is
  // not empty.
  EXPECT_EQ(empty.layouts[0].sheet, 1u);
  EXPECT_EQ(empty.layouts[0].pages.size(), 1u);

  sheet_of(book, 0).put_value(0, 0, core::Value::number(1));
  sheet_of(book, 2).put_value(0, 0, core::Value::number(1));
  sheet_of(book, 2).visibility = model::Visibility::Hidden;
  const PrintJob job = paginate_workbook(book, {.all_sheets = true});
  // Only the first sheet is left: the active one is empty and now skipped, and the third has a
  // value but is hidden.
  ASSERT_EQ(job.layouts.size(), 1u);
  EXPECT_EQ(job.layouts[0].sheet, 0u);
}

}  // namespace
}  // namespace tabulon::page
