// The frame's band and the panels that belong to no room: the title bar and the status bar.
#include "frame_band.hpp"

#include <imgui.h>

#include <array>
#include <optional>
#include <string>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

constexpr float kStatusBarHeight = 24.0f;

// The frame's free band between the panels already placed at the top and at the bottom.
struct FreeBand {
  float top = 0.0f;
  float bottom = 0.0f;
};
FreeBand g_band;

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

// What the status bar says while a recalculation runs behind the window.
std::optional<std::string> calculating_text(const engine::Engine& engine) {
  const std::optional<unsigned> percent = engine.background_progress();
  if (!percent) return std::nullopt;
  return "Calculating (" + std::to_string(*percent) + " %)";
}

}  // namespace

bool begin_panel(const char* id, float y, float height) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, y));
  ImGui::SetNextWindowSize(ImVec2(ImGui::GetIO().DisplaySize.x, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_ChildBg));
  const bool visible = ImGui::Begin(id, nullptr, kPanelFlags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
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

float band_top() { return g_band.top; }
float band_bottom() { return g_band.bottom; }

void title_bar_panel(App&) {
  // The system draws the title bar; reset the free band for the panels below it.
  g_band = FreeBand{0.0f, ImGui::GetIO().DisplaySize.y};
}

void status_bar_panel(App& app) {
  if (begin_bottom_panel("##status_bar", kStatusBarHeight)) {
    constexpr std::array<const char*, 4> kModes = {"status|Ready", "status|Enter", "status|Edit", "status|Point"};
    ImGui::TextUnformatted(tr(kModes[static_cast<std::size_t>(app.editing.entry_mode)]).data());
    if (const std::optional<std::string> calculating = calculating_text(app.engine)) {
      ImGui::SameLine(0.0f, 12.0f);
      ImGui::TextUnformatted(calculating->c_str());
    }
  }
  ImGui::End();
}

}  // namespace tabulon::ui
