// Insert Paste: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog insert_paste(DialogOpening& o) {
  return DialogState::with_command(o.id, "Insert Paste", "home.insertCopiedCells",
                                   {choice_row("shift", "Insert",
                                               {{"right", "Shift cells right"},
                                                {"down", "Shift cells down"}})},
                                   {{"shift", "down"}});
}

}  // namespace

extern const DialogRow kInsertPasteDialog = {.id = "insertPaste", .open = insert_paste};

}  // namespace tabulon::ui
