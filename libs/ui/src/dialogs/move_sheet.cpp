// Move or Copy: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog move_sheet(DialogOpening& o) {
  std::string names;
  if (o.document)
    for (const auto& sheet : o.document->workbook->sheets)
      names += (names.empty() ? "" : ", ") + sheet->name;
  DialogState d =
      DialogState::with_command(o.id, "Move or Copy", "sheet.move",
                                {number_row("to", "Before sheet (position, 0 = first):"),
                                 checkbox_row("copy", "Create a copy"),
                                 note_row("Sheets: {sheets}", names)},
                                {{"to", 0u}, {"copy", false}});
  if (o.params.is_object() && o.params.contains("sheet")) d.fields["sheet"] = o.param("sheet");
  return d;
}

}  // namespace

extern const DialogRow kMoveSheetDialog = {.id = "moveSheet", .open = move_sheet};

}  // namespace tabulon::ui
