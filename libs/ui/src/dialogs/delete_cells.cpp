// Delete: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog delete_cells(DialogOpening& o) {
  return DialogState::with_command(o.id, "Delete", "home.deleteCells",
                                   {choice_row("shift", "deleteCells|Delete",
                                               {{"left", "deleteCells|Shift cells left"},
                                                {"up", "deleteCells|Shift cells up"},
                                                {"row", "deleteCells|Entire row"},
                                                {"column", "deleteCells|Entire column"}})},
                                   {{"shift", "up"}});
}

}  // namespace

extern const DialogRow kDeleteCellsDialog = {.id = "deleteCells", .open = delete_cells};

}  // namespace tabulon::ui
