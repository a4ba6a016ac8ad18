// Save a Copy: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened save_copy(DialogOpening& o) {
  return DialogState::make(o.id, "Save a Copy", {{"format", o.param("format")}});
}

}  // namespace

extern const DialogRow kSaveCopyDialog = {.id = "saveCopy", .open = save_copy};

}  // namespace tabulon::ui
