#include <imgui.h>

#include <string>

#include "frame_band.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {

namespace {
constexpr float kFormulaBarHeight = 30.0f;
}

void formula_bar_panel(App& app) {
  if (begin_top_panel("##formula_bar", kFormulaBarHeight)) {
    auto doc = app.engine.active_document();
    const std::string cell = doc ? (*doc)->selection.active.to_a1() : std::string();
    ImGui::SetNextItemWidth(96.0f);
    ImGui::TextUnformatted(cell.c_str());
    ImGui::SameLine(110.0f);
    ImGui::TextDisabled("fx");
  }
  ImGui::End();
}

}  // namespace tabulon::ui
