// Series: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Opens the form for filling a series, with a linear series down columns in steps of 1 as its
// defaults, and readies its stop value for the command. The stop box starts without a value.
OpenedDialog series(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Series", "edit.fillSeries",
      {choice_row("direction", "Series in",
                  {{"columns", "Columns"}, {"rows", "Rows"}}),
       choice_row(
           "type", "Type",
           {{"linear", "Linear"}, {"growth", "Growth"}, {"date", "Date"}}),
       choice_row("dateUnit", "Date unit",
                  {{"day", "Day"},
                   {"weekday", "Weekday"},
                   {"month", "Month"},
                   {"year", "Year"}}),
       number_row("step", "Step value:"), text_row("stop", "Stop value:")},
      {{"direction", "columns"}, {"type", "linear"}, {"dateUnit", "day"}, {"step", 1u}});
}

// The stop value as a number, left out when the text is none.
void series_ok(JsonValue& params) {
  const auto stop = params.find("stop");
  std::optional<JsonValue> number;
  // The text "10" is sent as the number 10. Text that decimal_number does not accept, or a value
  // that is no string, removes the key, so the command gets no stop value.
  if (stop != params.end() && stop->is_string()) number = decimal_number(stop->get<std::string>());
  if (number)
    params["stop"] = std::move(*number);
  else
    params.erase("stop");
}

}  // namespace

extern const DialogRow kSeriesDialog = {.id = "series", .open = series, .ok_params = series_ok};

}  // namespace tabulon::ui
