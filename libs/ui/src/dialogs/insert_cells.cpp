// Insert: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog insert_cells(DialogOpening& o) {
  // Whole rows or columns selected: there is nothing to ask, they are inserted at once.
  if (o.document && !o.document->selection.ranges.empty()) {
    const core::RangeRef& last = o.document->selection.ranges.back();
    const bool rows = last.start.col == 0 && last.end.col == core::kMaxCols - 1;
    const bool columns = last.start.row == 0 && last.end.row == core::kLastRow;
    if (rows != columns) {
      o.app.dispatch(rows ? "home.insertRows" : "home.insertColumns");
      return std::nullopt;
    }
  }
  return DialogState::with_command(o.id, "Insert", "home.insertCells",
                                   {choice_row("shift", "Insert",
                                               {{"right", "Shift cells right"},
                                                {"down", "Shift cells down"},
                                                {"row", "Entire row"},
                                                {"column", "Entire column"}})},
                                   {{"shift", "down"}});
}

}  // namespace

extern const DialogRow kInsertCellsDialog = {.id = "insertCells", .open = insert_cells};

}  // namespace tabulon::ui
