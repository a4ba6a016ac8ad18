// Agent Control: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog agents(DialogOpening& o) {
  return DialogState::make(o.id, "Agent Control", JsonValue::object());
}

}  // namespace

extern const DialogRow kAgentsDialog = {.id = "agents", .open = agents, .width = 520.0f};

}  // namespace tabulon::ui
