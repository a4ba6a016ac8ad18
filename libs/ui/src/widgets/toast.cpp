#include <imgui.h>
#include <imgui_internal.h>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/dialogs.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

void toast_show(App& app, double now_ms) {
  // The size tip of a column or row being resized takes the toast's place while it is fresh.
  std::optional<SizeTip>& tip = app.grid_panel.size_tip;
  if (tip && now_ms - tip->set_at_ms >= kToastMs) tip.reset();
  if (app.widgets.toast && now_ms - app.widgets.toast->shown_at_ms >= kToastMs) app.widgets.toast.reset();
  if (!tip && !app.widgets.toast) return;
  const std::string& text = tip ? tip->text : app.widgets.toast->text;
  // A fixed place above the bottom of the screen, 320 points wide, over everything.
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f - 160.0f, io.DisplaySize.y - 48.0f), ImGuiCond_Always);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("toast", nullptr, kFlags)) {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 320.0f);
    ImGui::Dummy(ImVec2(320.0f, 0.0f));
    ImGui::TextUnformatted(text.c_str());
    describe_control("tip", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopTextWrapPos();
  }
  ImGui::PopStyleColor();
  ImGui::End();
}

}  // namespace tabulon::ui
