// Name Manager: how the dialog opens, and its row.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog name_manager(DialogOpening& o) {
  return DialogState::make(o.id, "Name Manager", JsonValue::object());
}

}  // namespace

extern const DialogRow kNameManagerDialog = {
    .id = "nameManager",
    .open = name_manager,
    .body = close_row_body,
    .width = 520.0f,
};

}  // namespace tabulon::ui
