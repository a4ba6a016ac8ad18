// The dialog host: the one open dialog in its modal window, drawn by its row's body (or the
// generic form) each frame, submitted as one command on OK with what its row adds, and settled
// back into the slot, handed to a dialog opened meanwhile, or replaced by the dialog it was
// opened from.
#include <imgui.h>

#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/modal.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Runs the dialog's command for OK. The row may veto first, which withdraws the confirmation and
// keeps the dialog open; success closes it, and a failed command leaves it open with its fields as
// they were, so the user can correct them.
void submit(App& app, DialogState& dialog, DialogFrame& frame) {
  const DialogRow* row = find_dialog_row(dialog.name);
  if (row && row->may_confirm && !row->may_confirm(app, dialog)) {
    frame.confirmed = false;
    return;
  }
  // A dialog without a command has nothing to run, so OK only closes it.
  if (!dialog.command) {
    frame.open = false;
    return;
  }
  auto done = app.run_command_tracking_copy(*dialog.command, dialog_command_params(dialog));
  if (done) {
    frame.open = false;
    if (row && row->confirmed) row->confirmed(app, dialog, *done);
    return;
  }
  // A true result means the row dealt with the error itself, so no message box goes up.
  if (row && row->refused && row->refused(dialog, done.error())) return;
  app.widgets.message_box = MessageBox{dialog.title, error_detail(done.error())};
  // Read by dialogs_show once the message box is gone, to place the keyboard in the dialog again.
  dialog.keyboard_after_message = true;
}

}  // namespace

// An empty slot means nothing else was opened: the dialog goes back if still open, else its parent
// returns. A filled slot keeps its new dialog, and only the parent link is settled.
void settle_dialog(App& app, DialogState current, bool open) {
  if (!app.dialog) {
    if (open) {
      app.dialog = std::move(current);
    } else if (current.parent) {
      app.dialog = std::move(*current.parent);
    }
    return;
  }
  // "goTo" is never kept as a parent. It hands on its own parent instead, as a closed dialog does:
  // if A opened B, and B opens C and closes, C returns to A.
  if (open && current.name != "goTo") {
    app.dialog->parent = std::make_unique<DialogState>(std::move(current));
  } else if (!app.dialog->parent) {
    app.dialog->parent = std::move(current.parent);
  }
}

DialogState DialogState::make(std::string id, std::string title, JsonValue fields) {
  DialogState state;
  state.name = std::move(id);
  state.title = std::move(title);
  if (fields.is_object()) state.fields = std::move(fields);
  return state;
}

DialogState DialogState::with_command(std::string id, std::string title, std::string command,
                                      std::vector<FormRow> form, JsonValue fields) {
  DialogState state = make(std::move(id), std::move(title), std::move(fields));
  state.command = std::move(command);
  state.form = std::move(form);
  return state;
}

void DialogState::set_field(const std::string& field, JsonValue value) {
  // The hook runs before the store, so the dialog's fields still hold the old value while it sees
  // the new one.
  if (const DialogRow* row = find_dialog_row(name); row && row->field_set) row->field_set(*this, field, value);
  fields[field] = std::move(value);
}

// Works on a copy, so what ok_params erases or rewrites for the command never changes the fields
// the open dialog shows.
JsonValue dialog_command_params(const DialogState& dialog) {
  JsonValue params = dialog.fields.is_object() ? dialog.fields : JsonValue::object();
  if (const DialogRow* row = find_dialog_row(dialog.name); row && row->ok_params) row->ok_params(params);
  return params;
}

void dialogs_show(App& app) {
  if (!app.dialog) return;
  // The record leaves the slot while its body runs: a button's command may open another
  // dialog, which then takes the slot.
  DialogState current = std::move(*app.dialog);
  // Moving from an optional leaves it engaged, so it must be reset: settle_dialog takes a filled
  // slot for a newly opened dialog.
  app.dialog.reset();
  if (current.keyboard_after_message && !app.widgets.message_box) {
    current.keyboard_after_message = false;
    current.keyboard_placed = false;
  }
  const DialogRow* row = find_dialog_row(current.name);
  if (row && row->keys) row->keys(app, current);
  DialogFrame frame;
  frame.width = row ? row->width : frame.width;
  const std::string window_id = "dialog_" + current.name;
  const std::string title(tr(current.title));
  bool close_box = true;
  if (begin_modal(window_id.c_str(), title, !app.widgets.message_box, frame.width,
                  std::max(frame.width, kModalMaxWidth), &close_box, -40.0f, false)) {
    current.buttons.clear();
    if (frame.width - 20.0f > 0.0f) ImGui::Dummy(ImVec2(frame.width - 20.0f, 0.0f));
    if (row && row->body) row->body(app, current, frame);
    else form_body(app, current, frame);
    describe_control("dialog", title, true, std::nullopt, ImGui::GetWindowPos(),
                     ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                            ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    if (!app.widgets.message_box && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
      frame.open = false;
  }
  end_modal();
  if (!close_box) frame.open = false;
  // Submitting can clear frame.open or fill the slot through the command, so settling has to come
  // last.
  if (frame.confirmed) submit(app, current, frame);
  settle_dialog(app, std::move(current), frame.open);
}

}  // namespace tabulon::ui
