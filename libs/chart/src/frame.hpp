// The frame every chart shares: the plot rectangle it hands to the kind layouts and the
// bounded copy of the data they draw from.
//
//   ChartData bounded = bounded_copy(data);
//   PlotRect plot{10, 32.2F, 380, 257.8F};
//   layout_kind(scene, chart, bounded, plot, measurer);
#pragma once

#include <optional>

#include "tabulon/chart/chart.hpp"

namespace tabulon::chart {

/// The part of the box still free for the chart's marks, in chart units.
struct PlotRect {
  float left = 0, top = 0, width = 0, height = 0;
  [[nodiscard]] float right() const noexcept { return left + width; }
  [[nodiscard]] float bottom() const noexcept { return top + height; }
  friend bool operator==(const PlotRect&, const PlotRect&) = default;
};

/// Most series, values (and categories, point colours) and trend lines per series a layout
/// works on.
inline constexpr std::size_t kMaxLayoutSeries = 255;
inline constexpr std::size_t kMaxLayoutValues = 100'000;
inline constexpr std::size_t kMaxLayoutTrendlines = 16;

/// The data cut to the layout limits, every value finite and within +-1e300 or absent.
[[nodiscard]] ChartData bounded_copy(const ChartData& data);
/// The data itself when it is within the layout limits already (as built from a workbook it
/// usually is), else its bounded copy, kept in `storage`.
[[nodiscard]] const ChartData& bounded_data(const ChartData& data, std::optional<ChartData>& storage);

/// The chart's texts in chart units (the anchor's pixels, 96/72 of a point), each at its
/// stored point size, else the chart's own, else the defaults: 14 points for the title, 10 for
/// the rest. The axis label sizes are the category (or X) axis's and the value axes'.
[[nodiscard]] float title_text_size(const model::Chart& chart) noexcept;
[[nodiscard]] float legend_text_size(const model::Chart& chart) noexcept;
[[nodiscard]] float axis_label_text_size(const model::Chart& chart) noexcept;
[[nodiscard]] float value_axis_label_text_size(const model::Chart& chart) noexcept;
[[nodiscard]] float data_label_text_size(const model::Chart& chart) noexcept;
[[nodiscard]] float axis_title_text_size(const model::Chart& chart) noexcept;

/// Whether the kind draws against axes (and so gets axis titles).
[[nodiscard]] bool is_axis_kind(model::ChartKind kind) noexcept;

/// The chart area, title, legend and (for axis kinds) axis titles of a box already checked;
/// the plot rectangle left for the kind's marks, or nothing when there is no room or no series.
[[nodiscard]] std::optional<PlotRect> layout_frame(Scene& scene, const model::Chart& chart, const ChartData& bounded,
                                                   float width, float height, const TextMeasure& measurer);

/// The marks of the chart's kind inside the plot rectangle.
void layout_kind(Scene& scene, const model::Chart& chart, const ChartData& data, const PlotRect& plot,
                 const TextMeasure& measurer);

}  // namespace tabulon::chart
