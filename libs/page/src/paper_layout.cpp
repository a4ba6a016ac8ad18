/*
 * Lays the printed pages of one sheet out as a grid with gaps between them, then maps between
 * points in that grid and rows, columns, header and footer sections and page numbers. The build
 * step paginates the sheet, turns its sizes into unscaled sheet pixels and fills the fields that
 * the queries read. Rows and columns share one set of formulas, held in a small axis view that is
 * made afresh for each query. Hit tests first pick the nearest page on each axis, then check
 * whether the point really lies on it.
 */
#include "tabulon/page/paper_layout.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::page {
namespace {

// The view lays out as many bands as the sheet has lines; printing stops at kPageLimit.
constexpr std::size_t kBandLimit = 1'048'576;
// Points in one sheet pixel, so the 792 points of a Letter page's height are 1056 pixels at scale
// 1.
constexpr double kPixelPoints = 0.75;
constexpr double kGapPixels = 14;

// One axis of the layout: rows with the page height and top margin, or columns with the
// page width and left margin.
struct PaperAxis {
  // Both references point into the PaperLayout the axis was made from, so an axis must not outlive
  // it.
  const std::vector<Band>& pages;
  const model::LineOffsets& lines;
  double page = 0;
  double lead = 0;   ///< the margin before the cells
  double trail = 0;  ///< the margin after them
  double gap = 0;

  [[nodiscard]] double pitch() const noexcept { return page + gap; }
  // A gap comes before the first page too. With a gap of 14 and pages of 1056, pages start at 14,
  // 1084 and 2154.
  [[nodiscard]] double page_start(std::size_t index) const noexcept {
    return gap + static_cast<double>(index) * pitch();
  }

  // The page a position belongs to: the first half of a gap to the page before it, the
  // second half to the page after.
  [[nodiscard]] std::size_t page_at(double pos) const noexcept {
    if (pages.empty()) return 0;
    // With the same sizes the first gap runs from 1070 to 1084. Position 1076 gives 1069 / 1070,
    // page 0, and 1077 gives 1070 / 1070, page 1.
    const double index = std::floor((pos - gap / 2) / pitch());
    // Written as a negation so that NaN also ends up on page 0 and never reaches the cast.
    if (!(index > 0)) return 0;
    return static_cast<std::size_t>(std::min(index, static_cast<double>(pages.size() - 1)));
  }

  [[nodiscard]] double line_start(std::uint32_t line) const noexcept {
    if (pages.empty()) return gap + lead + lines.offset_of(line);
    // The bands ascend, so the first one whose last line is not before this line is the one that
    // holds it. A line past the last band is measured on from the last page.
    const auto after = std::ranges::lower_bound(pages, line, {}, &Band::second);
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(after - pages.begin()), pages.size() - 1);
    return page_start(index) + lead + (lines.offset_of(line) - lines.offset_of(pages[index].first));
  }

  [[nodiscard]] std::uint32_t line_at(double pos) const noexcept {
    if (pages.empty()) return 0;
    const std::size_t index = page_at(pos);
    const Band band = pages[index];
    const double local = pos - page_start(index) - lead;
    // The leading margin and the half gap before it count as the page's first line. Past the last
    // line, the clamp below keeps the answer on the same page.
    if (!(local > 0)) return band.first;
    return std::clamp(lines.index_at(local + lines.offset_of(band.first)), band.first, band.second);
  }

  // Whether a position on the page lies over its cells: past the leading margin, before
  // both the end of the page's last line and the printable edge.
  [[nodiscard]] bool over_cells(std::size_t index, double pos) const noexcept {
    const double start = page_start(index);
    if (pos < start + lead || pos >= start + page) return false;
    const Band band = pages[index];
    // The offset of the line after the last one is where the last line ends.
    const double cells_end = start + lead + lines.offset_of(band.second + 1) - lines.offset_of(band.first);
    // A line larger than the page is cut at the margin, so the smaller of the two ends counts. The
    // floor of 1 leaves a printable strip when the margins use up the page.
    const double printable_end = start + lead + std::max(page - lead - trail, 1.0);
    return pos < std::min(cells_end, printable_end);
  }

  [[nodiscard]] bool on_page(std::size_t index, double pos) const noexcept {
    const double start = page_start(index);
    return pos >= start && pos < start + page;
  }
};

// The first and last index of the pages that meet lines first..last; the first page when
// none does.
std::pair<std::uint64_t, std::uint64_t> content_pages(const std::vector<Band>& pages, std::uint32_t first,
                                                      std::uint32_t last) {
  const auto begin = std::ranges::find_if(pages, [&](const Band& band) { return band.second >= first; });
  const std::uint64_t from = begin == pages.end() ? 0 : static_cast<std::uint64_t>(begin - pages.begin());
  std::uint64_t to = from;
  // The test compares before it decrements, so the body sees the last index down to `from`, and an
  // empty list is skipped without wrapping below zero.
  for (std::size_t index = pages.size(); index-- > from;) {
    if (pages[index].first <= last) {
      to = index;
      break;
    }
  }
  return {from, std::max(from, to)};
}

}  // namespace

// Returns nothing when the index is out of range or the sheet gives no print layout.
std::optional<PaperLayout> PaperLayout::build(const model::Workbook& book, std::size_t sheet_index,
                                              std::uint32_t min_row, std::uint32_t min_col) {
  if (sheet_index >= book.sheets.size()) return std::nullopt;
  const std::optional<PrintLayout> printed = print_layout_sheet(book, sheet_index, PrintOptions{}, std::nullopt);
  if (!printed) return std::nullopt;
  const model::Sheet& sheet = *book.sheets[sheet_index];

  // Pages start at A1 and reach the corner asked for; the print range's pages are the
  // printed pages themselves.
  PaperLayout out;
  std::tie(out.row_pages, out.col_pages) = print_bands(sheet, *printed, kBandLimit, core::CellRef{min_row, min_col});

  const core::RangeRef& content = printed->range;
  std::tie(out.first_row_page, out.last_row_page) = content_pages(out.row_pages, content.start.row, content.end.row);
  std::tie(out.first_col_page, out.last_col_page) = content_pages(out.col_pages, content.start.col, content.end.col);
  // Complete means that the bands already reach the sheet's last row, so asking for a further
  // corner would add no row pages.
  out.rows_complete = !out.row_pages.empty() && out.row_pages.back().second >= core::kLastRow;
  out.cols_complete = !out.col_pages.empty() && out.col_pages.back().second >= core::kLastCol;
  out.row_lines = model::line_offsets_index(sheet.rows, sheet.default_row_height, core::kMaxRows);
  out.col_lines = model::line_offsets_index(sheet.cols, sheet.default_col_width, core::kMaxCols);

  const double scale = std::clamp(static_cast<double>(printed->scale), 0.1, 4.0);
  // Cells keep their unscaled offsets and the paper is resized around them: at scale 0.5 a height
  // of 792 points becomes 792 / 0.75 / 0.5 = 2112 pixels. The clamp above keeps the divisor away
  // from zero.
  const auto pixels = [&](double points) { return points / kPixelPoints / scale; };
  out.page_width = pixels(printed->page_width);
  out.page_height = pixels(printed->page_height);
  out.margin_left = pixels(printed->margins[0]);
  out.margin_right = pixels(printed->margins[1]);
  out.margin_top = pixels(printed->margins[2]);
  out.margin_bottom = pixels(printed->margins[3]);
  out.margin_header = pixels(printed->header);
  out.margin_footer = pixels(printed->footer);
  // Divided by the scale like the paper, so the gap is 14 pixels again once the layout is drawn at
  // that scale.
  out.gap = kGapPixels / scale;
  out.paper_width_points = printed->page_width;
  out.paper_height_points = printed->page_height;
  out.scale = printed->scale;
  return out;
}

namespace {

PaperAxis rows_of(const PaperLayout& p) {
  // The fields are filled by position: page size, leading margin, trailing margin, gap. The two
  // margins are both doubles, so swapping them would still compile.
  return {p.row_pages, p.row_lines, p.page_height, p.margin_top, p.margin_bottom, p.gap};
}
PaperAxis cols_of(const PaperLayout& p) {
  return {p.col_pages, p.col_lines, p.page_width, p.margin_left, p.margin_right, p.gap};
}

}  // namespace

double PaperLayout::col_x(std::uint32_t col) const noexcept { return cols_of(*this).line_start(col); }
double PaperLayout::row_y(std::uint32_t row) const noexcept { return rows_of(*this).line_start(row); }
std::uint32_t PaperLayout::col_at_x(double x) const noexcept { return cols_of(*this).line_at(x); }
std::uint32_t PaperLayout::row_at_y(double y) const noexcept { return rows_of(*this).line_at(y); }

bool PaperLayout::cell_at_point(double x, double y) const noexcept {
  // page_at answers 0 for an empty list, and over_cells would then index a page that is not there.
  if (row_pages.empty() || col_pages.empty()) return false;
  const PaperAxis rows = rows_of(*this), cols = cols_of(*this);
  return cols.over_cells(cols.page_at(x), x) && rows.over_cells(rows.page_at(y), y);
}

std::optional<BandHit> PaperLayout::band_at(double x, double y) const noexcept {
  if (row_pages.empty() || col_pages.empty()) return std::nullopt;
  const PaperAxis rows = rows_of(*this), cols = cols_of(*this);
  const std::size_t r = rows.page_at(y), c = cols.page_at(x);
  // page_at also assigns the gaps to a page, so a point between two sheets of paper has to be
  // turned away here.
  if (!rows.on_page(r, y) || !cols.on_page(c, x)) return std::nullopt;
  const double top = rows.page_start(r);
  // Where the two margins overlap on a short page, the header wins, because the result reports a
  // footer only when `header` is false.
  const bool header = y < top + margin_top;
  const bool footer = y >= top + page_height - margin_bottom;
  if (!header && !footer) return std::nullopt;
  // At least 3 pixels, so that each third is at least one pixel wide and the division below stays
  // finite.
  const double width = std::max(page_width - margin_left - margin_right, 3.0);
  const double third = std::floor((x - cols.page_start(c) - margin_left) / (width / 3));
  // The clamp gives the left margin to section 0 and the right margin to section 2.
  const auto section = static_cast<std::uint8_t>(std::clamp(third, 0.0, 2.0));
  return BandHit{r, c, section, !header};
}

bool PaperLayout::is_content_page(std::size_t page_row, std::size_t page_col) const noexcept {
  return page_row >= first_row_page && page_row <= last_row_page && page_col >= first_col_page &&
         page_col <= last_col_page;
}

std::optional<PageNumber> PaperLayout::page_number(std::size_t page_row, std::size_t page_col) const noexcept {
  if (!is_content_page(page_row, page_col)) return std::nullopt;
  const std::uint64_t rows = last_row_page - first_row_page + 1;
  const std::uint64_t cols = last_col_page - first_col_page + 1;
  // Numbers run down a column of pages before moving to the next. With 3 page rows and 2 page
  // columns, the second page of the second column is 1 + 1 * 3 + 1 = 5 of 6.
  return PageNumber{(page_row - first_row_page) + (page_col - first_col_page) * rows + 1, rows * cols};
}

// Corners outside the paper land on the nearest page. They are not sorted, so the span runs
// forwards only if x0 <= x1 and y0 <= y1.
PageSpan PaperLayout::pages_in_rect(double x0, double y0, double x1, double y1) const noexcept {
  const PaperAxis rows = rows_of(*this), cols = cols_of(*this);
  const auto rows_at = [&](double y) { return row_pages.empty() ? 0 : rows.page_at(y); };
  const auto cols_at = [&](double x) { return col_pages.empty() ? 0 : cols.page_at(x); };
  return {rows_at(y0), rows_at(y1), cols_at(x0), cols_at(x1)};
}

}  // namespace tabulon::page
