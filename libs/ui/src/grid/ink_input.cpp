// The ink tools on the grid: the pen draws a stroke over the cells, the eraser deletes the
// strokes it passes over, and a tool is put away where nothing shows it is armed.
#include <imgui.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "grid/pointer.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::grid {
namespace {

// A press and release that did not move farther than a click may.
bool ink_click(const ImGuiIO& io) {
  return io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold;
}

}  // namespace

// The pen: a primary drag over the cells gathers the pointer's path in sheet units, shown while
// drawn; on release a path of two points or more is stored as one ink stroke.
InkOutcome pen_input(App& app, const GridGeometry& g, const Pointer& p, bool hovered) {
  GridPanelState& panel = app.grid_panel;
  if (app.engine.ink.tool != "pen") {
    panel.ink_points.clear();
    if (app.engine.ink.tool != "eraser") panel.inking = false;
    return InkOutcome::None;
  }
  const ImGuiIO& io = ImGui::GetIO();
  if (!panel.inking) {
    if (!(hovered && io.MouseClicked[0] && in_cells(g, p.x, p.y))) return InkOutcome::None;
    panel.inking = true;
    panel.ink_points.clear();
  }
  if (io.MouseDown[0]) {
    if (in_cells(g, p.x, p.y)) {
      const core::CellRef cell = g.cell_at(p.x, p.y);
      panel.ink_points.emplace_back(g.col_offset(cell.col) + (p.x - g.col_x(cell.col)) / g.scale,
                                    g.row_offset(cell.row) + (p.y - g.row_y(cell.row)) / g.scale);
    }
    std::vector<ImVec2> line;
    for (const auto& [x, y] : panel.ink_points) {
      // Back to the screen through the cell the point lies in.
      const std::uint32_t col = g.col_at_x(g.cells.left), row = g.row_at_y(g.cells.top);
      const float sx = g.col_x(col) + static_cast<float>(x - g.col_offset(col)) * g.scale;
      line.emplace_back(g.right_to_left ? g.mirror_x(sx) : sx,
                        g.row_y(row) + static_cast<float>(y - g.row_offset(row)) * g.scale);
    }
    if (line.size() >= 2)
      ImGui::GetWindowDrawList()->AddPolyline(line.data(), static_cast<int>(line.size()), IM_COL32(0x1F, 0x5F, 0xC9, 0xFF),
                                              ImDrawFlags_None, 2.0f * g.scale);
    return InkOutcome::Taken;
  }
  panel.inking = false;
  std::vector<std::pair<double, double>> points = std::exchange(panel.ink_points, {});
  if (ink_click(io)) return InkOutcome::Click;
  if (points.size() >= 2) sent::send(app, sent::ink_stroke(points));
  return InkOutcome::Taken;
}

// The eraser: a primary click, and every frame of a primary drag, deletes the ink stroke under
// the pointer; other objects stay. A click that erased nothing selects.
InkOutcome eraser_input(App& app, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p, bool hovered) {
  GridPanelState& panel = app.grid_panel;
  if (app.engine.ink.tool != "eraser") return InkOutcome::None;
  const ImGuiIO& io = ImGui::GetIO();
  if (!panel.inking) {
    if (!(hovered && io.MouseClicked[0] && in_cells(g, p.x, p.y))) return InkOutcome::None;
    panel.inking = true;
    panel.ink_erased = false;
  }
  if (!io.MouseDown[0]) {
    panel.inking = false;
    return ink_click(io) && !panel.ink_erased ? InkOutcome::Click : InkOutcome::Taken;
  }
  const std::optional<ObjectHit> hit = object_at(g, sheet, p.x, p.y);
  if (!hit || hit->kind != "shape") return InkOutcome::Taken;
  const bool ink = std::ranges::any_of(
      sheet.shapes, [&](const model::Shape& shape) { return shape.id == hit->id && shape.kind == model::ShapeKind::Ink; });
  if (ink) {
    sent::send(app, sent::delete_object("shape", hit->id));
    panel.ink_erased = true;
  }
  return InkOutcome::Taken;
}

// An ink tool is armed where it was taken up: on the Draw tab, which outlines it, in one book.
// Leaving either puts it away, so no tool takes the pointer where nothing shows it; a tool
// taken up from elsewhere (a command search, the control channel) brings the Draw tab forward.
void put_away_ink_elsewhere(App& app) {
  GridPanelState& panel = app.grid_panel;
  auto doc = app.engine.active_document();
  if (app.engine.ink.tool.empty() || !doc) {
    panel.ink_armed_in.reset();
    return;
  }
  if (!panel.ink_armed_in) {
    panel.ink_armed_in = (*doc)->id;
    app.ui.ribbon_tab = "Draw";
    return;
  }
  if (app.ui.ribbon_tab == "Draw" && *panel.ink_armed_in == (*doc)->id) return;
  app.engine.ink.tool.clear();
  panel.ink_armed_in.reset();
  panel.inking = false;
  panel.ink_points.clear();
}

}  // namespace tabulon::ui::grid
