// Row Height: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog row_height(DialogOpening& o) {
  const double height =
      o.sheet && o.document
          ? static_cast<double>(o.sheet->row_height(o.document->selection.active.row))
          : 20.0;
  return DialogState::with_command(o.id, "Row Height", "home.rowHeight",
                                   {number_row("height", "Row height (pixels):")},
                                   {{"height", height}});
}

}  // namespace

extern const DialogRow kRowHeightDialog = {.id = "rowHeight", .open = row_height};

}  // namespace tabulon::ui
