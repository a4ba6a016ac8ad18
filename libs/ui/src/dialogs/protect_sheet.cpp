// Protect Sheet: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog protect_sheet(DialogOpening& o) {
  return DialogState::with_command(o.id, "Protect Sheet", "review.protectSheet",
                                   {password_row("password", "protectSheet|Password (optional):"),
                                    note_row("protectSheet|Allow all users of this sheet to:"),
                                    checkbox_row("formatCells", "protectSheet|Format cells"),
                                    checkbox_row("formatColumns", "protectSheet|Format columns"),
                                    checkbox_row("formatRows", "protectSheet|Format rows"),
                                    checkbox_row("insertRows", "protectSheet|Insert rows"),
                                    checkbox_row("deleteRows", "protectSheet|Delete rows"),
                                    checkbox_row("sort", "protectSheet|Sort"),
                                    checkbox_row("autofilter", "protectSheet|Use AutoFilter")},
                                   JsonValue::object());
}

}  // namespace

extern const DialogRow kProtectSheetDialog = {.id = "protectSheet", .open = protect_sheet};

}  // namespace tabulon::ui
