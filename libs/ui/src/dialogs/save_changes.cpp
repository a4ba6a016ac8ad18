// The questions asked before the window closes: about a modified workbook, and about a print
// job still with the spooler. Their buttons' labels are tr keys; the first names the workbook
// and is shown as written. Each button acts on the active workbook, the one the question is about.
#include <imgui.h>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "sent/dialogs_sends.hpp"
#include "sent/frame_sends.hpp"
#include "tabulon/ui/tr.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {

using engine::JsonValue;

std::string save_changes_question(const JsonValue& fields) {
  const auto title = fields.is_object() ? fields.find("title") : fields.end();
  const std::string name =
      title != fields.end() && title->is_string() ? title->get<std::string>() : std::string(tr("this workbook"));
  return filled(tr("Do you want to save the changes you made to {title}?"), "{title}", name);
}

void save_changes_body(App& app, DialogState& dialog, DialogFrame& frame) {
  ImGui::PushTextWrapPos(560.0f);
  ImGui::TextUnformatted(save_changes_question(dialog.fields).c_str());
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  if (dialog_button(dialog, std::string(tr("Don't Save")).c_str())) {
    SentCommand close = sent::close_book(true);
    app.dispatch(std::move(close));
    frame.open = false;
  }
  ImGui::SameLine();
  if (dialog_button(dialog, std::string(tr("Cancel")).c_str())) frame.open = false;
  ImGui::SameLine();
  if (dialog_button(dialog, std::string(tr("Save")).c_str())) {
    // A refused entry keeps the question open; the editor's message box says why.
    if (!app.commit_editor()) return;
    // A book without a file goes through Save As; a cancelled or failed save leaves it
    // modified, and then it stays open.
    SentCommand save = sent::save_book();
    app.dispatch(std::move(save));
    auto doc = app.engine.active_document();
    if (doc && !(*doc)->is_dirty()) {
      SentCommand close = sent::close_book(true);
      app.dispatch(std::move(close));
    }
    frame.open = false;
  }
}

namespace {

// Asked when the window is closed while a print job is with the spooler.
void print_pending_body(App& app, DialogState& dialog, DialogFrame& frame) {
  ImGui::PushTextWrapPos(560.0f);
  ImGui::TextUnformatted(
      std::string(tr("A print job is still being sent to the printer. Closing the window stops it.")).c_str());
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  if (dialog_button(dialog, std::string(tr("Close Anyway")).c_str())) {
    app.close_leaving_print_job();
    frame.open = false;
  }
  ImGui::SameLine();
  if (dialog_button(dialog, std::string(tr("Cancel")).c_str())) frame.open = false;
}

std::optional<DialogState> save_changes(DialogOpening& o) {
  return DialogState::make(o.id, "Save Changes?", {{"title", o.param("title")}});
}

std::optional<DialogState> print_pending(DialogOpening& o) { return DialogState::make(o.id, "Printing", engine::JsonValue::object()); }

}  // namespace

extern const DialogRow kSaveChangesDialog = {
    .id = "saveChanges", .open = save_changes, .body = save_changes_body};
extern const DialogRow kPrintPendingDialog = {
    .id = "printPending", .open = print_pending, .body = print_pending_body};

}  // namespace tabulon::ui
