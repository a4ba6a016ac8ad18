// Formula Builder: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog insert_function(DialogOpening& o) {
  return DialogState::make(o.id, "Formula Builder", {{"category", "Most Recently Used"}});
}

}  // namespace

extern const DialogRow kInsertFunctionDialog = {
    .id = "insertFunction", .open = insert_function, .width = 520.0f};

}  // namespace tabulon::ui
