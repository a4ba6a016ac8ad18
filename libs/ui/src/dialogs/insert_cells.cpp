// Insert: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog insert_cells(DialogOpening& o) {
  return DialogState::with_command(o.id, "Insert", "home.insertCells",
                                   {choice_row("shift", "insertCells|Insert",
                                               {{"right", "insertCells|Shift cells right"},
                                                {"down", "insertCells|Shift cells down"},
                                                {"row", "insertCells|Entire row"},
                                                {"column", "insertCells|Entire column"}})},
                                   {{"shift", "down"}});
}

}  // namespace

extern const DialogRow kInsertCellsDialog = {.id = "insertCells", .open = insert_cells};

}  // namespace tabulon::ui
