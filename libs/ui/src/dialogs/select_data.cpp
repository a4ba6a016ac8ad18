// Select Data Source: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog select_data(DialogOpening& o) {
  const JsonValue chart_id = o.param("chart");
  const model::Chart* chart = nullptr;
  if (chart_id.is_number_unsigned() && o.sheet)
    for (const model::Chart& candidate : o.sheet->charts)
      if (candidate.id == chart_id.get<std::uint64_t>()) chart = &candidate;
  if (!chart) return refuse(o, "Select Data", "Select a chart first.");
  const std::string source = chart->source.value_or("");
  const std::string categories =
      chart->series.empty() ? std::string() : chart->series.front().categories.value_or("");
  JsonValue names = JsonValue::array();
  const chart::ChartData data =
      chart::build_chart_data(*o.document->workbook, o.document->workbook->active_sheet, *chart);
  for (const chart::SeriesData& series : data.series) names.push_back(series.name);
  return DialogState::make(o.id, "Select Data Source",
                           {{"chart", chart->id},
                            {"range", formula_ref_text(source)},
                            {"range0", formula_ref_text(source)},
                            {"categories", formula_ref_text(categories)},
                            {"categories0", formula_ref_text(categories)},
                            {"names", std::move(names)},
                            {"remove", JsonValue::array()}});
}

}  // namespace

extern const DialogRow kSelectDataDialog = {.id = "selectData", .open = select_data};

}  // namespace tabulon::ui
