// Column Width: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

// The field starts from the active cell's column, its stored width converted to characters.
// Without both a sheet and a document there is no column to read, so it starts at 8.43.
OpenedDialog column_width(DialogOpening& o) {
  const double chars =
      o.sheet && o.document
          ? column_width_chars(o.sheet->col_width(o.document->selection.active.col))
          : 8.43;
  return DialogState::with_command(o.id, "Column Width", "home.columnWidth",
                                   {number_row("chars", "Column width (characters):")},
                                   {{"chars", chars}});
}

}  // namespace

extern const DialogRow kColumnWidthDialog = {.id = "columnWidth", .open = column_width};

}  // namespace tabulon::ui
