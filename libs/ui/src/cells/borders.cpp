// Cell borders in their fourteen line styles. Widths are screen points and do not follow the
// zoom; dashes and dots are laid from the segment's first point.
#include <algorithm>
#include <cmath>

#include "cells/cell_paint.hpp"

namespace tabulon::ui::cells {
namespace {

using model::BorderStyle;

enum class Pattern : std::uint8_t { Solid, Dashes, Dots, Double };

// `width` is the stroke's thickness for Solid and Dashes and the dot's diameter for Dots. Double
// ignores it: both of its strokes are one point wide.
struct LineLook {
  float width;
  Pattern pattern;
};

// By `BorderStyle`, in its order.
constexpr LineLook kLooks[] = {
    {0, Pattern::Solid},   // None (never drawn)
    {1, Pattern::Solid},   // Thin
    {2, Pattern::Solid},   // Medium
    {3, Pattern::Solid},   // Thick
    {1, Pattern::Dashes},  // Dashed
    {1, Pattern::Dots},    // Dotted
    {1, Pattern::Double},  // Double
    {1, Pattern::Dots},    // Hair
    {2, Pattern::Dashes},  // MediumDashed
    {1, Pattern::Dashes},  // DashDot
    {2, Pattern::Dashes},  // MediumDashDot
    {1, Pattern::Dashes},  // DashDotDot
    {2, Pattern::Dashes},  // MediumDashDotDot
    {2, Pattern::Dashes},  // SlantDashDot
};

// A dash and its gap repeat every 6 points. The two strokes of a double line run 1.5 points either
// side of the true edge, so their centres are 3 points apart.
constexpr float kDash = 4.0f, kDashGap = 2.0f, kDotStep = 2.0f, kDoubleOffset = 1.5f;
// A border longer than any screen is cut here: the pattern loops stay bounded.
constexpr float kLongest = 100'000.0f;

}  // namespace

void paint_border_line(paint::Painter& painter, ImVec2 from, ImVec2 to, BorderStyle style, ImU32 color) {
  // The style indexes `kLooks` directly, so the table must keep the enum's order; a value past its
  // end draws nothing instead of reading beyond the array.
  const auto index = static_cast<std::size_t>(style);
  if (style == BorderStyle::None || index >= std::size(kLooks)) return;
  const LineLook look = kLooks[index];
  const float dx = to.x - from.x, dy = to.y - from.y;
  // The cut length bounds the Dashes and Dots loops; Solid and Double still draw all the way to
  // `to`.
  const float length = std::min(std::hypot(dx, dy), kLongest);
  // The direction divides by the uncut length, so a cut line keeps its slope. A zero length gives
  // a zero direction instead of a division by zero.
  const float ux = length > 0 ? dx / std::hypot(dx, dy) : 0.0f, uy = length > 0 ? dy / std::hypot(dx, dy) : 0.0f;
  const auto at = [&](float t) { return ImVec2(from.x + ux * t, from.y + uy * t); };
  switch (look.pattern) {
    case Pattern::Solid:
      painter.line(from, to, color, look.width);
      return;
    case Pattern::Double: {
      // A line that is not horizontal within half a point has its strokes offset sideways,
      // diagonals included.
      const bool horizontal = std::fabs(to.y - from.y) < 0.5f;
      const ImVec2 off = horizontal ? ImVec2(0, kDoubleOffset) : ImVec2(kDoubleOffset, 0);
      painter.line(ImVec2(from.x - off.x, from.y - off.y), ImVec2(to.x - off.x, to.y - off.y), color, 1.0f);
      painter.line(ImVec2(from.x + off.x, from.y + off.y), ImVec2(to.x + off.x, to.y + off.y), color, 1.0f);
      return;
    }
    case Pattern::Dashes:
      // The last dash is cut at the end point: over 9 points the dashes cover 0 to 4 and 6 to 9.
      for (float t = 0; t < length; t += kDash + kDashGap) painter.line(at(t), at(std::min(t + kDash, length)), color, look.width);
      return;
    case Pattern::Dots:
      // The end is included, so a line of 4 points gets dots at 0, 2 and 4, and one of no length
      // still gets a dot.
      for (float t = 0; t <= length; t += kDotStep) painter.fill_circle(at(t), look.width / 2.0f, color);
      return;
  }
}

void paint_record_borders(paint::Painter& painter, const CellPaintContext& ctx, const CellRecord& record) {
  const auto side = [&](const model::BorderLine& line, ImVec2 from, ImVec2 to) {
    if (line.style == BorderStyle::None) return;
    paint_border_line(painter, from, to, line.style, screen_color(ctx.workbook, line.color, {0, 0, 0}));
  };
  const grid::RectF& r = record.rect;
  const grid::GridGeometry& g = ctx.geometry;
  if (!record.merged) {
    const model::Borders& b = record.visual.style.borders;
    side(b.top, {r.left, r.top}, {r.right, r.top});
    side(b.bottom, {r.left, r.bottom}, {r.right, r.bottom});
    side(b.left, {r.left, r.top}, {r.left, r.bottom});
    side(b.right, {r.right, r.top}, {r.right, r.bottom});
  } else {
    // The outer edges of the area, each stretch from the cell on it.
    const core::RangeRef& m = record.merge;
    // The record carries just the top-left cell's visual, so the style of each cell along the edge
    // is looked up here.
    const auto visual = [&](std::uint32_t row, std::uint32_t col) {
      return cell_visual(ctx.workbook, ctx.sheet_index, ctx.sheet, row, col, ctx.cf);
    };
    const std::uint32_t first_col = std::max(m.start.col, ctx.pane.first_col);
    const std::uint32_t last_col = std::min(m.end.col, ctx.pane.last_col);
    for (std::uint32_t col = first_col; col <= last_col; ++col) {
      // A hidden column has no stretch of edge to draw, yet a dotted style would still leave a dot
      // there.
      if (g.col_size(col) <= 0) continue;
      const float x0 = g.col_x(col), x1 = x0 + static_cast<float>(g.col_size(col)) * g.scale;
      side(visual(m.start.row, col).style.borders.top, {x0, r.top}, {x1, r.top});
      side(visual(m.end.row, col).style.borders.bottom, {x0, r.bottom}, {x1, r.bottom});
    }
    const std::uint32_t first_row = std::max(m.start.row, ctx.pane.first_row);
    const std::uint32_t last_row = std::min(m.end.row, ctx.pane.last_row);
    for (std::uint32_t row = first_row; row <= last_row; ++row) {
      if (g.row_size(row) <= 0) continue;
      const float y0 = g.row_y(row), y1 = y0 + static_cast<float>(g.row_size(row)) * g.scale;
      side(visual(row, m.start.col).style.borders.left, {r.left, y0}, {r.left, y1});
      side(visual(row, m.end.col).style.borders.right, {r.right, y0}, {r.right, y1});
    }
  }
  // The diagonals cross the whole rectangle, for a merged area too, and come from the top-left
  // cell alone.
  const model::Borders& b = record.visual.style.borders;
  side(b.diag_down, {r.left, r.top}, {r.right, r.bottom});
  side(b.diag_up, {r.left, r.bottom}, {r.right, r.top});
}

}  // namespace tabulon::ui::cells
