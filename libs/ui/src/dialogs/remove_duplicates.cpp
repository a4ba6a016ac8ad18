// Remove Duplicates: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog remove_duplicates(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Remove Duplicates", "data.removeDuplicates",
      {checkbox_row("header", "My data has headers"),
       text_row("columnsText", "Columns (blank = all, e.g. A,C):")},
      {{"header", true}});
}

}  // namespace

extern const DialogRow kRemoveDuplicatesDialog = {
    .id = "removeDuplicates",
    .open = remove_duplicates,
    .ok_params = columns_from_text,
};

}  // namespace tabulon::ui
