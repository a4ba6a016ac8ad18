// Regression and exponential-smoothing forecasts over large ranges, called through the
// registry as a formula would.
//
//   functions_bench --benchmark_filter='BM_(ForecastEts|Linest)' --benchmark_min_time=0.5
// time_per_item is the time per observation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_support.hpp"
#include "tabulon/functions/function_context.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using core::Array;

// Times two registered functions on synthetic data whose answer is known beforehand. Each
// benchmark draws its data from a fixed seed, so runs of one build see the same input, and
// range_of wraps the flat row-major numbers as an argument flagged true, unlike the scalar
// arguments. Building the input and looking up the function happen before the timed loop. The
// checks come after it and stop the run if the last result strays from the formula that made the
// data.
FunctionArg range_of(std::size_t rows, std::size_t cols, const std::vector<double>& xs) {
  std::vector<Value> cells;
  cells.reserve(xs.size());
  for (double x : xs) cells.push_back(Value::number(x));
  auto array = Array::create(rows, cols, std::move(cells));
  if (!array) fail("building a range");
  return FunctionArg{Value::from_array(std::move(*array)), true};
}

// LINEST(y, x, TRUE, TRUE) with y = 1 + sum of (j + 1) x_j plus noise.
void BM_Linest_Stats(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto k = static_cast<std::size_t>(state.range(1));
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  std::vector<double> xs(n * k);
  std::vector<double> ys(n);
  for (std::size_t row = 0; row < n; ++row) {
    // The noise is small beside x, whose spread is 10, so over 100,000 rows the fitted slopes stay
    // far inside the 1e-3 tolerance checked below.
    double y = 1.0 + 0.01 * normal(rng);
    for (std::size_t col = 0; col < k; ++col) {
      const double x = normal(rng) * 10.0 + static_cast<double>(col);
      xs[row * k + col] = x;
      y += static_cast<double>(col + 1) * x;
    }
    ys[row] = y;
  }
  const FunctionArg args[] = {range_of(n, 1, ys),
                              range_of(n, k, xs),
                              {Value::boolean(true), false},
                              {Value::boolean(true), false}};
  const FunctionSpec& spec = bench::registered("LINEST");
  ConstantContext ctx;
  // Declared outside the loop so the last result outlives it and can be checked untimed.
  Value result;
  for (auto _ : state) {
    result = spec.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  if (!result.is_array() || result.as_array().rows() != 5) fail("LINEST shape");
  for (std::size_t col = 0; col < k; ++col) {
    // LINEST lists slopes from the last x column to the first, with the intercept at the end. For
    // k = 20, col 0 is read from column 19 and must be near 1, and col 19 from column 0, near 20.
    const Value slope = result.as_array().at(0, k - 1 - col);
    if (!slope.is_number() || std::fabs(slope.as_number() - static_cast<double>(col + 1)) > 1e-3)
      fail("LINEST slope");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_Linest_Stats)->Args({100'000, 20})->Unit(benchmark::kMillisecond);

// FORECAST.ETS one day after a daily series with a 24-day season, seasonality detected.
void BM_ForecastEts_AutoSeason(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  constexpr double kPi = 3.14159265358979323846;
  std::mt19937_64 rng(11);
  std::normal_distribution<double> normal;
  std::vector<double> ys(n);
  std::vector<double> dates(n);
  auto truth = [&](double t) { return 500.0 + 0.001 * t + 20.0 * std::sin(2 * kPi * t / 24.0); };
  for (std::size_t t = 0; t < n; ++t) {
    ys[t] = truth(static_cast<double>(t)) + normal(rng);
    dates[t] = 1000.0 + static_cast<double>(t);
  }
  // The dates end at 999 + n, so this target is exactly one step past the data.
  const FunctionArg args[] = {{Value::number(1000.0 + static_cast<double>(n)), false},
                              range_of(n, 1, ys),
                              range_of(n, 1, dates)};
  const FunctionSpec& spec = bench::registered("FORECAST.ETS");
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = spec.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  // For n = 200,000 the season is at step 8 of 24, so truth gives 500 + 200 + 17.32 = 717.32. The
  // margin of 5 leaves room for noise of standard deviation 1.
  if (!result.is_number() || std::fabs(result.as_number() - truth(static_cast<double>(n))) > 5.0)
    fail("FORECAST.ETS value");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ForecastEts_AutoSeason)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
