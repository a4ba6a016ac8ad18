// Additive exponential smoothing with additive trend and season: the seasonal period found
// in a series, the fitted model and its point forecasts.
//
//   std::uint64_t m = detect_period(series.values, options);
//   EtsModel model = ets_fit(series.values, m);
//   double next = model.forecast(1.0);     // one step after the last value
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tabulon/functions/forecast_timeline.hpp"

namespace tabulon::functions::stat {

/// A fitted model: the final states after the last value and what the fit found.
struct EtsModel {
  /// Seasonal states; season[j] belongs to the positions t with t mod period = j.
  std::vector<double> season;
  double level = 0.0;
  double trend = 0.0;
  /// Sum of the squared one-step errors of the final pass.
  double sse = 0.0;
  /// The one-step errors y_t - f_t of the final pass.
  std::vector<double> residuals;
  double alpha = 0.0;
  /// The trend is corrected by alpha * beta times the one-step error.
  double beta = 0.0;
  double gamma = 0.0;
  /// The seasonal period used, 0 for none.
  std::uint64_t period = 0;
  std::uint64_t count = 0;

  /// The forecast h >= 0 steps after the last value, interpolated between whole steps.
  [[nodiscard]] double forecast(double h) const;
};

/// The seasonal period: the fixed one, 0 for none, or the lag of the highest autocorrelation
/// peak of the series' residuals about its trend line (0 when no peak is significant).
[[nodiscard]] std::uint64_t detect_period(std::span<const double> y, const EtsOptions& options);

/// Fits the level, trend and seasonal smoothing parameters (a grid, then a simplex search)
/// that minimise the sum of squared one-step errors. A period below 2 means no season.
[[nodiscard]] EtsModel ets_fit(std::span<const double> y, std::uint64_t period);

}  // namespace tabulon::functions::stat
