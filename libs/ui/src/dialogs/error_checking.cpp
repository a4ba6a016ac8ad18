// errorChecking: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened error_checking(DialogOpening& o) {
  return with_payload(o, "Error Checking", "formulas.errorChecking");
}

}  // namespace

extern const DialogRow kErrorCheckingDialog = {.id = "errorChecking", .open = error_checking};

}  // namespace tabulon::ui
