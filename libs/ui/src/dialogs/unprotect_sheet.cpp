// Unprotect Sheet: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened unprotect_sheet(DialogOpening& o) {
  return DialogState::with_command(o.id, "Unprotect Sheet", "review.unprotectSheet",
                                   {password_row("password", "unprotectSheet|Password:")},
                                   JsonValue::object());
}

}  // namespace

extern const DialogRow kUnprotectSheetDialog = {.id = "unprotectSheet", .open = unprotect_sheet};

}  // namespace tabulon::ui
