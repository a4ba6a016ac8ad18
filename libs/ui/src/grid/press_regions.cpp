// Where on the grid a press lands, besides a cell: the fill handle, the selection's border, the
// freeze handles and the headers.
#include <algorithm>
#include <cmath>

#include "grid/pointer.hpp"

namespace tabulon::ui::grid {
namespace {

constexpr float kFreezeReach = 3.0f;
constexpr float kBorderBand = 3.0f;
// Half the side of the handle, a 9 by 9 square centred on the range's bottom-right corner.
constexpr float kFillHandleHalf = 4.5f;

}  // namespace

bool on_fill_handle(const GridGeometry& g, const core::RangeRef& range, float x, float y) {
  const RectF r = g.range_rect(range);
  const RectF handle{r.right - kFillHandleHalf, r.bottom - kFillHandleHalf, r.right + kFillHandleHalf,
                     r.bottom + kFillHandleHalf};
  if (!handle.contains(x, y)) return false;
  // The corner may be scrolled out of its pane, so the point must also lie in one of the range's
  // pane clips.
  return std::ranges::any_of(g.pane_clip_rects(range), [&](const RectF& pane) { return pane.contains(x, y); });
}

bool on_selection_border(const GridGeometry& g, const core::RangeRef& range, float x, float y) {
  const RectF r = g.range_rect(range);
  const RectF outer{r.left - kBorderBand, r.top - kBorderBand, r.right + kBorderBand, r.bottom + kBorderBand};
  const RectF inner{r.left + kBorderBand, r.top + kBorderBand, r.right - kBorderBand, r.bottom - kBorderBand};
  // A range 6 or less wide or high has no inside: at width 5 the inner left is 3 and the inner
  // right 2, so the whole outer rectangle counts as border.
  return outer.contains(x, y) && !(inner.left < inner.right && inner.top < inner.bottom && inner.contains(x, y));
}

// Only the top 40% of the header answers, 8 of a 20 high one. This strip overlaps
// in_column_header, so a caller telling them apart must test the handle first.
bool on_column_freeze_handle(const GridGeometry& g, float x, float y) {
  const float top = g.cells.top - g.col_header_height;
  return std::fabs(x - (g.cells.left + g.frozen_width)) <= kFreezeReach && y >= top &&
         y <= top + 0.4f * g.col_header_height;
}

bool on_row_freeze_handle(const GridGeometry& g, float x, float y) {
  const float left = g.cells.left - g.row_header_width;
  return std::fabs(y - (g.cells.top + g.frozen_height)) <= kFreezeReach && x >= left &&
         x <= left + 0.4f * g.row_header_width;
}

bool in_column_header(const GridGeometry& g, float x, float y) {
  // The lower edge is exclusive: y equal to cells.top already belongs to the cells.
  return x >= g.cells.left && y >= g.cells.top - g.col_header_height && y < g.cells.top;
}

bool in_row_header(const GridGeometry& g, float x, float y) {
  return y >= g.cells.top && x >= g.cells.left - g.row_header_width && x < g.cells.left;
}

}  // namespace tabulon::ui::grid
