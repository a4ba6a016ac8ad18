// The rectangular axes shared by every kind drawn against them: the plot rectangle left
// inside the tick and category labels, gridlines, base and zero lines, and the value mapping.
//
//   ValueAxis y{axis_number_format("General"), nice_axis_scale(0, 97, true)};
//   PlotRect plot = layout_axes_frame(scene, measurer, area, CategoryAxis{labels}, y, std::nullopt, false, AxisStyle{});
//   if (is_drawable(plot)) { float top = plot.bottom() - value_fraction(v, y.scale) * plot.height; }
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "axis.hpp"
#include "frame.hpp"

namespace tabulon::chart {

/// The smallest and largest of the numbers taken, NaN ignored; empty until one is taken.
struct ValueRange {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void take(double v) noexcept {
    if (std::isnan(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  [[nodiscard]] bool empty() const noexcept { return lo > hi; }
};

/// A numeric axis: its scale and the format of its tick labels.
struct ValueAxis {
  AxisNumberFormat format;
  AxisScale scale;
};

/// One equal slot per label along the axis, the first at its start.
struct CategoryAxis {
  std::span<const std::string> labels;
};

/// The axis across which the marks are spread.
using XAxis = std::variant<CategoryAxis, ValueAxis>;

/// How the axes are drawn: with gridlines or not, and their labels' sizes in chart units (the
/// category or X axis's, and the value axes').
struct AxisStyle {
  bool gridlines = true;
  float label_size = 9;
  float value_label_size = 9;
};

/// The chart's own axis style.
[[nodiscard]] AxisStyle axis_style(const model::Chart& chart) noexcept;

/// Where v lies on the scale: 0 at min, 1 at max, clamped to [-0.5, 1.5]; 0 for a value that
/// is not finite or a scale without a positive finite span.
[[nodiscard]] double value_fraction(double v, const AxisScale& scale) noexcept;

/// Whether a plot rectangle is large enough to draw marks in (both sides finite and above 4).
[[nodiscard]] bool is_drawable(const PlotRect& plot) noexcept;

/// Reserves the label margins inside `area`, appends gridlines, tick labels, the base line and
/// the category or X labels, and returns the plot rectangle (also when it is too small to draw
/// in, and then nothing is appended). `horizontal` lays the values along the bottom (bars); the
/// secondary axis is drawn only in the vertical orientation.
[[nodiscard]] PlotRect layout_axes_frame(Scene& scene, const TextMeasure& measurer, const PlotRect& area,
                                         const XAxis& x_axis, const ValueAxis& y_axis,
                                         const std::optional<ValueAxis>& y2_axis, bool horizontal,
                                         const AxisStyle& style);

}  // namespace tabulon::chart
