// Pick From List: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog pick_list(DialogOpening& o) {
  return DialogState::make(o.id, "Pick From List", JsonValue::object());
}

}  // namespace

extern const DialogRow kPickListDialog = {.id = "pickList", .open = pick_list};

}  // namespace tabulon::ui
