// Agent Control: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened agents(DialogOpening& o) {
  return DialogState::make(o.id, "Agent Control", JsonValue::object());
}

}  // namespace

extern const DialogRow kAgentsDialog = {.id = "agents", .open = agents, .width = 520.0f};

}  // namespace tabulon::ui
