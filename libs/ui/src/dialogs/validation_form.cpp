// The Data Validation dialog's first fields, from the rule over the active cell, and its rows,
// which follow the chosen type and operator.
#include <array>

#include "dialogs/dialog_open.hpp"
#include "tabulon/model/validation.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr std::array<const char*, 8> kKinds = {"any",  "whole", "decimal",    "list",
                                               "date", "time",  "textLength", "custom"};
constexpr std::array<const char*, 8> kOps = {"between",        "notBetween", "equal",
                                             "notEqual",       "greater",    "less",
                                             "greaterOrEqual", "lessOrEqual"};
constexpr std::array<const char*, 3> kStyles = {"stop", "warning", "information"};

bool covers(const model::Validation& rule, core::CellRef cell) {
  for (const core::RangeRef& range : rule.ranges)
    if (range.start.row <= cell.row && cell.row <= range.end.row && range.start.col <= cell.col &&
        cell.col <= range.end.col)
      return true;
  return false;
}

// The labels of the value rows by type and operator: (first, second).
std::pair<const char*, const char*> value_labels(std::string_view type, std::string_view op) {
  const bool lower_bound =
      op == "between" || op == "notBetween" || op == "greater" || op == "greaterOrEqual";
  const bool upper_bound = op == "less" || op == "lessOrEqual";
  if (type == "date")
    return {lower_bound   ? "dataValidation|Start date:"
            : upper_bound ? "dataValidation|End date:"
                          : "dataValidation|Date:",
            "dataValidation|End date:"};
  if (type == "time")
    return {lower_bound   ? "dataValidation|Start time:"
            : upper_bound ? "dataValidation|End time:"
                          : "dataValidation|Time:",
            "dataValidation|End time:"};
  return {lower_bound   ? "dataValidation|Minimum:"
          : upper_bound ? "dataValidation|Maximum:"
                        : "dataValidation|Value:",
          "dataValidation|Maximum:"};
}

}  // namespace

JsonValue validation_fields_from_rule(const DialogOpening& o) {
  JsonValue fields{{"type", "list"},
                   {"operator", "between"},
                   {"ignoreBlank", true},
                   {"dropdown", true},
                   {"errorStyle", "stop"}};
  if (!o.sheet || !o.document) return fields;
  const core::CellRef active = o.document->selection.active;
  for (const model::Validation& rule : o.sheet->validations) {
    if (!covers(rule, active)) continue;
    fields["type"] = kKinds[static_cast<std::size_t>(rule.kind)];
    fields["operator"] = kOps[static_cast<std::size_t>(rule.op)];
    fields["errorStyle"] = kStyles[static_cast<std::size_t>(rule.error_style)];
    fields["formula1"] = rule.f1;
    if (rule.f2) fields["formula2"] = *rule.f2;
    fields["ignoreBlank"] = rule.allow_blank;
    fields["dropdown"] = rule.in_cell_dropdown;
    fields["inputTitle"] = rule.input_title;
    fields["inputMessage"] = rule.input_message;
    fields["errorTitle"] = rule.error_title;
    fields["errorMessage"] = rule.error_message;
    break;
  }
  return fields;
}

std::vector<FormRow> data_validation_dialog(std::string_view type, std::string_view op) {
  std::vector<FormRow> rows;
  rows.push_back(choice_row("type", "dataValidation|Allow",
                            {{"any", "dataValidation|Any value"},
                             {"whole", "dataValidation|Whole number"},
                             {"decimal", "dataValidation|Decimal"},
                             {"list", "dataValidation|List"},
                             {"date", "dataValidation|Date"},
                             {"time", "dataValidation|Time"},
                             {"textLength", "dataValidation|Text length"},
                             {"custom", "dataValidation|Custom"}}));
  if (type == "list") {
    rows.push_back(text_row("formula1", "dataValidation|Source:"));
    rows.push_back(checkbox_row("ignoreBlank", "dataValidation|Ignore blank"));
    rows.push_back(checkbox_row("dropdown", "dataValidation|In-cell dropdown"));
  } else if (type == "custom") {
    rows.push_back(text_row("formula1", "dataValidation|Formula:"));
    rows.push_back(checkbox_row("ignoreBlank", "dataValidation|Ignore blank"));
  } else if (type == "whole" || type == "decimal" || type == "textLength" || type == "date" ||
             type == "time") {
    rows.push_back(choice_row("operator", "dataValidation|Data",
                              {{"between", "dataValidation|between"},
                               {"notBetween", "dataValidation|not between"},
                               {"equal", "dataValidation|equal to"},
                               {"notEqual", "dataValidation|not equal to"},
                               {"greater", "dataValidation|greater than"},
                               {"less", "dataValidation|less than"},
                               {"greaterOrEqual", "dataValidation|greater than or equal to"},
                               {"lessOrEqual", "dataValidation|less than or equal to"}}));
    const auto [first, second] = value_labels(type, op);
    rows.push_back(text_row("formula1", first));
    if (op == "between" || op == "notBetween") rows.push_back(text_row("formula2", second));
    rows.push_back(checkbox_row("ignoreBlank", "dataValidation|Ignore blank"));
  }
  rows.push_back(text_row("inputMessage", "dataValidation|Input message:"));
  rows.push_back(choice_row("errorStyle", "dataValidation|Error style",
                            {{"stop", "dataValidation|Stop"},
                             {"warning", "dataValidation|Warning"},
                             {"information", "dataValidation|Information"}}));
  rows.push_back(text_row("errorMessage", "dataValidation|Error message:"));
  return rows;
}

}  // namespace tabulon::ui
