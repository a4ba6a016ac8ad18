// Delete: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

// Opens with "shift" set to "up", so pressing OK at once asks for the cells below to move up. The
// row has no hook for OK, so the chosen value, such as "row", goes to the command just as listed
// here.
OpenedDialog delete_cells(DialogOpening& o) {
  return DialogState::with_command(o.id, "Delete", "home.deleteCells",
                                   {choice_row("shift", "Delete",
                                               {{"left", "Shift cells left"},
                                                {"up", "Shift cells up"},
                                                {"row", "Entire row"},
                                                {"column", "Entire column"}})},
                                   {{"shift", "up"}});
}

}  // namespace

extern const DialogRow kDeleteCellsDialog = {.id = "deleteCells", .open = delete_cells};

}  // namespace tabulon::ui
