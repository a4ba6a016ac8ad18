// A sheet laid out as pages of paper, as the Page Layout view shows it: the pages printing
// would cut from A1 on, each inside its margins, a gap before and between them. Positions
// are sheet pixels (the unit of row heights and column widths); paper sizes and margins in
// points become 1 / 0.75 of them, divided by the print scale, so cells at their own size
// fill a page as far as they fill the printed one.
//
//   auto paper = PaperLayout::build(book, book.active_sheet, 200, 20);  // A1 to U201 at least
//   double y = paper->row_y(40);              // the top of row 41 on whichever page holds it
//   std::uint32_t col = paper->col_at_x(x);   // the column under a position
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tabulon/model/lines.hpp"
#include "tabulon/page/pagination.hpp"

namespace tabulon::page {

/// Pages in reach of a rectangle: page rows and page columns, inclusive.
struct PageSpan {
  std::size_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;
};

/// The header or footer band of a page under a point, and its section (0 left, 1 centre,
/// 2 right).
struct BandHit {
  std::size_t page_row = 0, page_col = 0;
  std::uint8_t section = 0;
  bool footer = false;
};

/// A printed page number: the page's number from 1 and the count of content pages.
struct PageNumber {
  std::uint64_t number = 0, count = 0;
};

/// The geometry of one sheet in the Page Layout view; a plain value, built once per state
/// of the sheet. Content pages: the pages that hold the sheet's print range.
struct PaperLayout {
  std::vector<Band> row_pages;  ///< the rows of each row of pages, top to bottom
  std::vector<Band> col_pages;  ///< the columns of each column of pages, left to right
  model::LineOffsets row_lines;
  model::LineOffsets col_lines;
  double page_width = 0, page_height = 0;
  double margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  double margin_header = 0, margin_footer = 0;
  double gap = 0;  ///< before the first page and between pages
  float paper_width_points = 0, paper_height_points = 0;  ///< orientation applied
  std::uint64_t first_row_page = 0, last_row_page = 0, first_col_page = 0, last_col_page = 0;
  float scale = 1;  ///< the print scale as laid out (1 is 100 %)
  bool rows_complete = false;  ///< the pages reach the sheet's last row
  bool cols_complete = false;  ///< the pages reach the sheet's last column

  /// The sheet cut as printing cuts it, with pages from A1 to at least (`min_row`,
  /// `min_col`); none when `sheet` is no sheet of the workbook.
  [[nodiscard]] static std::optional<PaperLayout> build(const model::Workbook& book, std::size_t sheet,
                                                        std::uint32_t min_row, std::uint32_t min_col);

  /// The left edge of the column on its page; a column past the last page continues the
  /// last page column.
  [[nodiscard]] double col_x(std::uint32_t col) const noexcept;
  [[nodiscard]] double row_y(std::uint32_t row) const noexcept;
  /// The column under a position: in a margin the page's nearest column, in a gap that of
  /// the nearer page.
  [[nodiscard]] std::uint32_t col_at_x(double x) const noexcept;
  [[nodiscard]] std::uint32_t row_at_y(double y) const noexcept;
  /// Whether the point lies over a page's cells (not its margins, gaps or the blank paper
  /// past its last column or row).
  [[nodiscard]] bool cell_at_point(double x, double y) const noexcept;
  [[nodiscard]] std::optional<BandHit> band_at(double x, double y) const noexcept;
  /// None for a page outside the content pages; pages count down, then across.
  [[nodiscard]] std::optional<PageNumber> page_number(std::size_t page_row, std::size_t page_col) const noexcept;
  [[nodiscard]] bool is_content_page(std::size_t page_row, std::size_t page_col) const noexcept;
  [[nodiscard]] PageSpan pages_in_rect(double x0, double y0, double x1, double y1) const noexcept;
};

}  // namespace tabulon::page
