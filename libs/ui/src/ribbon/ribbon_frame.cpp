// The ribbon's frame: the File button, the tab strip, and the active tab's controls.
#include <imgui.h>

#include <string>

#include "frame_band.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

constexpr float kRibbonHeight = 96.0f;

void draw_controls(App& app, const RibbonTab& tab) {
  for (const RibbonControl& control : tab.controls) {
    ImGui::PushID(control.command.data(), control.command.data() + control.command.size());
    if (ImGui::Button(tr(control.label).data())) app.dispatch(control.command, ribbon_control_params(control));
    ImGui::PopID();
    ImGui::SameLine();
  }
}

}  // namespace

void ribbon_panel(App& app) {
  const float height = app.ui.ribbon_collapsed ? kRibbonHeight - 64.0f : kRibbonHeight;
  if (begin_top_panel("##ribbon", height)) {
    file_button(app);
    const RibbonTab* active_tab = nullptr;
    for (const RibbonTab& tab : ribbon_tabs()) {
      const std::string_view name = tr(tab.label);
      ImGui::SameLine();
      const bool active = app.ui.ribbon_tab == name;
      if (active) active_tab = &tab;
      if (ImGui::Selectable(name.data(), active, 0, ImGui::CalcTextSize(name.data()))) {
        app.ui.ribbon_tab = std::string(name);
        app.ui.ribbon_collapsed = false;
      }
    }
    ImGui::Separator();
    if (active_tab && !app.ui.ribbon_collapsed) draw_controls(app, *active_tab);
  }
  ImGui::End();
}

}  // namespace tabulon::ui
