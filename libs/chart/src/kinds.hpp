// The layouts of each chart kind. Those drawn against rectangular axes lay out their own axes
// frame inside `area` (the rectangle the chart frame leaves) and then their marks; pie-like,
// radar, funnel and treemap charts draw straight into the plot rectangle.
//
//   layout_category_chart(scene, measurer, chart, data, area, /*horizontal=*/false);
//   layout_scatter_chart(scene, measurer, chart, data.series, area);
//   layout_waterfall(scene, measurer, chart.data_labels, axis_style(chart), data, area);
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "axes.hpp"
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
void layout_stock_chart(Scene& scene, const TextMeasure& measurer, const AxisStyle& style, const ChartData& data,
                        const PlotRect& area);

/// The first series' values counted into equal-width bins.
void layout_histogram(Scene& scene, const TextMeasure& measurer, bool data_labels, const AxisStyle& style,
                      std::span<const SeriesData> series, const PlotRect& area, float label_size = 9);

/// The first series' values as floating bars of a running total, ending in a total bar.
void layout_waterfall(Scene& scene, const TextMeasure& measurer, bool data_labels, const AxisStyle& style,
                      const ChartData& data, const PlotRect& area, float label_size = 9);

/// One box of quartiles, whiskers, mean and outliers per series.
void layout_box_whisker(Scene& scene, const TextMeasure& measurer, const AxisStyle& style, std::span<const SeriesData> series,
                        const PlotRect& area);

/// Pies, doughnuts and sunbursts: the first series as slices of a full turn from twelve o'clock;
/// a pie's or doughnut's slices pulled out as `first` (the chart's first series, or none) says;
/// slice labels `label_size` units high.
void layout_pie(Scene& scene, const ChartData& data, const PlotRect& plot, bool data_labels, model::ChartKind kind,
                const model::Series* first, const TextMeasure& measurer, float label_size = 9);

/// One spoke per category, value rings, and each series as a closed line.
void layout_radar(Scene& scene, const ChartData& data, const PlotRect& plot, const AxisStyle& style,
                  const TextMeasure& measurer);

/// The first series as centred bars scaled to the largest magnitude, category names to the left.
void layout_funnel(Scene& scene, const ChartData& data, const PlotRect& plot, bool data_labels,
                   const TextMeasure& measurer, float label_size = 9);

/// One treemap tile: the point it shows and its rectangle.
struct TreemapTile {
  std::size_t index = 0;
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const TreemapTile&, const TreemapTile&) = default;
};

/// The part of the plot the squarified layout has not filled yet.
struct TreemapArea {
  double left = 0, top = 0, width = 0, height = 0;
};

/// Places one row of (point, area) pairs along the shorter side of `remaining` and shrinks it.
void layout_treemap_row(const std::vector<std::pair<std::size_t, double>>& row, TreemapArea& remaining,
                        std::vector<TreemapTile>& tiles);

/// The squarified tiles of the positive values among the first 5,000, largest first.
[[nodiscard]] std::vector<TreemapTile> squarify_tiles(const std::vector<std::optional<double>>& values,
                                                      const PlotRect& plot);

/// Tiles of the first series' positive values with their category and value labels.
void layout_treemap(Scene& scene, const ChartData& data, const PlotRect& plot, bool data_labels,
                    const TextMeasure& measurer, float label_size = 9);

}  // namespace tabulon::chart
