// Value axes: a nice scale for a data range, its ticks, and the texts of tick and data labels.
//
//   AxisScale scale = nice_axis_scale(3, 97, false);                // {0, 120, 20}
//   AxisNumberFormat format = axis_number_format(series.number_format);
//   for (double v : axis_tick_values(scale)) label(axis_label_text(format, v, scale.step));
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::chart {

/// The ends of an axis and the distance between its major ticks: always finite, min < max,
/// step > 0; normally min and max are multiples of step at most 8 steps apart.
struct AxisScale {
  double min = 0;
  double max = 1;
  double step = 0.2;
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

/// The format of an axis's labels; `general` labels follow the step, not `format`.
struct AxisNumberFormat {
  numfmt::NumberFormatPtr format;
  bool general = true;
};

/// Rounded ends and a step of 1, 2 or 5 times a power of ten for the data range a..b (either
/// order); `force_zero` keeps 0 on the axis. Non-finite bounds count as 0.
[[nodiscard]] AxisScale nice_axis_scale(double a, double b, bool force_zero);

/// The tick values of a scale, ascending, exact multiples of the step: 2 to 51 of them, or
/// just `min` for a scale without a positive span or step.
[[nodiscard]] std::vector<double> axis_tick_values(const AxisScale& scale);

/// The label format for a number-format code; empty or "General" (any case, trimmed) is General.
[[nodiscard]] AxisNumberFormat axis_number_format(std::string_view code);

/// A tick label (with the scale's step) or a data label (without): General labels show as
/// many decimals as the step needs; formatted ones are cut to 40 characters.
[[nodiscard]] std::string axis_label_text(const AxisNumberFormat& format, double value,
                                          std::optional<double> step);

}  // namespace tabulon::chart
