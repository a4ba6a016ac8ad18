// Chart Title: how the dialog opens, on the chart's own titles, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog chart_title(DialogOpening& o) {
  DialogState d = DialogState::with_command(o.id, "Chart Title", "chart.set",
                                            {text_row("title", "Title:"),
                                             text_row("xTitle", "Horizontal axis title:"),
                                             text_row("yTitle", "Vertical axis title:")},
                                            {{"chart", o.param("chart")}});
  // The titles the chart has, to be edited rather than typed again.
  const engine::JsonValue id = o.param("chart");
  if (id.is_number_unsigned() && o.sheet)
    for (const model::Chart& chart : o.sheet->charts) {
      if (chart.id != id.get<std::uint64_t>()) continue;
      if (chart.title) d.fields["title"] = *chart.title;
      if (chart.x_title) d.fields["xTitle"] = *chart.x_title;
      if (chart.y_title) d.fields["yTitle"] = *chart.y_title;
    }
  return d;
}

}  // namespace

extern const DialogRow kChartTitleDialog = {.id = "chartTitle", .open = chart_title};

}  // namespace tabulon::ui
