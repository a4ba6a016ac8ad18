// The Data Validation dialog's first fields, from the rule over the active cell, and its rows,
// which follow the chosen type and operator.
#include <array>

#include "dialogs/dialog_open.hpp"
#include "tabulon/model/validation.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Supplies the starting values of the data validation form and the rows that show them. The values
// begin as defaults and are overwritten by the first rule that covers the active cell; the rows
// are then built from the type and operator passed in, with value_labels naming the value fields.
// The strings in these three tables are also the values of the choice rows, so both places must
// change together.
constexpr std::array<const char*, 8> kKinds = {"any",  "whole", "decimal",    "list",
                                               "date", "time",  "textLength", "custom"};
constexpr std::array<const char*, 8> kOps = {"between",        "notBetween", "equal",
                                             "notEqual",       "greater",    "less",
                                             "greaterOrEqual", "lessOrEqual"};
constexpr std::array<const char*, 3> kStyles = {"stop", "warning", "information"};

// Both ends of a range count: B2:C4 covers C4 but not D4. The test relies on start being above and
// left of end. A rule without ranges covers nothing.
bool covers(const model::Validation& rule, core::CellRef cell) {
  for (const core::RangeRef& range : rule.ranges)
    if (range.start.row <= cell.row && cell.row <= range.end.row && range.start.col <= cell.col &&
        cell.col <= range.end.col)
      return true;
  return false;
}

// The labels of the value rows by type and operator: (first, second).
std::pair<const char*, const char*> value_labels(std::string_view type, std::string_view op) {
  // An operator with a single value is named after the side it limits: "greater" gives "Minimum:",
  // "less" gives "Maximum:", and "equal", being neither, gives "Value:". For dates "less" gives
  // "End date:". The second label matters only for the two between operators, which open with the
  // lower bound.
  const bool lower_bound =
      op == "between" || op == "notBetween" || op == "greater" || op == "greaterOrEqual";
  const bool upper_bound = op == "less" || op == "lessOrEqual";
  if (type == "date")
    return {lower_bound   ? "Start date:"
            : upper_bound ? "End date:"
                          : "Date:",
            "End date:"};
  if (type == "time")
    return {lower_bound   ? "Start time:"
            : upper_bound ? "End time:"
                          : "Time:",
            "End time:"};
  return {lower_bound   ? "Minimum:"
          : upper_bound ? "Maximum:"
                        : "Value:",
          "Maximum:"};
}

}  // namespace

JsonValue validation_fields_from_rule(const DialogOpening& o) {
  JsonValue fields{{"type", "list"},
                   {"operator", "between"},
                   {"ignoreBlank", true},
                   {"dropdown", true},
                   {"errorStyle", "stop"}};
  // Without a sheet or document there is no active cell to look up, so the defaults stand: a list
  // with a dropdown that stops on errors.
  if (!o.sheet || !o.document) return fields;
  const core::CellRef active = o.document->selection.active;
  // The search ends at the first covering rule, so when rules overlap the earlier one fills the
  // form.
  for (const model::Validation& rule : o.sheet->validations) {
    if (!covers(rule, active)) continue;
    // The enum's number is used directly as the table index, here and in the next two lines. The
    // tables must keep the order of the enums, and a new enum value needs an entry at its own
    // position.
    fields["type"] = kKinds[static_cast<std::size_t>(rule.kind)];
    fields["operator"] = kOps[static_cast<std::size_t>(rule.op)];
    fields["errorStyle"] = kStyles[static_cast<std::size_t>(rule.error_style)];
    fields["formula1"] = rule.f1;
    // The field is left out when the rule has no second formula.
    if (rule.f2) fields["formula2"] = *rule.f2;
    fields["ignoreBlank"] = rule.allow_blank;
    fields["dropdown"] = rule.in_cell_dropdown;
    // This title and errorTitle have no row in data_validation_dialog; they enter the fields here
    // as the rule has them.
    fields["inputTitle"] = rule.input_title;
    fields["inputMessage"] = rule.input_message;
    fields["errorTitle"] = rule.error_title;
    fields["errorMessage"] = rule.error_message;
    break;
  }
  return fields;
}

// The rows depend on both arguments, so they have to be built again after either choice changes.
// For "any" or an unknown type only the type choice and the three message rows appear.
std::vector<FormRow> data_validation_dialog(std::string_view type, std::string_view op) {
  std::vector<FormRow> rows;
  rows.push_back(choice_row("type", "Allow",
                            {{"any", "Any value"},
                             {"whole", "Whole number"},
                             {"decimal", "Decimal"},
                             {"list", "List"},
                             {"date", "Date"},
                             {"time", "Time"},
                             {"textLength", "Text length"},
                             {"custom", "Custom"}}));
  if (type == "list") {
    // The field formula1 serves as list source, custom formula or first value; only its label
    // changes with the type.
    rows.push_back(text_row("formula1", "Source:"));
    rows.push_back(checkbox_row("ignoreBlank", "Ignore blank"));
    rows.push_back(checkbox_row("dropdown", "In-cell dropdown"));
  } else if (type == "custom") {
    rows.push_back(text_row("formula1", "Formula:"));
    rows.push_back(checkbox_row("ignoreBlank", "Ignore blank"));
  } else if (type == "whole" || type == "decimal" || type == "textLength" || type == "date" ||
             type == "time") {
    rows.push_back(choice_row("operator", "Data",
                              {{"between", "between"},
                               {"notBetween", "not between"},
                               {"equal", "equal to"},
                               {"notEqual", "not equal to"},
                               {"greater", "greater than"},
                               {"less", "less than"},
                               {"greaterOrEqual", "greater than or equal to"},
                               {"lessOrEqual", "less than or equal to"}}));
    const auto [first, second] = value_labels(type, op);
    rows.push_back(text_row("formula1", first));
    // The second value has a row only when the operator takes two. For "whole" with "between" the
    // rows read "Minimum:" and "Maximum:"; with "equal" there is just "Value:".
    if (op == "between" || op == "notBetween") rows.push_back(text_row("formula2", second));
    rows.push_back(checkbox_row("ignoreBlank", "Ignore blank"));
  }
  rows.push_back(text_row("inputMessage", "Input message:"));
  rows.push_back(choice_row("errorStyle", "Error style",
                            {{"stop", "Stop"},
                             {"warning", "Warning"},
                             {"information", "Information"}}));
  rows.push_back(text_row("errorMessage", "Error message:"));
  return rows;
}

}  // namespace tabulon::ui
