// What is drawn over the cells of a pane: the selection's shading and outline, the boxes of the
// references of a formula being edited, the frame of the active cell, the fill handle and the
// copy source's marching outline. The previews of pointer drags join them once that state
// exists.
#include <algorithm>
#include <cmath>

#include "cells/cell_paint.hpp"
#include "grid/collect_lists.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::ui::cells {
namespace {

constexpr ImU32 kOverlayWhite = paint::rgb(255, 255, 255);

bool in_pane(const grid::Pane& p, core::CellRef cell) {
  return cell.row >= p.first_row && cell.row <= p.last_row && cell.col >= p.first_col && cell.col <= p.last_col;
}

bool meets_pane(const grid::Pane& p, const core::RangeRef& r) {
  return r.end.row >= p.first_row && r.start.row <= p.last_row && r.start.col <= p.last_col && r.end.col >= p.first_col;
}

// The active cell's rectangle: its merged area's when it lies in one.
grid::RectF active_rect(const CellPaintContext& ctx, core::CellRef active) {
  for (const core::RangeRef& m : ctx.sheet.merges) {
    const core::RangeRef n = m.normalized();
    if (n.contains(active)) return ctx.geometry.range_rect(n);
  }
  return ctx.geometry.cell_rect(active.row, active.col);
}

// Each reference on this sheet: its rectangle tinted with its colour, outlined inside, and a
// small square on each corner.
void paint_references(paint::Painter& painter, const CellPaintContext& ctx, std::span<const HighlightRef> refs) {
  for (const HighlightRef& ref : refs) {
    if (ref.sheet && core::ascii_lower(*ref.sheet) != core::ascii_lower(ctx.sheet.name)) continue;
    if (!meets_pane(ctx.pane, ref.range)) continue;
    const auto& c = kReferencePalette[ref.color % kReferencePalette.size()];
    const grid::RectF r = ctx.geometry.range_rect(ref.range);
    painter.fill_rect(r, IM_COL32(c[0], c[1], c[2], 31));
    const ImU32 full = IM_COL32(c[0], c[1], c[2], 255);
    painter.stroke_rect(grid::RectF{r.left + 0.75f, r.top + 0.75f, r.right - 0.75f, r.bottom - 0.75f}, full, 1.5f);
    for (const float x : {r.left, r.right})
      for (const float y : {r.top, r.bottom}) painter.fill_rect(grid::RectF{x - 2.0f, y - 2.0f, x + 2.0f, y + 2.0f}, full);
  }
}

constexpr float kCopyDash = 4.0f, kCopyGap = 4.0f;

// One side of the copy outline, its dashes continuing the pattern from `phase`.
void dashed_side(paint::Painter& painter, ImVec2 a, ImVec2 b, float& phase, ImU32 color) {
  const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (!(length > 0.0f)) return;
  const auto at = [&](float t) { return ImVec2(a.x + dx * t / length, a.y + dy * t / length); };
  // Bounded: no side on screen is more than a few thousand dashes long.
  float t = 0.0f;
  for (int n = 0; t < length && n < 100'000; ++n) {
    const float in_cycle = std::fmod(phase + t, kCopyDash + kCopyGap);
    const float end = std::min(length, t + (in_cycle < kCopyDash ? kCopyDash : kCopyDash + kCopyGap) - in_cycle);
    if (in_cycle < kCopyDash) painter.line(at(t), at(end), color, 2.0f);
    t = end;
  }
  phase = std::fmod(phase + length, kCopyDash + kCopyGap);
}

}  // namespace

void paint_cell_overlays(paint::Painter& cells_painter, const CellPaintContext& ctx, const OverlayInputs& in) {
  const grid::Pane& p = ctx.pane;
  paint::Painter painter = cells_painter.clipped(p.clip);
  const engine::Selection& sel = in.selection;
  const ImU32 accent = ctx.palette.edit_outline;
  const core::RangeRef last = sel.ranges.empty() ? core::RangeRef::single(sel.active) : sel.ranges.back().normalized();
  const grid::RectF active = active_rect(ctx, sel.active);

  // 1. Shading, when more than one cell is selected.
  const bool one_cell = sel.ranges.size() <= 1 && last.start == last.end;
  if (!one_cell) {
    std::vector<core::RangeRef> ranges;
    for (const core::RangeRef& r : sel.ranges) ranges.push_back(r.normalized());
    const core::RangeRef visible{{p.first_row, p.first_col}, {p.last_row, p.last_col}};
    for (const grid::RectF& strip : collect_selection_shading(ranges, visible, active, ctx.geometry))
      painter.fill_rect(strip, ctx.palette.selection_fill);
  }

  // 2. The references of the formula being edited.
  paint_references(painter, ctx, in.references);

  // 3. The outline around the last range, four bars that may reach 4 points past the pane.
  if (meets_pane(p, last)) {
    const grid::RectF& r = in.last_range_rect;
    const float a = r.left - 0.5f, b = r.top - 0.5f, u = r.right + 0.5f, d = r.bottom + 0.5f;
    const grid::RectF reach{p.clip.left - 4.0f, p.clip.top - 4.0f, p.clip.right + 4.0f, p.clip.bottom + 4.0f};
    const grid::RectF bars[] = {{a - 1, b - 1, a + 1, d + 1},
                                {u - 1, b - 1, u + 1, d + 1},
                                {a - 1, b - 1, u + 1, b + 1},
                                {a - 1, d - 1, u + 1, d + 1}};
    paint::Painter outline = cells_painter.clipped(reach);
    for (const grid::RectF& bar : collect_visible_rects(bars, reach)) outline.fill_rect(bar, accent);
  }

  // 4. The active cell's frame among several ranges.
  if (sel.ranges.size() >= 2 && in_pane(p, sel.active))
    painter.stroke_rect(grid::RectF{active.left + 0.5f, active.top + 0.5f, active.right - 0.5f, active.bottom - 0.5f},
                        accent, 1.0f);

  // 5. The fill handle on the last range's bottom-right corner.
  if (!in.editor_open && in_pane(p, last.end)) {
    const float x = in.last_range_rect.right, y = in.last_range_rect.bottom;
    painter.fill_rect(grid::RectF{x - 4.0f, y - 4.0f, x + 4.0f, y + 4.0f}, kOverlayWhite);
    painter.fill_rect(grid::RectF{x - 3.0f, y - 3.0f, x + 3.0f, y + 3.0f}, accent);
  }

  // 6. The copy or cut source, just outside its cells.
  for (const core::RangeRef& range : in.copied) {
    if (!meets_pane(p, range)) continue;
    const grid::RectF r = ctx.geometry.range_rect(range);
    const ImVec2 corners[] = {{r.left - 0.5f, r.top - 0.5f}, {r.right + 0.5f, r.top - 0.5f},
                              {r.right + 0.5f, r.bottom + 0.5f}, {r.left - 0.5f, r.bottom + 0.5f}};
    float phase = in.copy_dash_phase;
    for (int i = 0; i < 4; ++i) dashed_side(painter, corners[i], corners[(i + 1) % 4], phase, accent);
  }
}

}  // namespace tabulon::ui::cells
