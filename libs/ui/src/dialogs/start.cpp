// The start page: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog start(DialogOpening& o) {
  return DialogState::make(o.id, kProgramTitle, JsonValue::object());
}

}  // namespace

extern const DialogRow kStartDialog = {.id = "start", .open = start};

}  // namespace tabulon::ui
