// Remove Duplicates: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened remove_duplicates(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Remove Duplicates", "data.removeDuplicates",
      {checkbox_row("header", "removeDuplicates|My data has headers"),
       text_row("columnsText", "removeDuplicates|Columns (blank = all, e.g. A,C):")},
      {{"header", true}});
}

}  // namespace

extern const DialogRow kRemoveDuplicatesDialog = {
    .id = "removeDuplicates",
    .open = remove_duplicates,
    .ok_params = columns_from_text,
};

}  // namespace tabulon::ui
