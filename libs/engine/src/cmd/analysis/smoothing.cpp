// The two forecasting tools: the moving average of the last few points and exponential
// smoothing. Both write one column of forecasts, with standard errors beside on request.
#include <cmath>
#include <optional>

#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine::analysis {

using core::CellError;
using core::Value;

namespace {

// The sum of each run of `window` values, at the index of its last value. A short window is
// summed afresh each time, as its average would be; a long one slides and is summed afresh
// once a window, so neither a huge value leaving it nor a long series leaves drift behind.
std::vector<double> window_sums(std::span<const double> x, std::size_t window) {
  constexpr std::size_t kSummedAfresh = 256;
  std::vector<double> sums(x.size(), 0.0);
  double running = 0;
  for (std::size_t i = window - 1; i < x.size(); ++i) {
    const std::size_t first = i + 1 - window;
    if (window <= kSummedAfresh || first % window == 0) {
      running = 0;
      for (std::size_t k = first; k <= i; ++k) running += x[k];
    } else {
      running += x[i] - x[first - 1];
    }
    sums[i] = running;
  }
  return sums;
}

// The forecasts, a missing one #N/A, and with `standardErrors` the root mean square of the
// last `window` forecast errors.
void write_forecasts(ToolReport& report, std::span<const double> series, std::span<const std::optional<double>> forecasts,
                     std::size_t window, const AnalysisParams& p) {
  ReportGrid& grid = report.cells;
  for (std::uint32_t i = 0; i < forecasts.size(); ++i) {
    if (forecasts[i]) {
      report_put_number(grid, i, 0, *forecasts[i]);
    } else {
      report_put_value(grid, i, 0, Value::error(CellError::NA));
    }
  }
  if (!param_flag(p.standard_errors)) return;
  std::size_t missing_before = 0;  // one past the last missing forecast seen so far
  std::vector<double> squared(forecasts.size(), 0.0);
  for (std::size_t i = 0; i < forecasts.size(); ++i) {
    if (!forecasts[i]) continue;
    const double e = series[i] - *forecasts[i];
    squared[i] = e * e;
  }
  const std::vector<double> sums = window_sums(squared, window);
  for (std::size_t i = 0; i < forecasts.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(i);
    if (!forecasts[i]) missing_before = i + 1;
    if (i + 1 < window || i + 1 - window < missing_before) {
      report_put_value(grid, row, 1, Value::error(CellError::NA));
      continue;
    }
    const double sum = sums[i];
    report_put_number(grid, row, 1, sum <= 0 ? 0.0 : std::sqrt(sum / static_cast<double>(window)));
  }
}

}  // namespace

EngineResult<ToolReport> moving_average_tool(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const std::vector<double> x, single_series_input(engine, p));
  const double m = param_number(p.interval).value_or(3);
  const auto n = static_cast<double>(x.size());
  if (!(m >= 1 && m <= n && m == std::floor(m))) {
    return std::unexpected(
        failed_error_from_str("The interval must be a whole number from 1 to the number of data points."));
  }
  const auto window = static_cast<std::size_t>(m);
  std::vector<std::optional<double>> forecasts(x.size());
  const std::vector<double> sums = window_sums(x, window);
  for (std::size_t i = window - 1; i < x.size(); ++i) forecasts[i] = sums[i] / m;
  ToolReport report;
  write_forecasts(report, x, forecasts, window, p);
  return report;
}

EngineResult<ToolReport> exponential_smoothing(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const std::vector<double> x, single_series_input(engine, p));
  const double d = param_number(p.damping).value_or(0.3);
  if (!(d >= 0 && d <= 1)) return std::unexpected(failed_error_from_str("The damping factor must be between 0 and 1."));
  std::vector<std::optional<double>> forecasts(x.size());
  for (std::size_t i = 1; i < x.size(); ++i) {
    forecasts[i] = i == 1 ? x[0] : d * *forecasts[i - 1] + (1 - d) * x[i - 1];
  }
  ToolReport report;
  write_forecasts(report, x, forecasts, 3, p);
  return report;
}

}  // namespace tabulon::engine::analysis
