// Protect Structure and Windows: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog protect_workbook(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Protect Structure and Windows", "review.protectWorkbook",
      {password_row("password", "Password (optional):"),
       note_row("Protect workbook for: Structure (sheets can't be added, moved, "
                "renamed, hidden or deleted).")},
      {{"on", true}});
}

}  // namespace

extern const DialogRow kProtectWorkbookDialog = {.id = "protectWorkbook", .open = protect_workbook};

}  // namespace tabulon::ui
