// the start page: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened start(DialogOpening& o) {
  return DialogState::make(o.id, kProgramTitle, JsonValue::object());
}

}  // namespace

extern const DialogRow kStartDialog = {.id = "start", .open = start};

}  // namespace tabulon::ui
