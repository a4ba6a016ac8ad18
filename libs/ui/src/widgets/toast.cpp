#include <imgui.h>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/dialogs.hpp"

namespace tabulon::ui {

void toast_show(App& app, double now_ms) {
  // The size tip of a column or row being resized takes the toast's place while it is fresh.
  std::optional<SizeTip>& tip = app.grid_panel.size_tip;
  if (tip && now_ms - tip->set_at_ms >= kToastMs) tip.reset();
  if (app.widgets.toast && now_ms - app.widgets.toast->shown_at_ms >= kToastMs) app.widgets.toast.reset();
  if (!tip && !app.widgets.toast) return;
  const std::string& text = tip ? tip->text : app.widgets.toast->text;
  const ImGuiIO& io = ImGui::GetIO();
  const float bottom = app.grid_panel.content_rect ? app.grid_panel.content_rect->y + app.grid_panel.content_rect->height : io.DisplaySize.y;
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, bottom - 24.0f), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.9f);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##toast", nullptr, kFlags)) ImGui::TextUnformatted(text.c_str());
  ImGui::End();
}

}  // namespace tabulon::ui
