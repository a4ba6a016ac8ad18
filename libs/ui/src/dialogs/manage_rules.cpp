// Conditional Formatting Rules Manager: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog manage_rules(DialogOpening& o) {
  return DialogState::make(o.id, "Conditional Formatting Rules Manager", JsonValue::object());
}

}  // namespace

extern const DialogRow kManageRulesDialog = {
    .id = "manageRules", .open = manage_rules, .width = 520.0f};

}  // namespace tabulon::ui
