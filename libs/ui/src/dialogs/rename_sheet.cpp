// Rename Sheet: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog rename_sheet(DialogOpening& o) {
  return DialogState::with_command(o.id, "Rename Sheet", "sheet.rename",
                                   {text_row("name", "Name:")},
                                   {{"name", o.sheet ? JsonValue(o.sheet->name) : JsonValue()}});
}

}  // namespace

extern const DialogRow kRenameSheetDialog = {.id = "renameSheet", .open = rename_sheet};

}  // namespace tabulon::ui
