// Action Journal: the engine's action log, newest first.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog journal(DialogOpening& o) {
  return DialogState::make(o.id, "Action Journal", JsonValue::object());
}

void journal_body(App& app, DialogState&, DialogFrame&) { journal_list(app.engine); }

}  // namespace

extern const DialogRow kJournalDialog = {.id = "journal", .open = journal, .body = journal_body, .width = 520.0f};

}  // namespace tabulon::ui
