// Goal Seek: a formula cell, the value it should reach and the cell that may change; the
// outcome in a toast, a refusal in a message over the dialog, which keeps what was typed.
#include <imgui.h>

#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "sent/dialogs_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog goal_seek(DialogOpening& o) {
  return DialogState::make(o.id, "Goal Seek",
                           {{"set", o.active_cell}, {"to", "0"}, {"changing", ""}});
}

void goal_seek_body(App& app, DialogState& dialog, DialogFrame& frame) {
  if (ImGui::BeginTable("gs", 2, ImGuiTableFlags_SizingFixedFit)) {
    labelled_field_input(dialog, "Set cell:", "set", 200.0f);
    labelled_field_input(dialog, "To value:", "to", 200.0f);
    labelled_field_input(dialog, "By changing cell:", "changing", 200.0f);
    ImGui::EndTable();
  }
  dialog_footer(dialog, frame);
  if (!frame.confirmed) return;
  // The body runs the search itself: the host has no command to run.
  frame.confirmed = false;
  SentCommand seek = goal_seek_params(dialog);
  auto done = app.run_command(seek.id, std::move(seek.params));
  if (!done) {
    app.widgets.message_box = MessageBox{dialog.title, error_detail(done.error())};
    return;
  }
  const auto value = done->is_object() ? done->find("value") : done->end();
  const JsonValue found = done->is_object() && value != done->end() ? *value : JsonValue();
  app.widgets.toast = Toast{filled(tr("Goal Seeking found a solution: {value}"), "{value}", found.dump()), unix_time_ms()};
  frame.open = false;
}

}  // namespace

SentCommand goal_seek_params(const DialogState& dialog) {
  // A target that is no number goes as typed, for the engine to refuse, never as a value
  // nobody typed.
  const std::string to = field_text(dialog, "to");
  std::optional<JsonValue> number = decimal_number(to);
  return sent::goal_seek(field_text(dialog, "set"), number ? std::move(*number) : JsonValue(to),
                         field_text(dialog, "changing"));
}

extern const DialogRow kGoalSeekDialog = {.id = "goalSeek", .open = goal_seek, .body = goal_seek_body};

}  // namespace tabulon::ui
