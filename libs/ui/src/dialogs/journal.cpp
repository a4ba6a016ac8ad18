// Action Journal: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog journal(DialogOpening& o) {
  return DialogState::make(o.id, "Action Journal", JsonValue::object());
}

}  // namespace

extern const DialogRow kJournalDialog = {.id = "journal", .open = journal, .width = 520.0f};

}  // namespace tabulon::ui
