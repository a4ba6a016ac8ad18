// Unprotect Sheet: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog unprotect_sheet(DialogOpening& o) {
  return DialogState::with_command(o.id, "Unprotect Sheet", "review.unprotectSheet",
                                   {password_row("password", "Password:")},
                                   JsonValue::object());
}

}  // namespace

extern const DialogRow kUnprotectSheetDialog = {.id = "unprotectSheet", .open = unprotect_sheet};

}  // namespace tabulon::ui
