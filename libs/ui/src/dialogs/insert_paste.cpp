// Insert Paste: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened insert_paste(DialogOpening& o) {
  return DialogState::with_command(o.id, "Insert Paste", "home.insertCopiedCells",
                                   {choice_row("shift", "insertPaste|Insert",
                                               {{"right", "insertPaste|Shift cells right"},
                                                {"down", "insertPaste|Shift cells down"}})},
                                   {{"shift", "down"}});
}

}  // namespace

extern const DialogRow kInsertPasteDialog = {.id = "insertPaste", .open = insert_paste};

}  // namespace tabulon::ui
