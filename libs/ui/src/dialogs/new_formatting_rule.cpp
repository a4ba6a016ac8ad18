// New Formatting Rule: the quick-rule form on its formula field, the dialog the engine asks
// for when a conditional format is added without a rule.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {

extern const DialogRow kCfQuickDialog;

namespace {

using engine::JsonValue;

OpenedDialog new_formatting_rule(DialogOpening& o) {
  const JsonValue params{{"type", "expression"}, {"title", "New Formatting Rule"}};
  DialogOpening quick{o.app, o.id, params, o.document, o.sheet, o.selection, o.active_cell};
  return kCfQuickDialog.open(quick);
}

}  // namespace

extern const DialogRow kNewFormattingRuleDialog = {
    .id = "newFormattingRule", .open = new_formatting_rule,
    .ok_params = [](JsonValue& params) { kCfQuickDialog.ok_params(params); }};

}  // namespace tabulon::ui
