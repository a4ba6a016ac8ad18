// Chart Title: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog chart_title(DialogOpening& o) {
  return DialogState::with_command(o.id, "Chart Title", "chart.set",
                                   {text_row("title", "Title:"),
                                    text_row("xTitle", "Horizontal axis title:"),
                                    text_row("yTitle", "Vertical axis title:")},
                                   {{"chart", o.param("chart")}});
}

}  // namespace

extern const DialogRow kChartTitleDialog = {.id = "chartTitle", .open = chart_title};

}  // namespace tabulon::ui
