// The title bar, the frame's own panel: the quick-access row, the title and the window's
// buttons, over a region that moves and maximises the window.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "paint/ui_palette.hpp"
#include "ribbon/quick_access.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/platform.hpp"
#include "widgets/frame_band.hpp"
#include "widgets/title_bar_buttons.hpp"

namespace tabulon::ui {
namespace {

constexpr float kTitleBarHeight = 38.0f;

// The bar's empty parts move the window and a double click maximises or restores it. The
// region lies under the bar's own controls, which take the pointer where they are: whether the
// pointer is on an empty part is known once they are drawn.
ImGuiID title_bar_region() {
  const ImVec2 lo = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(lo);
  ImGui::InvisibleButton("drag_title", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  ImGui::SetItemAllowOverlap();
  ImGui::SetCursorScreenPos(cursor);
  return ImGui::GetItemID();
}

void title_bar_gestures(Platform& platform, ImGuiID region) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.HoveredId == region && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    platform.set_maximized(!platform.maximized());
  } else if (g.ActiveId == region && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    // The window moves under the pointer, which so comes back to where it pressed.
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 delta(io.MousePos.x - io.MouseClickedPos[0].x, io.MousePos.y - io.MouseClickedPos[0].y);
    if (delta.x != 0.0f || delta.y != 0.0f) platform.move_window_by(delta.x, delta.y);
  }
}

}  // namespace

void title_bar_panel(App& app, Platform& platform) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  reset_band(display.x, display.y);
  // The system keeps its own decorations; this bar holds the quick-access row and the title.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, paint::UiPalette::current().title_bar_fill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  const bool shown = begin_top_panel("title_bar", kTitleBarHeight);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (shown) {
    const ImGuiID drag_region = title_bar_region();
    const paint::UiPalette& palette = paint::UiPalette::current();
    const ImU32 title_ink = palette.text;
    const QuickAccessLook look{.text = palette.text, .dimmed = palette.text_faint, .accent = palette.accent,
                               .knob_on = palette.title_bar_fill, .title = title_ink, .button_height = 28.0f,
                               .bar_lo = ImGui::GetWindowPos(),
                               .bar_hi = ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                                                ImGui::GetWindowPos().y + ImGui::GetWindowSize().y)};
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetWindowPos().x, (kTitleBarHeight - look.button_height) / 2.0f));
    quick_access_toolbar(app, look);
    title_bar_buttons(app, title_ink, 28.0f);
    title_bar_gestures(platform, drag_region);
  }
  ImGui::End();
}

}  // namespace tabulon::ui
