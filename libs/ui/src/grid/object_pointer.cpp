// The pointer on the sheet's objects: a press selects a chart, picture, shape, text box or
// slicer (a slicer's item or clear button is pressed too), a double click edits a text box or
// opens a chart's pane, and a drag moves or resizes the object, one command a frame.
#include <algorithm>
#include <cmath>

#include "grid/grid_actions.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "grid/pointer.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::grid {
namespace {

// A press on a slicer's item toggles it (Ctrl adds to the selection), one on its clear button
// shows every item again; a refusal changes nothing worth a message.
void press_slicer(App& app, const GridGeometry& g, const Pointer& p) {
  auto doc = app.engine.active_document();
  if (!doc) return;
  const model::Workbook& book = *(*doc)->workbook;
  const std::optional<SlicerHit> hit = slicer_hit(g, book, book.active_sheet, p.x, p.y);
  if (!hit) return;
  SentCommand sent = hit->clear ? sent::clear_slicer(hit->id) : sent::toggle_slicer(hit->id, hit->item, p.ctrl);
  (void)app.run_command(sent.id, std::move(sent.params));
}

}  // namespace

bool near_corner(const RectF& r, float x, float y) { return std::hypot(x - r.right, y - r.bottom) < 10.0f; }

// A press on an object selects it; a double click edits a text box's text or opens a chart's
// pane; a press starts moving it, or resizing it from its corner.
bool press_object(App& app, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p, double now) {
  const std::optional<ObjectHit> hit = object_at(g, sheet, p.x, p.y);
  if (!hit) {
    app.grid_panel.selected_chart.reset();
    return false;
  }
  GridPanelState& panel = app.grid_panel;
  const bool twice = panel.last_click && panel.last_click->region == static_cast<std::uint8_t>(Region::Object) && panel.last_click->row == hit->id &&
                     now - panel.last_click->at_ms < kDoubleClickMs;
  panel.selected_chart = hit->id;
  if (hit->kind == "slicer") press_slicer(app, g, p);
  if (twice) {
    panel.last_click.reset();
    if (hit->text_box) app.begin_text_box_edit(hit->id);
    if (hit->kind == "chart") app.panes.task_pane = "formatChart";
    return true;
  }
  panel.last_click = LastClick{hit->id, 0, now, static_cast<std::uint8_t>(Region::Object)};
  const model::Anchor& a = *hit->anchor;
  panel.drag = GridDrag{.kind = DragKind::MoveObject,
                        .resize = near_corner(hit->rect, p.x, p.y),
                        .object = hit->id,
                        .object_kind = std::string(hit->kind),
                        .press_x = p.x,
                        .press_y = p.y,
                        .object_left = static_cast<float>(g.col_offset(a.cell.col)) + a.dx,
                        .object_top = static_cast<float>(g.row_offset(a.cell.row)) + a.dy,
                        .object_width = a.width,
                        .object_height = a.height};
  return true;
}

// One frame of an object drag: its new size, or its new top-left as a cell and an offset.
void object_step(App& app, const GridGeometry& g, const Pointer& p) {
  GridDrag& drag = app.grid_panel.drag;
  const double dx = (p.x - drag.press_x) / g.scale, dy = (p.y - drag.press_y) / g.scale;
  SentCommand step = [&] {
    if (drag.resize)
      return sent::resize_object(drag.object_kind, drag.object, std::max(20.0, drag.object_width + dx),
                                 std::max(20.0, drag.object_height + dy));
    const double left = std::max(0.0, drag.object_left + dx), top = std::max(0.0, drag.object_top + dy);
    const core::CellRef at{g.lines->rows.index_at(top), g.lines->cols.index_at(left)};
    return sent::move_object(drag.object_kind, drag.object, at, left - g.col_offset(at.col), top - g.row_offset(at.row));
  }();
  auto moved = app.run_command(step.id, std::move(step.params));
  if (!moved) {
    // A drag whose command fails ends there: one report, not one a frame.
    drag = GridDrag{};
    app.show_command_error(std::move(moved).error());
    return;
  }
  if (drag.moved) coalesce_undo(app);
  drag.moved = true;
}

}  // namespace tabulon::ui::grid
