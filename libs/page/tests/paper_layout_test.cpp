/*
 * Builds paper layouts from small in-memory workbooks and checks the pages, positions and hit
 * tests they report. A test first changes the print settings or rows it needs, through print_of or
 * sheet_make_mut, and then calls paper_of, so the layout is built from the changed workbook.
 * Expected positions are sums of gap, margin and page pitch, using constants that hold at 100 %
 * scale. Page bands are zero-based and include both ends, so the second page of ten columns is
 * {10, 19}.
 */
#include "tabulon/page/paper_layout.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::page {
namespace {

// Letter with the "Normal" margins: 681.6 x 912 printable sheet pixels at 100 %, so ten
// default columns (64) and forty-five default rows (20) to a page. The margins are kept as
// 32-bit floats, so positions past them are compared to a thousandth.
constexpr double kGap = 14, kLeft = 50.4 / 0.75, kTop = 54 / 0.75;

model::PrintSettings& print_of(model::Workbook& book) { return model::sheet_make_mut(book.sheets[0]).print; }

// Dereferences the result of build unchecked, so it is only for workbooks whose first sheet
// exists. min_row and min_col are the corner the pages must at least reach.
PaperLayout paper_of(const model::Workbook& book, std::uint32_t min_row = 0, std::uint32_t min_col = 0) {
  return *PaperLayout::build(book, 0, min_row, min_col);
}

TEST(PaperLayout, PaperInSheetPixelsAtTheScale) {
  struct Case {
    std::uint16_t percent;
    double width, height, gap;
  };
  // Paper grows as the scale shrinks: 816 / 0.5 = 1632, and the gap goes with it, 14 / 0.5 = 28.
  // The last two cases show the limits: 5 gives the size of 10 % (816 / 0.1 = 8160) and 500 that
  // of 400 % (816 / 4 = 204).
  constexpr Case kCases[] = {{100, 816, 1056, 14}, {50, 1632, 2112, 28}, {400, 204, 264, 3.5},
                             {5, 8160, 10560, 140}, {500, 204, 264, 3.5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.percent);
    model::Workbook book;
    print_of(book).scale = c.percent;
    const PaperLayout paper = paper_of(book);
    EXPECT_NEAR(paper.page_width, c.width, 1e-3);
    EXPECT_NEAR(paper.page_height, c.height, 1e-3);
    EXPECT_NEAR(paper.gap, c.gap, 1e-5);
    // The size in points is that of the real paper, so the scale must leave it alone.
    EXPECT_FLOAT_EQ(paper.paper_width_points, 612);
  }
  // A default workbook has no sheet at index 1, so there is no layout to give.
  EXPECT_FALSE(PaperLayout::build(model::Workbook{}, 1, 0, 0));
}

TEST(PaperLayout, LinesSitOnTheirPagesInsideTheMargins) {
  model::Workbook book;
  model::sheet_make_mut(book.sheets[0]).rows[3] = model::LineInfo{.hidden = true};
  const PaperLayout paper = paper_of(book, 100, 25);
  ASSERT_GE(paper.row_pages.size(), 3u);
  ASSERT_EQ(paper.col_pages.size(), 3u);
  EXPECT_EQ(paper.col_pages[1], (Band{10, 19}));
  const double row_pitch = paper.page_height + kGap, col_pitch = paper.page_width + kGap;
  // Read from the layout, not written as 45: the hidden row takes no height, so one more row fits
  // on the first page.
  const std::uint32_t second_page_row = paper.row_pages[1].first;
  EXPECT_NEAR(paper.row_y(0), kGap + kTop, 1e-3);
  EXPECT_NEAR(paper.row_y(4), kGap + kTop + 60, 1e-3);  // the hidden row takes no room
  EXPECT_NEAR(paper.row_y(second_page_row), kGap + row_pitch + kTop, 1e-3);
  // Column 12 is the third on the second page, so two columns of 64 come before it: 128.
  EXPECT_NEAR(paper.col_x(12), kGap + col_pitch + kLeft + 128, 1e-3);
  EXPECT_EQ(paper.row_at_y(paper.row_y(5) + 1), 5u);
  EXPECT_EQ(paper.col_at_x(paper.col_x(12) + 1), 12u);

  // In the gap after a page, its first half belongs to that page, the second to the next.
  const double gap_start = kGap + paper.page_width;
  EXPECT_EQ(paper.col_at_x(gap_start + 2), 9u);
  EXPECT_EQ(paper.col_at_x(gap_start + 12), 10u);
  // A point in the margin before the first column is held to that column, though cell_at_point
  // says no cell is there.
  EXPECT_EQ(paper.col_at_x(kGap + 1), 0u);  // in the left margin

  struct Point {
    const char* where;
    double x, y;
    bool over_cells;
  };
  const double cell_y = paper.row_y(1) + 5;
  // Ten columns fill 640 of the 681.6 printable pixels, so a point 5 past column 9 is still inside
  // the margins but over no cell.
  const Point kPoints[] = {
      {"a cell", paper.col_x(2) + 5, cell_y, true},
      {"the left margin", kGap + kLeft - 1, cell_y, false},
      {"the top margin", paper.col_x(2), kGap + kTop - 1, false},
      {"past the page's last column", paper.col_x(9) + 64 + 5, cell_y, false},
      {"the gap", gap_start + 5, cell_y, false},
  };
  for (const Point& p : kPoints) {
    SCOPED_TRACE(p.where);
    EXPECT_EQ(paper.cell_at_point(p.x, p.y), p.over_cells);
  }
}

TEST(PaperLayout, HeaderAndFooterBandsInThirds) {
  model::Workbook book;
  const PaperLayout paper = paper_of(book);
  // The bands are split over the width between the margins, about 227 pixels to each third.
  const double width = paper.page_width - 2 * kLeft;
  const double header_y = kGap + 10, footer_y = kGap + paper.page_height - 10;
  const auto hit = [&](double x, double y) { return paper.band_at(x, y); };
  EXPECT_EQ(hit(kGap + 1, header_y)->section, 0);  // a side margin falls to its outer third
  EXPECT_EQ(hit(kGap + kLeft + width / 2, header_y)->section, 1);
  EXPECT_EQ(hit(kGap + paper.page_width - 1, footer_y)->section, 2);
  EXPECT_FALSE(hit(kGap + kLeft + 1, header_y)->footer);
  EXPECT_TRUE(hit(kGap + kLeft + 1, footer_y)->footer);
  EXPECT_FALSE(hit(kGap + kLeft + 1, kGap + paper.page_height / 2));
  // Half a gap from the left edge lies before the paper starts, so no band is hit.
  EXPECT_FALSE(hit(kGap / 2, header_y));
}

TEST(PaperLayout, ContentPagesAreThePrintRangesCountedDownThenAcross) {
  model::Workbook book;
  // Zero-based, this is columns 10 to 29 and rows 49 to 139: two pages across and three down.
  print_of(book).print_area = core::RangeRef::parse_a1("K50:AD140");
  const PaperLayout paper = paper_of(book);
  // The range's pages are its printed pages, rows 49-93, 94-138 and 139 (filled on past the
  // range when the view reaches further); the rows before it are cut from row 0: 0-44, 45-48.
  EXPECT_EQ(paper.row_pages[0], (Band{0, 44}));
  EXPECT_EQ(paper.row_pages[1], (Band{45, 48}));
  EXPECT_EQ(paper.row_pages[2], (Band{49, 93}));
  EXPECT_EQ(paper.row_pages[4], (Band{139, 139}));
  EXPECT_EQ(paper_of(book, 300).row_pages[4], (Band{139, 183}));
  EXPECT_EQ(paper.first_row_page, 2u);
  EXPECT_EQ(paper.last_row_page, 4u);
  EXPECT_EQ(paper.first_col_page, 1u);
  EXPECT_EQ(paper.last_col_page, 2u);
  EXPECT_FALSE(paper.page_number(0, 1));
  EXPECT_FALSE(paper.is_content_page(2, 0));
  // Row page 3 is the second of the range's three and column page 2 the second of its two: 3 pages
  // in the first column of pages, then 2 more, make number 5 of 6.
  const auto number = paper.page_number(3, 2);
  ASSERT_TRUE(number);
  EXPECT_EQ(number->number, 5u);
  EXPECT_EQ(number->count, 6u);
  const PageSpan span = paper.pages_in_rect(0, 0, paper.col_x(25), paper.row_y(100));
  EXPECT_EQ(span.first_row, 0u);
  EXPECT_EQ(span.last_row, 3u);
  EXPECT_EQ(span.last_col, 2u);
}

TEST(PaperLayout, PagesFromA1AreNumberedDownEachColumnOfPages) {
  model::Workbook book;
  print_of(book).print_area = core::RangeRef::parse_a1("A1:AD60");  // two page rows, three page columns
  const PaperLayout paper = paper_of(book);
  EXPECT_EQ(paper.last_row_page, 1u);
  EXPECT_EQ(paper.last_col_page, 2u);
  // The first column of pages takes numbers 1 and 2, so the second row of the next column is 2 + 2
  // = 4.
  const auto number = paper.page_number(1, 1);
  ASSERT_TRUE(number);
  EXPECT_EQ(number->number, 4u);
  EXPECT_EQ(number->count, 6u);
  EXPECT_EQ(paper.page_number(0, 2)->number, 5u);
}

TEST(PaperLayout, AnEmptySheetGrowsToTheCornerAsked) {
  model::Workbook book;
  const PaperLayout near = paper_of(book, 200, 30);
  EXPECT_GE(near.row_pages.back().second, 200u);
  EXPECT_GE(near.col_pages.back().second, 30u);
  // However far the view makes the bands reach, an empty sheet still counts one page.
  EXPECT_EQ(near.page_number(0, 0)->count, 1u);
  EXPECT_FALSE(near.rows_complete);
  const PaperLayout all = paper_of(book, core::kLastRow, 0);
  EXPECT_TRUE(all.rows_complete);
  EXPECT_FALSE(all.cols_complete);
  // A round trip at the far end of the sheet, where the summed page offsets are largest.
  EXPECT_EQ(all.row_at_y(all.row_y(core::kLastRow) + 1), core::kLastRow);
}

}  // namespace
}  // namespace tabulon::page
