// Protect Sheet: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Opens the form for review.protectSheet, with an optional password and one checkbox for each
// action that users may still be allowed to perform.
OpenedDialog protect_sheet(DialogOpening& o) {
  // The fields start as an empty object, so no permission is granted beforehand. The names of the
  // checkbox rows are the keys under which the choices are kept, so they must not be translated or
  // changed along with the captions.
  return DialogState::with_command(o.id, "Protect Sheet", "review.protectSheet",
                                   {password_row("password", "Password (optional):"),
                                    note_row("Allow all users of this sheet to:"),
                                    checkbox_row("formatCells", "Format cells"),
                                    checkbox_row("formatColumns", "Format columns"),
                                    checkbox_row("formatRows", "Format rows"),
                                    checkbox_row("insertRows", "Insert rows"),
                                    checkbox_row("deleteRows", "Delete rows"),
                                    checkbox_row("sort", "Sort"),
                                    checkbox_row("autofilter", "Use AutoFilter")},
                                   JsonValue::object());
}

}  // namespace

extern const DialogRow kProtectSheetDialog = {.id = "protectSheet", .open = protect_sheet};

}  // namespace tabulon::ui
