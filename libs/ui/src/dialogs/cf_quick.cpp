// The quick conditional-format rules: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog cf_quick(DialogOpening& o) {
  const std::string type = o.param_text("type").value_or("cellIs");
  std::vector<FormRow> form;
  if (type == "cellIs") {
    form.push_back(text_row("value", "cfQuick|Format cells that are (value):"));
    if (o.param_text("operator") == "between") form.push_back(text_row("value2", "cfQuick|and:"));
  } else if (type == "timePeriod") {
    form.push_back(choice_row("period", "cfQuick|Format cells that contain a date occurring:",
                              {{"yesterday", "cfQuick|Yesterday"},
                               {"today", "cfQuick|Today"},
                               {"tomorrow", "cfQuick|Tomorrow"},
                               {"last7Days", "cfQuick|In the last 7 days"},
                               {"lastWeek", "cfQuick|Last week"},
                               {"thisWeek", "cfQuick|This week"},
                               {"nextWeek", "cfQuick|Next week"},
                               {"lastMonth", "cfQuick|Last month"},
                               {"thisMonth", "cfQuick|This month"},
                               {"nextMonth", "cfQuick|Next month"}}));
  } else if (type == "containsText") {
    form.push_back(text_row("text", "cfQuick|Format cells that contain the text:"));
  } else {
    form.push_back(text_row("formula", "cfQuick|Format values where this formula is true:"));
  }
  form.push_back(
      choice_row("preset", "cfQuick|with",
                 {{"lightRedFillDarkRedText", "cfQuick|Light Red Fill with Dark Red Text"},
                  {"yellowFillDarkYellowText", "cfQuick|Yellow Fill with Dark Yellow Text"},
                  {"greenFillDarkGreenText", "cfQuick|Green Fill with Dark Green Text"},
                  {"lightRedFill", "cfQuick|Light Red Fill"},
                  {"redText", "cfQuick|Red Text"},
                  {"redBorder", "cfQuick|Red Border"}}));
  DialogState d = DialogState::with_command(
      o.id, o.param_text("title").value_or("Conditional Formatting"), "home.conditionalFormat",
      std::move(form), {{"preset", "lightRedFillDarkRedText"}, {"period", "today"}});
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
