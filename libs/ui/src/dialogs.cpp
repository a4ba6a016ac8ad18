#include "tabulon/ui/dialogs.hpp"

#include <imgui.h>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// A modal window centred on the screen; returns whether it is showing.
bool begin_modal(const char* id, const std::string& title) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(320.0f, 0.0f), ImVec2(640.0f, io.DisplaySize.y * 0.8f));
  const std::string label = title + "###" + id;
  if (!ImGui::IsPopupOpen(label.c_str())) ImGui::OpenPopup(label.c_str());
  return ImGui::BeginPopupModal(label.c_str(), nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
}

}  // namespace

DialogState DialogState::open(std::string name, engine::JsonValue params) {
  return DialogState{std::move(name), std::move(params)};
}

void dialogs_show(App& app) {
  if (!app.dialog) return;
  // Each dialog brings its own body; until then a dialog shows its name and closes.
  if (begin_modal("dialog", app.dialog->name)) {
    ImGui::TextUnformatted(app.dialog->name.c_str());
    ImGui::Separator();
    if (ImGui::Button(tr("dialog.button|Close").data())) {
      app.dialog.reset();
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

void message_box_show(App& app) {
  if (!app.message_box) return;
  if (begin_modal("message", app.message_box->title)) {
    ImGui::PushTextWrapPos(600.0f);
    ImGui::TextUnformatted(app.message_box->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (ImGui::Button(tr("message.button|OK").data(), ImVec2(96.0f, 0.0f))) {
      app.message_box.reset();
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

void toast_show(App& app, double now_ms) {
  if (!app.toast) return;
  if (now_ms - app.toast->shown_at_ms >= kToastMs) {
    app.toast.reset();
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const float bottom = app.content_rect ? app.content_rect->y + app.content_rect->height : io.DisplaySize.y;
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, bottom - 24.0f), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.9f);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##toast", nullptr, kFlags)) ImGui::TextUnformatted(app.toast->text.c_str());
  ImGui::End();
}

}  // namespace tabulon::ui
