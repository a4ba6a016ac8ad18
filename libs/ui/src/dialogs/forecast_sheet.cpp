// Create Forecast Worksheet: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog forecast_sheet(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Create Forecast Worksheet", "data.forecastSheet",
      {text_row("timeline", "forecastSheet|Timeline range (blank: first column of the selection):"),
       text_row("values", "forecastSheet|Values range (blank: second column of the selection):"),
       text_row("end",
                "forecastSheet|Forecast end (date or number; blank: a third of the history):"),
       text_row("forecastStart",
                "forecastSheet|Forecast start (a date or number in the history; blank: after the "
                "last point):"),
       checkbox_row("confidenceInterval", "forecastSheet|Confidence interval"),
       text_row("confidence", "forecastSheet|Confidence level (%):"),
       text_row("seasonality", "forecastSheet|Seasonality (auto, 0 for none, or a season length):"),
       choice_row(
           "fillMissing", "forecastSheet|Fill missing points using",
           {{"interpolate", "forecastSheet|Interpolation"}, {"zeros", "forecastSheet|Zeros"}}),
       choice_row("aggregate", "forecastSheet|Aggregate duplicates using",
                  {{"average", "forecastSheet|Average"},
                   {"count", "forecastSheet|Count"},
                   {"counta", "forecastSheet|CountA"},
                   {"max", "forecastSheet|Max"},
                   {"median", "forecastSheet|Median"},
                   {"min", "forecastSheet|Min"},
                   {"sum", "forecastSheet|Sum"}}),
       checkbox_row("statistics", "forecastSheet|Include forecast statistics"),
       choice_row(
           "chart", "forecastSheet|Chart",
           {{"line", "forecastSheet|Line chart"}, {"column", "forecastSheet|Column chart"}})},
      {{"confidenceInterval", true},
       {"confidence", "95"},
       {"seasonality", "auto"},
       {"fillMissing", "interpolate"},
       {"aggregate", "average"},
       {"chart", "line"}});
}

}  // namespace

extern const DialogRow kForecastSheetDialog = {.id = "forecastSheet", .open = forecast_sheet};

}  // namespace tabulon::ui
