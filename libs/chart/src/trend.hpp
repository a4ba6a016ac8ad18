// Trend lines of a series: least-squares fits in a transformed, rescaled domain, their
// equation and R-squared texts, legend names, and the clipped curves drawn into a plot.
//
//   std::optional<TrendFit> fit = fit_trendline(line, points);       // points: (x, y) pairs
//   std::string equation = trend_equation_text(*fit);                // "y = 2x + 1"
//   trend_legend_name(line.kind, "Sales");   // "Linear (Sales)", "3 per. Mov. Avg. (Sales)"
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/chart/chart.hpp"
#include "tabulon/model/chart.hpp"

namespace tabulon::chart {

/// A data point in data units (for category charts x is the category number from 1).
struct DataPoint {
  double x = 0, y = 0;
  friend bool operator==(const DataPoint&, const DataPoint&) = default;
};

/// A successful fit. The fitted domain is (ln x or x, ln y or y) by kind; `coefficients`
/// multiply powers of its X, `scaled_coefficients` powers of t = (X - centre) / scale.
struct TrendFit {
  std::optional<double> r_squared;  ///< in the fitted domain; absent when undefined
  std::vector<double> coefficients;
  std::vector<double> scaled_coefficients;
  model::TrendlineKind kind;
  double centre = 0;
  double scale = 1;  ///< always positive and finite
};

/// The fit of a trend line to the points; nothing for moving averages, too few usable points,
/// no spread of X or an ill-conditioned system.
[[nodiscard]] std::optional<TrendFit> fit_trendline(const model::Trendline& line, std::span<const DataPoint> points);

/// The fitted curve at x; nothing where the kind is undefined or the value is not finite.
[[nodiscard]] std::optional<double> trend_value(const TrendFit& fit, double x);

/// The averages of every run of `period` (limited to 2..255) consecutive finite points, each
/// at the x of its run's last point.
[[nodiscard]] std::vector<DataPoint> moving_average_points(std::span<const DataPoint> points, std::uint32_t period);

/// A number as trend texts write it: up to 4 decimals, scientific outside 1e-4 .. 1e11.
[[nodiscard]] std::string trend_number_text(double v);
/// "y = 2x² - 3x + 1", "y = 1.5e^(0.2x)", "y = 2x^2", "y = 2.5ln(x) - 0.3".
[[nodiscard]] std::string trend_equation_text(const TrendFit& fit);
/// "R² = 0.98", or "R² = #N/A" without a value.
[[nodiscard]] std::string trend_r_squared_text(std::optional<double> r_squared);

/// Whether a chart or series of this kind draws its trend lines (and may extend its axis with them).
[[nodiscard]] bool draws_trendlines(model::ChartKind kind) noexcept;

/// The kind's short label, then the series name in parentheses.
[[nodiscard]] std::string trend_legend_name(const model::TrendlineKind& kind, std::string_view series_name);

/// Maps a data point to plot fractions, the plot being the unit square.
using TrendNormaliser = std::function<DataPoint(DataPoint)>;
/// Maps plot fractions to a scene point.
using TrendMapper = std::function<Point(double, double)>;

/// Draws the first 16 trend lines of one series over its points, clipped to the plot, and
/// appends their equation and R-squared texts to `texts`.
void draw_trendlines(Scene& scene, std::span<const TrendlineData> lines, std::span<const DataPoint> points,
                     const TrendNormaliser& normalise, const TrendMapper& map, std::vector<std::string>& texts);

}  // namespace tabulon::chart
