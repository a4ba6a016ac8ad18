// The quick conditional-format rules: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The opening's type picks the rows, and a missing type counts as cellIs. With type cellIs and
// operator between, the form holds value, value2 and preset, in that order.
OpenedDialog cf_quick(DialogOpening& o) {
  const std::string type = o.param_text("type").value_or("cellIs");
  std::vector<FormRow> form;
  if (type == "cellIs") {
    form.push_back(text_row("value", "Format cells that are (value):"));
    // Only between needs a second bound. Any other operator, or none, leaves the single value row.
    if (o.param_text("operator") == "between") form.push_back(text_row("value2", "and:"));
  } else if (type == "timePeriod") {
    form.push_back(choice_row("period", "Format cells that contain a date occurring:",
                              {{"yesterday", "Yesterday"},
                               {"today", "Today"},
                               {"tomorrow", "Tomorrow"},
                               {"last7Days", "In the last 7 days"},
                               {"lastWeek", "Last week"},
                               {"thisWeek", "This week"},
                               {"nextWeek", "Next week"},
                               {"lastMonth", "Last month"},
                               {"thisMonth", "This month"},
                               {"nextMonth", "Next month"}}));
  } else if (type == "containsText") {
    form.push_back(text_row("text", "Format cells that contain the text:"));
  } else {
    // Every type not matched above lands here, so an unfamiliar type string also opens the formula
    // form.
    form.push_back(text_row("formula", "Format values where this formula is true:"));
  }
  // Appended after the branches, so each type ends with the same style choice.
  form.push_back(
      choice_row("preset", "with",
                 {{"lightRedFillDarkRedText", "Light Red Fill with Dark Red Text"},
                  {"yellowFillDarkYellowText", "Yellow Fill with Dark Yellow Text"},
                  {"greenFillDarkGreenText", "Green Fill with Dark Green Text"},
                  {"lightRedFill", "Light Red Fill"},
                  {"redText", "Red Text"},
                  {"redBorder", "Red Border"}}));
  DialogState d = DialogState::with_command(
      o.id, o.param_text("title").value_or("Conditional Formatting"), "home.conditionalFormat",
      std::move(form), {{"preset", "lightRedFillDarkRedText"}, {"period", "today"}});
  // Neither type nor operator has a row, so both are put into the fields by hand to travel with
  // what the user enters. The resolved type is stored, not the raw parameter: an opening without
  // one still sends cellIs.
  d.fields["type"] = type;
  d.fields["operator"] = o.param("operator");
  return d;
}

// The command takes the form's fields as one rule.
void cf_quick_ok(JsonValue& params) { params = JsonValue{{"rule", std::move(params)}}; }

}  // namespace

extern const DialogRow kCfQuickDialog = {
    .id = "cfQuick", .open = cf_quick, .ok_params = cf_quick_ok};

}  // namespace tabulon::ui
