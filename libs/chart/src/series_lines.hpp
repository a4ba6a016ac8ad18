// Drawing shared by the line-like layouts: series lines broken at gaps, thinned and
// optionally smoothed; point markers; trend-line label texts; category labels.
//
//   draw_series_line(scene, points, series.color, 2.25F, std::nullopt);
//   draw_point_markers(scene, points, series.color);
//   std::string label = category_label(data, 3);   // "4" without category texts
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "frame.hpp"
#include "tabulon/chart/chart.hpp"

namespace tabulon::chart {

/// The screen position of one data point; `present` is false for a gap.
struct SeriesPoint {
  bool present = false;
  float x = 0, y = 0;
};

/// Most points a line run keeps, and an area outline.
inline constexpr std::size_t kLinePointLimit = 2000;
inline constexpr std::size_t kAreaPointLimit = 4000;

/// One `Polyline` per run of two or more present points, thinned to kLinePointLimit; with
/// `clip` (smoothed series) each run of three or more points becomes a Catmull-Rom curve
/// kept inside `clip`.
void draw_series_line(Scene& scene, const std::vector<SeriesPoint>& points, Rgba color, float width,
                      const std::optional<PlotRect>& clip);

/// The points thinned to about `limit`, keeping each unit column's first, lowest, highest and
/// last point; unchanged when there are at most `limit`.
[[nodiscard]] std::vector<Point> decimate_points(std::vector<Point> points, std::size_t limit);

/// A white-edged marker at each present point, at most one per 2 x 2 cell and 5000 in all.
void draw_point_markers(Scene& scene, const std::vector<SeriesPoint>& points, Rgba color);

/// The trend lines' equation and R-squared texts, stacked from the plot's top-right corner
/// while they fit its height.
void draw_trend_labels(Scene& scene, const PlotRect& rect, const std::vector<std::string>& texts,
                       const TextMeasure& measure);

/// The label of category position `index`: its text, else the number index + 1.
[[nodiscard]] std::string category_label(const ChartData& data, std::size_t index);

}  // namespace tabulon::chart
