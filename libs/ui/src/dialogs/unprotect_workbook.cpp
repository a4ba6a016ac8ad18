// Unprotect Workbook: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog unprotect_workbook(DialogOpening& o) {
  return DialogState::with_command(o.id, "Unprotect Workbook", "review.protectWorkbook",
                                   {password_row("password", "Password:")},
                                   {{"on", false}});
}

}  // namespace

extern const DialogRow kUnprotectWorkbookDialog = {.id = "unprotectWorkbook",
                                                   .open = unprotect_workbook};

}  // namespace tabulon::ui
