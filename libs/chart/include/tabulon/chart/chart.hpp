// Charts drawn from the workbook: a chart record's series resolved against the cells
// (`build_chart_data`), then laid out into a scene for a box (`layout_chart`). Both are pure
// and rebuilt on every drawing; nothing is kept between calls.
//
//   ChartData data = build_chart_data(workbook, sheet_index, chart);
//   Scene scene = layout_chart(chart, data, width, height, measurer);
//   // draw scene translated to the chart's position, scaled by the zoom
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tabulon/chart/scene.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::chart {

/// A trend line as the record holds it, with the colour it is drawn in.
struct TrendlineData {
  model::Trendline line;
  Rgba color;  ///< its own colour, else the series colour
  friend bool operator==(const TrendlineData&, const TrendlineData&) = default;
};

/// One series resolved: numbers (absent where a cell holds no finite number), display name,
/// colour and the kind it is drawn as.
struct SeriesData {
  std::string name;  ///< never empty
  std::vector<std::optional<double>> values;
  std::vector<TrendlineData> trendlines;
  std::string number_format = "General";  ///< of the values' top-left cell
  std::optional<std::vector<std::optional<double>>> x_values;  ///< scatter and bubble series
  std::optional<std::vector<std::optional<double>>> bubble_sizes;
  Rgba color;
  bool secondary = false;
  bool smooth = false;
  model::ChartKind kind = model::ChartKind::ColumnClustered;  ///< never Combo
  friend bool operator==(const SeriesData&, const SeriesData&) = default;
};

/// The colours the chart's titles are stored with, resolved; each absent one takes its default.
struct TitleColors {
  std::optional<Rgba> title, x_title, y_title;
  friend bool operator==(const TitleColors&, const TitleColors&) = default;
};

/// The resolved data of one chart.
struct ChartData {
  std::vector<std::string> categories;
  std::vector<SeriesData> series;
  std::vector<Rgba> point_colors;  ///< palette colours of the first (at most 36) positions
  TitleColors title_colors;
  friend bool operator==(const ChartData&, const ChartData&) = default;
};

/// The chart's series evaluated on the workbook; `sheet` holds the chart (references without
/// a sheet name, and formulas, are read there). Never fails: problems become absent values.
[[nodiscard]] ChartData build_chart_data(const model::Workbook& workbook, std::size_t sheet,
                                         const model::Chart& chart);

/// The chart's scene in a box of `width` x `height` chart units, clipped to the box; empty
/// for a box side that is not finite or outside 1 .. 1e7.
[[nodiscard]] Scene layout_chart(const model::Chart& chart, const ChartData& data, float width, float height,
                                 const TextMeasure& measurer);

}  // namespace tabulon::chart
