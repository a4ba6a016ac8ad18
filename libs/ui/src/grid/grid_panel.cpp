// The grid's place in the frame: the central area, and where a cell lies in the last layout.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "widgets/frame_band.hpp"
#include "grid/grid_state.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {
namespace {

// Turns the engine's result into a plain pointer, null when no document is active.
const engine::Document* active_document(const App& app) {
  auto doc = app.engine.active_document();
  return doc ? *doc : nullptr;
}

}  // namespace

void grid_panel_body(App& app, Platform& platform) {
  const double started = platform.now_ms();
  const float width = band_right();
  const float top = band_top();
  const float height = std::max(0.0f, band_bottom() - band_top());
  // Pushed before the window begins, since ImGui reads the padding there; popped only after End.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  if (begin_panel("##grid", top, height)) {
    grid::grid_ui(app, platform, grid::RectF{0.0f, top, width, top + height});
  } else {
    // The grid isn't laid out in this case, so its content rectangle is set here instead.
    app.grid_panel.content_rect = Rect{0.0f, top, width, height};
  }
  // ImGui wants End after every Begin, whichever branch ran.
  ImGui::End();
  ImGui::PopStyleVar();
  app.timing.grid_ms = platform.now_ms() - started;
}

// Gives nothing until the grid has been laid out once. A cell inside a merge yields the whole
// merged range's rectangle.
std::optional<Rect> grid_cell_rect(const App& app, std::uint32_t row, std::uint32_t col) {
  if (!app.grid || !app.grid->last_geometry) return std::nullopt;
  const grid::GridGeometry& g = *app.grid->last_geometry;
  core::RangeRef range = core::RangeRef::single({row, col});
  if (const engine::Document* doc = active_document(app)) {
    const model::Workbook& book = *doc->workbook;
    if (book.active_sheet < book.sheets.size())
      if (auto merged = book.sheets[book.active_sheet]->merged_range_at(row, col)) range = *merged;
  }
  grid::RectF r = g.range_rect(range);
  // Mirroring swaps the sides: the mirrored right edge becomes the left one, which keeps the width
  // positive.
  if (g.right_to_left) r = grid::RectF{g.mirror_x(r.right), r.top, g.mirror_x(r.left), r.bottom};
  return Rect{r.left, r.top, r.width(), r.height()};
}

}  // namespace tabulon::ui
