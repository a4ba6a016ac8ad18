#include "tabulon/ui/dialogs.hpp"

#include <imgui.h>

#include <algorithm>

#include "dialogs/dialog_bodies.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/modal.hpp"

namespace tabulon::ui {
namespace {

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

}  // namespace tabulon::ui
