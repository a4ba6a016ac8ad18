// Create Forecast Worksheet: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

// Builds the first state of a form that needs no drawing code of its own: a command id, the rows
// to show and the values they start with, joined by field name. Fields without a starting value,
// such as "timeline" or "statistics", show as blank or unticked and stay absent until the user
// changes them, because the form's controls write only on a change.
OpenedDialog forecast_sheet(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Create Forecast Worksheet", "data.forecastSheet",
      {text_row("timeline", "Timeline range (blank: first column of the selection):"),
       text_row("values", "Values range (blank: second column of the selection):"),
       text_row("end",
                "Forecast end (date or number; blank: a third of the history):"),
       text_row("forecastStart",
                "Forecast start (a date or number in the history; blank: after the "
                "last point):"),
       checkbox_row("confidenceInterval", "Confidence interval"),
       text_row("confidence", "Confidence level (%):"),
       text_row("seasonality", "Seasonality (auto, 0 for none, or a season length):"),
       choice_row(
           "fillMissing", "Fill missing points using",
           {{"interpolate", "Interpolation"}, {"zeros", "Zeros"}}),
       choice_row("aggregate", "Aggregate duplicates using",
                  {{"average", "Average"},
                   {"count", "Count"},
                   {"counta", "CountA"},
                   {"max", "Max"},
                   {"median", "Median"},
                   {"min", "Min"},
                   {"sum", "Sum"}}),
       checkbox_row("statistics", "Include forecast statistics"),
       choice_row(
           "chart", "Chart",
           {{"line", "Line chart"}, {"column", "Column chart"}})},
      {{"confidenceInterval", true},
       {"confidence", "95"},
       {"seasonality", "auto"},
       {"fillMissing", "interpolate"},
       {"aggregate", "average"},
       {"chart", "line"}});
}

}  // namespace

// With no body named, the generic form draws the rows. Each starting choice must equal one of its
// row's option values, as "interpolate" does, or no button would appear selected.
extern const DialogRow kForecastSheetDialog = {.id = "forecastSheet", .open = forecast_sheet};

}  // namespace tabulon::ui
