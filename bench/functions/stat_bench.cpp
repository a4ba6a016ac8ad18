// Statistical functions over large ranges, called through the registry as a formula would.
//
//   functions_bench --benchmark_filter='BM_(Large|Median|ModeSngl|StdevS)' --benchmark_min_time=0.5
// time_per_item is the time per number of the range (per k value for the lifted LARGE).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "tabulon/functions/function_context.hpp"
#include "tabulon/functions/function_spec.hpp"

#include "bench_support.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using core::Array;

// 0, 1, ..., n - 1 in a shuffled order, as one column read from a range.
FunctionArg shuffled_range(std::size_t n) {
  std::vector<double> xs(n);
  std::iota(xs.begin(), xs.end(), 0.0);
  // The fixed seed repeats the same order on each run, so timings stay comparable; the values are
  // distinct, which the expected results below rely on.
  std::shuffle(xs.begin(), xs.end(), std::mt19937_64(42));
  std::vector<Value> cells;
  cells.reserve(n);
  for (double x : xs) cells.push_back(Value::number(x));
  auto array = Array::create(n, 1, std::move(cells));
  if (!array) fail("building the range");
  return FunctionArg{Value::from_array(std::move(*array)), true};
}

const FunctionSpec& spec_of(std::string_view name) {
  const FunctionSpec* spec = FunctionSpec::lookup(name);
  if (spec == nullptr) fail("function not registered");
  return *spec;
}

// One call per iteration; the expected number checked on the last result.
void run_single(benchmark::State& state, std::string_view name, double expected) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // Built once before the loop, so shuffling and filling the range stay out of the measured time.
  const FunctionArg args[] = {shuffled_range(n)};
  const FunctionSpec& spec = spec_of(name);
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = spec.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  // The tolerance is relative: an expected 499999.5 allows a difference of about 0.0005, while an
  // expected 0 would demand an exact match. The type test comes first, so a result that is not a
  // number is never read as one.
  const bool close = result.is_number() &&
                     std::fabs(result.as_number() - expected) <= 1e-9 * std::fabs(expected);
  // data() carries no length, so name must come from a null-terminated string, as the literals
  // passed below do.
  if (!close) fail(name.data());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_StdevS(benchmark::State& state) {
  const auto n = static_cast<double>(state.range(0));
  // The sample variance of 0..n-1 is n(n + 1)/12: for n = 3 the values 0, 1, 2 give 3 * 4 / 12 =
  // 1. It needs n of at least 2.
  run_single(state, "STDEV.S", std::sqrt(n * (n + 1) / 12));
}
BENCHMARK(BM_StdevS)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_Median(benchmark::State& state) {
  // The middle of 0..n-1: for 1,000,000 values, the mean of 499,999 and 500,000, which is
  // 499999.5.
  run_single(state, "MEDIAN", (static_cast<double>(state.range(0)) - 1) / 2);
}
BENCHMARK(BM_Median)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ModeSngl_Distinct(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const FunctionArg args[] = {shuffled_range(n)};
  const FunctionSpec& spec = spec_of("MODE.SNGL");
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = spec.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  // No value repeats, so there is no mode and the right answer is the NA error. run_single accepts
  // only numbers, hence the separate loop here.
  if (!(result == Value::error(CellError::NA))) fail("MODE.SNGL over distinct values");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ModeSngl_Distinct)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// LARGE(range, {1; 2; ...; k}): one element call per k, each over the whole range.
void BM_Large_LiftedK(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto ks = static_cast<std::size_t>(state.range(1));
  std::vector<Value> k_cells;
  for (std::size_t k = 1; k <= ks; ++k) k_cells.push_back(Value::number(static_cast<double>(k)));
  auto k_array = Array::create(ks, 1, std::move(k_cells));
  if (!k_array) fail("building k");
  const FunctionArg args[] = {shuffled_range(n), {Value::from_array(std::move(*k_array)), false}};
  const FunctionSpec& spec = spec_of("LARGE");
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = spec.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  const auto cells = result.as_array().data();
  if (!result.is_array() || cells.size() != ks) fail("LARGE result shape");
  for (std::size_t k = 1; k <= ks; ++k) {
    // The k-th largest of 0..n-1 is n - k: with n = 10,000, k = 1 gives 9,999 and k = 1,000 gives
    // 9,000. The subtraction is unsigned, so ks must not exceed n.
    if (!(cells[k - 1] == Value::number(static_cast<double>(n - k)))) fail("LARGE value");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ks));
}
// The first argument is the range length, the second the number of k values.
BENCHMARK(BM_Large_LiftedK)->Args({10'000, 1'000})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
