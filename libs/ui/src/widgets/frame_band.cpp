// The frame's free band, which every panel tiles.
#include "widgets/frame_band.hpp"

#include <imgui.h>

#include <algorithm>

#include "paint/ui_palette.hpp"

namespace tabulon::ui {
namespace {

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

void reset_band(float width, float height) { g_band = FreeBand{0.0f, height, width}; }

float band_top() { return g_band.top; }
float band_bottom() { return g_band.bottom; }
float band_right() { return g_band.right; }

float side_panel_width(float wanted, float available, bool upper_bound) {
  float width = std::max(wanted, kSidePanelMinWidth);
  if (upper_bound) width = std::min(width, std::max(available / 2.0f, 300.0f));
  return width;
}

}  // namespace tabulon::ui
