// Go To: the workbook's names as buttons, the reference typed or picked, "Special…" leading on
// to Go To Special (which takes Go To's place), and OK going to the reference.
#include <imgui.h>

#include <array>
#include <string>

#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

void go_to_body(App& app, DialogState& dialog, DialogFrame& frame) {
  if (auto doc = app.engine.active_document()) {
    int index = 0;
    for (const model::DefinedName& name : (*doc)->workbook->names) {
      if (name.hidden) continue;
      ImGui::PushID(index++);
      if (dialog_button(dialog, name.name.c_str())) dialog.fields["reference"] = name.name;
      ImGui::PopID();
    }
  }
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(std::string(tr("Reference:")).c_str());
  ImGui::SameLine();
  std::array<char, 1024> buffer{};
  field_text(dialog, "reference").copy(buffer.data(), buffer.size() - 1);
  ImGui::SetNextItemWidth(-1.0f);
  let_go_if_set_outside("##reference", buffer.data());
  ImGui::InputText("##reference", buffer.data(), buffer.size());
  field_keeps_keyboard();
  describe_control("text field", "reference", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  dialog.fields["reference"] = std::string(buffer.data());
  if (dialog_button(dialog, "Special\u2026")) {
    // Go To Special takes the slot; settling leaves Go To out of its way back.
    app.open_dialog("goToSpecial", JsonValue::object());
    return;
  }
  dialog_footer(dialog, frame);
}

OpenedDialog go_to(DialogOpening& o) {
  return DialogState::with_command(o.id, "Go To", "edit.goTo", {}, {{"reference", ""}});
}

// Only the reference goes, always as a text: an empty one is the command's to judge.
void go_to_ok(JsonValue& params) {
  const auto found = params.find("reference");
  std::string reference = found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
  params = JsonValue{{"reference", std::move(reference)}};
}

void go_to_confirmed(App& app, const DialogState&, JsonValue&) { app.grid_panel.reveal_request = 0; }

}  // namespace

extern const DialogRow kGoToDialog = {
    .id = "goTo", .open = go_to, .body = go_to_body, .ok_params = go_to_ok, .confirmed = go_to_confirmed};

}  // namespace tabulon::ui
