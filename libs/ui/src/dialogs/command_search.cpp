// Search Commands: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog command_search(DialogOpening& o) {
  return DialogState::make(o.id, "Search Commands", JsonValue::object());
}

}  // namespace

extern const DialogRow kCommandSearchDialog = {
    .id = "commandSearch", .open = command_search, .width = 520.0f};

}  // namespace tabulon::ui
