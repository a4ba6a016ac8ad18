#include "tabulon/ui/dialogs.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "dialogs/dialog_bodies.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// A modal window: a dimmed layer over everything drawn before it, which takes the pointer
// from the panels below, and the window centred on top. The toolkit's own modal pop-ups would
// replace one another, and a message box must be able to stand over a dialog. `on_top` gives
// the window the keyboard. Returns whether its contents are to be drawn; call `end_modal` always.
bool begin_modal(const char* id, const std::string& title, bool on_top) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_ModalWindowDimBg));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);  // the layer covers the window to its edges
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  const std::string layer = std::string("##modal_layer_") + id;
  ImGui::Begin(layer.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar(2);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::End();
  ImGui::PopStyleColor();

  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(320.0f, 0.0f), ImVec2(640.0f, io.DisplaySize.y * 0.8f));
  if (on_top) ImGui::SetNextWindowFocus();
  const std::string label = title + "###" + id;
  const bool visible = ImGui::Begin(label.c_str(), nullptr,
                                    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  return visible;
}

void end_modal() { ImGui::End(); }

// Until a dialog brings its own body it shows its name and closes.
void placeholder_body(DialogState& dialog, bool& open) {
  ImGui::TextUnformatted(dialog.name.c_str());
  ImGui::Separator();
  if (ImGui::Button(tr("dialog.button|Close").data())) open = false;
}

}  // namespace

bool dialog_button(DialogState& dialog, const char* label) {
  const float width = std::max(96.0f, ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2.0f);
  const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  dialog.buttons.push_back(DialogButton{label, min.x, min.y, max.x - min.x, max.y - min.y});
  return clicked;
}

DialogState DialogState::open(std::string name, engine::JsonValue params) {
  DialogState state;
  state.title = name;
  if (name == "saveChanges") {
    state.title = "Save Changes?";
    if (params.is_object())
      if (const auto title = params.find("title"); title != params.end()) state.fields["title"] = *title;
  }
  state.name = std::move(name);
  state.params = std::move(params);
  return state;
}

void dialogs_show(App& app) {
  if (!app.dialog) return;
  // The record leaves the slot while its body runs: a button's command may open another
  // dialog, which then takes the slot.
  DialogState current = std::move(*app.dialog);
  app.dialog.reset();
  bool open = true;
  if (begin_modal("dialog", current.title, !app.message_box)) {
    current.buttons.clear();
    if (current.name == "saveChanges")
      save_changes_body(app, current, open);
    else
      placeholder_body(current, open);
  }
  end_modal();
  if (open && !app.dialog) app.dialog = std::move(current);
}

void message_box_show(App& app) {
  if (!app.message_box) return;
  if (begin_modal("message", app.message_box->title, true)) {
    ImGui::PushTextWrapPos(600.0f);
    ImGui::TextUnformatted(app.message_box->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (ImGui::Button(tr("message.button|OK").data(), ImVec2(96.0f, 0.0f))) app.message_box.reset();
  }
  end_modal();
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
