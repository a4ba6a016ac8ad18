// Save a Copy: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog save_copy(DialogOpening& o) {
  return DialogState::make(o.id, "Save a Copy", {{"format", o.param("format")}});
}

}  // namespace

extern const DialogRow kSaveCopyDialog = {.id = "saveCopy", .open = save_copy};

}  // namespace tabulon::ui
