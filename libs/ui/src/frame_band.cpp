// The frame's band and the panel that belongs to no room: the title bar.
#include "frame_band.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "paint/ui_palette.hpp"
#include "ribbon/quick_access.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/platform.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "widgets/title_bar_buttons.hpp"

namespace tabulon::ui {
namespace {

constexpr float kTitleBarHeight = 38.0f;
constexpr float kFileFontSize = 13.5f;

// The frame's free band between the panels already placed at the top, at the bottom and on
// the right.
struct FreeBand {
  float top = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
};
FreeBand g_band;

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

bool begin_panel(const char* id, float y, float height) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, y));
  ImGui::SetNextWindowSize(ImVec2(g_band.right, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // A band lower than the toolkit's least window height keeps its own: the bottom one would
  // otherwise reach past the window's edge.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_ChildBg));
  const bool visible = ImGui::Begin(id, nullptr, kPanelFlags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  return visible;
}

bool begin_top_panel(const char* id, float height) {
  const float y = g_band.top;
  g_band.top += height;
  return begin_panel(id, y, height);
}

bool begin_bottom_panel(const char* id, float height) {
  g_band.bottom -= height;
  return begin_panel(id, g_band.bottom, height);
}

bool begin_right_panel(const char* id, float width, bool wheel_scrolls) {
  g_band.right -= width;
  ImGui::SetNextWindowPos(ImVec2(g_band.right, g_band.top));
  ImGui::SetNextWindowSize(ImVec2(width, std::max(0.0f, g_band.bottom - g_band.top)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, paint::UiPalette::current().side_pane_fill);
  const bool visible =
      ImGui::Begin(id, nullptr, kPanelFlags | (wheel_scrolls ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollWithMouse));
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  return visible;
}

float band_top() { return g_band.top; }
float band_bottom() { return g_band.bottom; }
float band_right() { return g_band.right; }

float side_panel_width(float wanted, float available, bool upper_bound) {
  float width = std::max(wanted, kSidePanelMinWidth);
  if (upper_bound) width = std::min(width, std::max(available / 2.0f, 300.0f));
  return width;
}

namespace {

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
  g_band = FreeBand{0.0f, display.y, display.x};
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

void file_button(App& app) {
  const std::string label(tr("File"));
  ImFont* font = font_for_text("ui", kFileFontSize, label);
  const ImVec2 text = font->CalcTextSizeA(kFileFontSize, 1e9f, 0.0f, label.c_str());
  const ImVec2 size(std::max(46.0f, text.x + 16.0f), std::max(30.0f, text.y + 8.0f));
  const bool clicked = ImGui::InvisibleButton("file_button", size);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) draw.AddRectFilled(lo, hi, paint::UiPalette::current().header_fill, 4.0f);
  draw.AddText(font, kFileFontSize, ImVec2((lo.x + hi.x - text.x) / 2.0f, (lo.y + hi.y - text.y) / 2.0f),
               paint::UiPalette::current().accent, label.c_str());
  describe_control("button", label, true, std::nullopt, lo, hi);
  if (clicked) app.open_backstage(BackstagePage::Home);
}

}  // namespace tabulon::ui
