// The layouts of the kinds drawn against rectangular axes. Each lays out its own axes frame
// inside `area` (the rectangle the chart frame leaves) and then its marks.
//
//   layout_category_chart(scene, measurer, chart, data, area, /*horizontal=*/false);
//   layout_scatter_chart(scene, measurer, chart, data.series, area);
//   layout_waterfall(scene, measurer, chart.data_labels, chart.gridlines, data, area);
#pragma once

#include <span>

#include "frame.hpp"

namespace tabulon::chart {

/// Most category positions any layout draws.
inline constexpr std::size_t kMaxCategoryPositions = 20'000;
/// Most positions that still get data labels.
inline constexpr std::size_t kMaxLabelledPositions = 200;

/// Columns, bars, lines, areas and combinations of them against categories; `horizontal`
/// for the bar kinds.
void layout_category_chart(Scene& scene, const TextMeasure& measurer, const model::Chart& chart,
                           const ChartData& data, const PlotRect& area, bool horizontal);

/// Scatter, scatter-line and bubble charts: both axes numeric.
void layout_scatter_chart(Scene& scene, const TextMeasure& measurer, const model::Chart& chart,
                          std::span<const SeriesData> series, const PlotRect& area);

/// High-low lines with candle bodies, close ticks or close dots, by the number of series.
void layout_stock_chart(Scene& scene, const TextMeasure& measurer, bool gridlines, const ChartData& data,
                        const PlotRect& area);

/// The first series' values counted into equal-width bins.
void layout_histogram(Scene& scene, const TextMeasure& measurer, bool data_labels, bool gridlines,
                      std::span<const SeriesData> series, const PlotRect& area);

/// The first series' values as floating bars of a running total, ending in a total bar.
void layout_waterfall(Scene& scene, const TextMeasure& measurer, bool data_labels, bool gridlines,
                      const ChartData& data, const PlotRect& area);

/// One box of quartiles, whiskers, mean and outliers per series.
void layout_box_whisker(Scene& scene, const TextMeasure& measurer, bool gridlines, std::span<const SeriesData> series,
                        const PlotRect& area);

}  // namespace tabulon::chart
