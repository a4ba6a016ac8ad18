// Where each chart kind's marks are laid out.
#include "frame.hpp"
#include "kinds.hpp"

namespace tabulon::chart {

// Sends a chart to the layout that draws its kind, inside the plot rectangle the frame left free.
// Most layouts get only the pieces they take, with axis style and label size worked out here; the
// category and scatter layouts receive the whole chart record. The switch has no default, so a
// kind that matches no case adds no marks.
void layout_kind(Scene& scene, const model::Chart& chart, const ChartData& data, const PlotRect& plot,
                 const TextMeasure& measurer) {
  using model::ChartKind;
  switch (chart.kind) {
    case ChartKind::ColumnClustered:
    case ChartKind::ColumnStacked:
    case ChartKind::ColumnStacked100:
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::LineStacked:
    case ChartKind::Area:
    case ChartKind::AreaStacked:
    case ChartKind::Combo:
      layout_category_chart(scene, measurer, chart, data, plot, false);
      return;
    case ChartKind::BarClustered:
    case ChartKind::BarStacked:
    case ChartKind::BarStacked100:
      // Bars share the layout of the column kinds; apart from the chart's kind, the final flag is
      // what sets them apart.
      layout_category_chart(scene, measurer, chart, data, plot, true);
      return;
    case ChartKind::Scatter:
    case ChartKind::ScatterLines:
    case ChartKind::Bubble:
      // Only the series are handed over, so the categories in data do not reach this layout.
      layout_scatter_chart(scene, measurer, chart, data.series, plot);
      return;
    case ChartKind::Stock:
      layout_stock_chart(scene, measurer, axis_style(chart), data, plot);
      return;
    case ChartKind::Histogram:
      layout_histogram(scene, measurer, chart.data_labels, axis_style(chart), data.series, plot, data_label_text_size(chart));
      return;
    case ChartKind::Waterfall:
      layout_waterfall(scene, measurer, chart.data_labels, axis_style(chart), data, plot, data_label_text_size(chart));
      return;
    case ChartKind::BoxWhisker:
      layout_box_whisker(scene, measurer, axis_style(chart), data.series, plot);
      return;
    case ChartKind::Pie:
    case ChartKind::Doughnut:
    case ChartKind::Sunburst:
      // The pointer leads to the first series of the chart record, not of the data, and is null
      // when the record lists none, since front() on an empty vector is undefined.
      layout_pie(scene, data, plot, chart.data_labels, chart.kind, chart.series.empty() ? nullptr : &chart.series.front(),
                 measurer, data_label_text_size(chart));
      return;
    case ChartKind::Radar:
      layout_radar(scene, data, plot, axis_style(chart), measurer);
      return;
    case ChartKind::Funnel:
      layout_funnel(scene, data, plot, chart.data_labels, measurer, data_label_text_size(chart));
      return;
    case ChartKind::Treemap:
      layout_treemap(scene, data, plot, chart.data_labels, measurer, data_label_text_size(chart));
      return;
  }
}

}  // namespace tabulon::chart
