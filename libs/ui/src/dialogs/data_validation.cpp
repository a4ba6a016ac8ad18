// Data Validation: how the dialog opens, and its row.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog data_validation(DialogOpening& o) {
  return DialogState::with_command(o.id, "Data Validation", "data.validation",
                                   data_validation_dialog("any", "between"),
                                   validation_fields_from_rule(o));
}

// Only the formulas and settings the chosen type and operator use.
void data_validation_ok(JsonValue& params) {
  const std::string type = text_field_or(params, "type", "any");
  const std::string op = text_field_or(params, "operator", "between");
  const bool formula_type = type != "any" && type != "list" && type != "custom";
  if (!((op == "between" || op == "notBetween") && formula_type)) params.erase("formula2");
  if (!formula_type) params.erase("operator");
  if (type == "any") params.erase("formula1");
  if (type != "list") params.erase("dropdown");
}

}  // namespace

extern const DialogRow kDataValidationDialog = {
    .id = "dataValidation",
    .open = data_validation,
    .body = data_validation_body,
    .ok_params = data_validation_ok,
};

}  // namespace tabulon::ui
