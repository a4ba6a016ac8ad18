/*
 * Turns one sheet's line sizes, zoom and scroll into screen positions, and screen positions back
 * into rows and columns. The build functions fix the scale first, then the header and gutter
 * sizes, then the cell area and frozen extents, because each step reads the ones before it. The
 * queries only read those results: with a paper layout set they ask it for positions, otherwise
 * they use the line offsets with frozen lines exempt from scrolling. The line offsets are shared
 * between frames through a small static cache.
 */
#include "grid/grid_geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "grid/collect_lists.hpp"

namespace tabulon::ui::grid {
namespace {

// In screen points, so the grab distance stays the same at every zoom.
constexpr float kResizeReach = 4.0f;

// The cap at 7 bounds the gutter, which gets one strip more than there are levels. An empty map
// gives 0, which means no gutter.
std::uint8_t highest_outline(const model::LineMap& map) {
  std::uint8_t level = 0;
  for (const auto& [line, info] : map) level = std::max(level, info.outline);
  return std::min<std::uint8_t>(level, 7);
}

// Zero counts as one digit; 1000 gives 4.
std::uint32_t decimal_digits(std::uint64_t n) {
  std::uint32_t digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
}

// The line under an offset; offsets at or before 0 give line 0.
std::uint32_t line_at(const model::LineOffsets& lines, double offset) {
  if (!(offset > 0)) return 0;
  return lines.index_at(offset);
}

// Needs the entries sorted by line. Only lines with their own size have an entry, so a miss means
// the default size.
double size_of(const model::LineOffsets& lines, std::uint32_t line) {
  const auto it = std::lower_bound(lines.entries.begin(), lines.entries.end(), line,
                                   [](const model::LineOffsets::Entry& e, std::uint32_t wanted) { return e.line < wanted; });
  if (it != lines.entries.end() && it->line == line) return it->size;
  return lines.default_size;
}

// Screen position of a line's leading edge along one axis.
float line_position(const model::LineOffsets& lines, std::uint32_t line, float origin, float scroll, float scale,
                    std::uint32_t frozen, float frozen_size) {
  const auto offset = static_cast<float>(lines.offset_of(line));
  // Frozen lines ignore the scroll; later lines start after the frozen pane and are measured from
  // the first unfrozen line.
  if (line < frozen) return origin + offset * scale;
  const auto first = static_cast<float>(lines.offset_of(frozen));
  return origin + frozen_size + (offset - first - scroll) * scale;
}

std::uint32_t line_under(const model::LineOffsets& lines, float pos, float origin, float scroll, float scale,
                         std::uint32_t frozen, float frozen_size) {
  // In 32-bit floats, as the positions were made: an edge maps back to its own line.
  const double h = (pos - origin) / scale;
  // The inverse of line_position. With scale 0.8, one frozen row of 20, scroll 40 and a position
  // 32 points past the origin, h is 40 and f is 20, so the offset is 40 - 20 + 40 + 20 = 80, which
  // is row 4 at the default height.
  const double f = frozen_size / scale;
  if (h < f) return line_at(lines, std::max(h, 0.0));
  const double o = h - f + scroll + lines.offset_of(frozen);
  return line_at(lines, o);
}

// The line under the pointer, or the one before it, whose far edge is within reach.
template <class FarEdge>
std::optional<std::pair<std::uint32_t, float>> far_edge_hit(float pos, std::uint32_t line, FarEdge far_edge) noexcept {
  // A pointer just past an edge is already in the next line, hence the second test. With 64-unit
  // columns at scale 0.8 from x = 0, x = 54 lies in column 1, whose edge at 102.4 is too far, but
  // column 0 ends at 51.2 and is returned. A hidden line just before the pointer's line is found
  // the same way, since its size is 0.
  const float edge = far_edge(line);
  if (std::fabs(pos - edge) <= kResizeReach) return std::pair{line, edge};
  const std::uint32_t before = line == 0 ? 0 : line - 1;
  const float edge_before = far_edge(before);
  if (std::fabs(pos - edge_before) <= kResizeReach) return std::pair{before, edge_before};
  return std::nullopt;
}

}  // namespace

float round_half_away(float v) noexcept { return std::round(v); }

float sheet_zoom_factor(std::uint16_t percent) noexcept {
  // The lower bound also covers 0 percent, so the scale made from this can be divided by.
  return std::clamp(static_cast<float>(percent) / 100.0f, 0.1f, 4.0f);
}

std::shared_ptr<const SheetLines> build_sheet_lines(const model::Sheet& sheet) {
  auto lines = std::make_shared<SheetLines>();
  lines->rows = model::line_offsets_index(sheet.rows, sheet.default_row_height, core::kMaxRows);
  lines->cols = model::line_offsets_index(sheet.cols, sheet.default_col_width, core::kMaxCols);
  lines->row_outline_level = highest_outline(sheet.rows);
  lines->col_outline_level = highest_outline(sheet.cols);
  lines->used = sheet.used_range();
  return lines;
}

std::shared_ptr<const SheetLines> cached_sheet_lines(const std::shared_ptr<const model::Sheet>& sheet) {
  // A handful of snapshots: the sheets of the windows' active documents. Interface thread only.
  struct Entry {
    // Weak, so the cache does not keep a closed document's sheet alive.
    std::weak_ptr<const model::Sheet> sheet;
    std::shared_ptr<const SheetLines> lines;
  };
  static std::array<Entry, 8> cache;
  static std::size_t next = 0;
  if (!sheet) return nullptr;
  for (const Entry& entry : cache) {
    // The weak handle still pointing at this very sheet means the same, living snapshot.
    if (const auto held = entry.sheet.lock(); held && held.get() == sheet.get()) return entry.lines;
  }
  Entry& slot = cache[next];
  // Slots are replaced in turn, and a hit does not renew its entry: the ninth snapshot takes the
  // first slot. Callers still holding the replaced lines keep them alive through their own
  // pointer.
  next = (next + 1) % cache.size();
  slot = Entry{sheet, build_sheet_lines(*sheet)};
  return slot.lines;
}

GridGeometry GridGeometry::build(const model::Sheet& sheet, RectF area, float scroll_x, float scroll_y,
                                 std::shared_ptr<const SheetLines> lines) {
  GridGeometry g;
  // Lines passed in must belong to this same sheet, as nothing here compares them.
  g.lines = lines ? std::move(lines) : build_sheet_lines(sheet);
  g.area = area;
  g.scroll_x = scroll_x;
  g.scroll_y = scroll_y;
  const float zoom = sheet_zoom_factor(sheet.zoom);
  // A default row of 20 units is 16 points high at 100 %.
  g.scale = zoom * 0.8f;
  // Headers and gutters never shrink below their size at 75 %.
  const float chrome = std::max(zoom, 0.75f);
  if (sheet.show_headings) {
    g.col_header_height = round_half_away(chrome * 21.0f);
    // The row header is made wide enough for the row number 200 units beyond the area's height. At
    // 100 %, 600 points high and unscrolled, that is 750 + 200 = 950, row number 48, two digits
    // and a width of 28; scrolled to 1150 it is row number 106 and a width of 35.
    const double bottom = static_cast<double>(scroll_y) + area.height() / g.scale + 200.0;
    const std::uint64_t n = static_cast<std::uint64_t>(line_at(g.lines->rows, bottom)) + 1;
    // At least two digits, so the width does not jump between rows 9 and 10.
    const auto digits = static_cast<float>(std::max<std::uint32_t>(2, decimal_digits(n)));
    g.row_header_width = round_half_away(chrome * (7.0f * digits + 14.0f));
  }
  const float level_strip = round_half_away(chrome * 15.0f);
  const std::uint8_t row_levels = g.lines->row_outline_level;
  const std::uint8_t col_levels = g.lines->col_outline_level;
  // Two levels at 100 % give three strips of 15 plus 3, or 48 points.
  if (row_levels > 0) g.row_gutter_width = static_cast<float>(row_levels + 1) * level_strip + 3.0f;
  if (col_levels > 0) g.col_gutter_height = static_cast<float>(col_levels + 1) * level_strip + 3.0f;
  // The other dimension's level buttons need a strip even without headers.
  if (row_levels > 0 && g.col_header_height == 0.0f) g.col_gutter_height = std::max(g.col_gutter_height, level_strip + 3.0f);
  if (col_levels > 0 && g.row_header_width == 0.0f) g.row_gutter_width = std::max(g.row_gutter_width, level_strip + 3.0f);
  g.cells = RectF{area.left + g.row_gutter_width + g.row_header_width, area.top + g.col_gutter_height + g.col_header_height,
                  area.right, area.bottom};
  if (sheet.freeze) {
    g.frozen_rows = std::min(sheet.freeze->first, core::kMaxRows);
    g.frozen_cols = std::min(sheet.freeze->second, core::kMaxCols);
  }
  g.frozen_width = static_cast<float>(g.lines->cols.offset_of(g.frozen_cols)) * g.scale;
  g.frozen_height = static_cast<float>(g.lines->rows.offset_of(g.frozen_rows)) * g.scale;
  // Only recorded here: the positions below run left to right either way, and mirror_x does the
  // reflection.
  g.right_to_left = sheet.right_to_left;
  return g;
}

GridGeometry GridGeometry::build_paper(const model::Sheet& sheet, RectF area, float scroll_x, float scroll_y,
                                       std::shared_ptr<const SheetLines> lines,
                                       std::shared_ptr<const page::PaperLayout> paper, float inset) {
  GridGeometry g;
  g.lines = lines ? std::move(lines) : build_sheet_lines(sheet);
  g.area = area;
  g.scroll_x = scroll_x;
  g.scroll_y = scroll_y;
  const float zoom = sheet_zoom_factor(sheet.zoom);
  // A NaN scale compares false with both bounds and passes the clamp, so the next line replaces it
  // with 1.
  const float print = paper ? std::clamp(paper->scale, 0.1f, 4.0f) : 1.0f;
  g.scale = std::max(zoom * 0.8f * (std::isfinite(print) ? print : 1.0f), 0.001f);
  // The minimum keeps the cell area from turning inside out when the area is smaller than the
  // inset.
  g.cells = RectF{std::min(area.left + inset, area.right), std::min(area.top + inset, area.bottom), area.right, area.bottom};
  g.right_to_left = sheet.right_to_left;
  // Moved last, since the print scale is read from it above. If it is null, the queries fall back
  // to the line offsets with nothing frozen.
  g.paper = std::move(paper);
  return g;
}

float GridGeometry::col_x(std::uint32_t col) const noexcept {
  if (paper) return screen_x(paper->col_x(col));
  return line_position(lines->cols, col, cells.left, scroll_x, scale, frozen_cols, frozen_width);
}

float GridGeometry::row_y(std::uint32_t row) const noexcept {
  if (paper) return screen_y(paper->row_y(row));
  return line_position(lines->rows, row, cells.top, scroll_y, scale, frozen_rows, frozen_height);
}

std::uint32_t GridGeometry::col_at_x(float x) const noexcept {
  if (paper) return paper->col_at_x(paper_x(x));
  return line_under(lines->cols, x, cells.left, scroll_x, scale, frozen_cols, frozen_width);
}

std::uint32_t GridGeometry::row_at_y(float y) const noexcept {
  if (paper) return paper->row_at_y(paper_y(y));
  return line_under(lines->rows, y, cells.top, scroll_y, scale, frozen_rows, frozen_height);
}

core::CellRef GridGeometry::cell_at(float x, float y) const noexcept { return {row_at_y(y), col_at_x(x)}; }

double GridGeometry::row_size(std::uint32_t row) const noexcept { return size_of(lines->rows, row); }
double GridGeometry::col_size(std::uint32_t col) const noexcept { return size_of(lines->cols, col); }

// The far edges come from the cell's own size, not from the next line's position, because after
// the last frozen line the next one is shifted by the scroll.
RectF GridGeometry::cell_rect(std::uint32_t row, std::uint32_t col) const noexcept {
  const float left = col_x(col);
  const float top = row_y(row);
  return RectF{left, top, left + static_cast<float>(col_size(col)) * scale,
               top + static_cast<float>(row_size(row)) * scale};
}

// Each corner is placed in its own pane, so a range across the freeze has a fixed start and a
// scrolling end.
RectF GridGeometry::range_rect(const core::RangeRef& range) const noexcept {
  const RectF a = cell_rect(range.start.row, range.start.col);
  const RectF b = cell_rect(range.end.row, range.end.col);
  return RectF{a.left, a.top, b.right, b.bottom};
}

std::vector<RectF> GridGeometry::pane_clip_rects(const core::RangeRef& range) const {
  std::vector<std::pair<float, float>> xs, ys;
  // With two frozen columns, columns 0 to 1 touch only the frozen part, 2 to 5 only the scrolled
  // part, and 1 to 5 both.
  if (range.start.col < frozen_cols) xs.emplace_back(cells.left, cells.left + frozen_width);
  if (range.end.col >= frozen_cols) xs.emplace_back(cells.left + frozen_width, cells.right);
  if (range.start.row < frozen_rows) ys.emplace_back(cells.top, cells.top + frozen_height);
  if (range.end.row >= frozen_rows) ys.emplace_back(cells.top + frozen_height, cells.bottom);
  // Both lists have the same type, so a swapped order would still compile; the vertical spans go
  // first.
  return collect_pane_rects(ys, xs);
}

std::optional<std::pair<std::uint32_t, float>> GridGeometry::column_resize_hit(float x) const noexcept {
  return far_edge_hit(x, col_at_x(x), [this](std::uint32_t c) { return col_x(c) + static_cast<float>(col_size(c)) * scale; });
}

std::optional<std::pair<std::uint32_t, float>> GridGeometry::row_resize_hit(float y) const noexcept {
  return far_edge_hit(y, row_at_y(y), [this](std::uint32_t r) { return row_y(r) + static_cast<float>(row_size(r)) * scale; });
}

}  // namespace tabulon::ui::grid
