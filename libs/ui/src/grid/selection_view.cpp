// The selection kept in view and its outline's glide: a selection moved by a command or a key is
// scrolled into view, and the outline slides from where it was shown to where it now is.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "grid/grid_actions.hpp"
#include "grid/grid_state.hpp"
#include "grid/selection_view.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::grid {
namespace {

constexpr double kGlideSeconds = 0.12;
constexpr float kGlideReach = 48.0f;

}  // namespace

// A selection that moved since the last frame on the same sheet, by a command or a key rather
// than by the pointer, is brought into view like one the cell editor moved.
void reveal_moved_selection(App& app, GridState& state, const engine::Document& doc, std::size_t sheet,
                            const core::RangeRef& range) {
  ShownSelection& seen = state.shown_selection;
  const bool moved = seen.stored && seen.document == doc.id && seen.sheet == sheet &&
                     (!(seen.active == doc.selection.active) || !(seen.range == range));
  if (moved && !app.grid_panel.selection_dragging && !app.grid_panel.reveal_request) app.grid_panel.reveal_request = 0;
  seen = ShownSelection{true, doc.id, sheet, doc.selection.active, range};
}

// Scrolls the active cell (or the selection's moving corner) into view.
void bring_into_view(App& app, const engine::Document& doc, GridGeometry& g, ScrollOffset& offset,
                     const model::Sheet& sheet, const std::shared_ptr<const SheetLines>& lines) {
  const std::uint8_t kind = *app.grid_panel.reveal_request;
  app.grid_panel.reveal_request.reset();
  core::CellRef target = doc.selection.active;
  if (kind == 1 && !doc.selection.ranges.empty()) {
    const core::RangeRef& last = doc.selection.ranges.back();
    target.row = doc.selection.anchor.row != last.start.row ? last.start.row : last.end.row;
    target.col = doc.selection.anchor.col != last.start.col ? last.start.col : last.end.col;
  }
  if (app.editing.cell_edit && app.editing.cell_edit->point_active) target = app.editing.cell_edit->point;
  const RectF r = g.cell_rect(target.row, target.col);
  const RectF& c = g.cells;
  if (target.row >= g.frozen_rows) {
    if (r.top < c.top + g.frozen_height)
      offset.y -= (c.top + g.frozen_height - r.top) / g.scale;
    else if (r.bottom > c.bottom - 2.0f)
      offset.y += (r.bottom - c.bottom + 2.0f) / g.scale;
  }
  if (target.col >= g.frozen_cols) {
    if (r.left < c.left + g.frozen_width)
      offset.x -= (c.left + g.frozen_width - r.left) / g.scale;
    else if (r.right > c.right - 2.0f)
      // A cell wider than the view keeps its left edge in view.
      offset.x += std::min((r.right - c.right + 2.0f) / g.scale, (r.left - c.left - g.frozen_width) / g.scale);
  }
  offset.x = std::max(offset.x, 0.0f);
  offset.y = std::max(offset.y, 0.0f);
  g = g.paper ? GridGeometry::build_paper(sheet, g.area, offset.x, offset.y, lines, g.paper, g.cells.top - g.area.top)
              : GridGeometry::build(sheet, g.area, offset.x, offset.y, lines);
}

// The displayed outline: slides from where it was shown to the new rectangle.
RectF glide(App& app, GridState& state, std::uint64_t document, std::size_t sheet, const core::RangeRef& range,
            RectF target, const RectF& cells, double now) {
  SelectionGlide& s = state.glide;
  const int frame = ImGui::GetFrameCount();
  if (!s.stored || s.document != document || s.sheet != sheet || !(s.range == range)) {
    const auto within = [&](const RectF& r) {
      return r.left >= cells.left - kGlideReach && r.right <= cells.right + kGlideReach &&
             r.top >= cells.top - kGlideReach && r.bottom <= cells.bottom + kGlideReach;
    };
    RectF offset{};
    if (s.stored && s.document == document && s.sheet == sheet && (s.frame == frame || s.frame == frame - 1) &&
        within(s.displayed) && within(target)) {
      const float w = cells.width(), h = cells.height();
      const auto limit = [](float v, float reach) { return std::isfinite(v) ? std::clamp(v, -reach, reach) : 0.0f; };
      offset = RectF{limit(s.displayed.left - target.left, w), limit(s.displayed.top - target.top, h),
                     limit(s.displayed.right - target.right, w), limit(s.displayed.bottom - target.bottom, h)};
    }
    s.offset = offset;
    s.start_s = now;
    s.document = document;
    s.sheet = sheet;
    s.range = range;
    s.stored = true;
  }
  s.frame = frame;
  RectF shown = target;
  if (!grid_animations_allowed(app)) {
    s.offset = RectF{};
  } else {
    const double t = (now - s.start_s) / kGlideSeconds;
    // An outline that appears where it stays has nothing to glide; repainting for it would
    // keep an idle window busy.
    const bool moves = s.offset.left != 0.0f || s.offset.top != 0.0f || s.offset.right != 0.0f || s.offset.bottom != 0.0f;
    if (moves && t >= 0.0 && t < 1.0) {
      const auto k = static_cast<float>(std::pow(1.0 - t, 3.0));
      shown = RectF{target.left + s.offset.left * k, target.top + s.offset.top * k, target.right + s.offset.right * k,
                    target.bottom + s.offset.bottom * k};
      s.animating = true;
    } else {
      s.animating = false;
    }
  }
  s.displayed = shown;
  return shown;
}

}  // namespace tabulon::ui::grid
