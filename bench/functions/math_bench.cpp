// Math family hot paths through the registry: SUMPRODUCT over two million-cell ranges, and
// MMULT and MINVERSE of 500 x 500 matrices.
//
//   functions_bench --benchmark_filter='BM_(MInverse|MMult|SumProduct)' --benchmark_min_time=0.2
// time_per_item is the time per cell pair (SUMPRODUCT) or per multiply-add (n^3, MMULT and
// MINVERSE).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/registry.hpp"

#include "bench_support.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using bench::registered;
using core::Array;

Value column_from(const std::vector<double>& xs) {
  std::vector<Value> cells;
  cells.reserve(xs.size());
  for (const double x : xs) cells.push_back(Value::number(x));
  return Value::from_array(*Array::create(xs.size(), 1, std::move(cells)));
}

Value square_from(std::size_t side, const std::vector<double>& xs) {
  std::vector<Value> cells;
  cells.reserve(xs.size());
  for (const double x : xs) cells.push_back(Value::number(x));
  return Value::from_array(*Array::create(side, side, std::move(cells)));
}

void set_per_item(benchmark::State& state, double items_per_iteration) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items_per_iteration));
  state.counters["time_per_item"] =
      benchmark::Counter(items_per_iteration, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

// Two referenced columns of a million numbers each, as SUMPRODUCT(A1:A1000000, B1:B1000000).
void BM_SumProduct(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<double> xs(count);
  std::vector<double> ys(count);
  double expected = 0.0;
  for (std::size_t idx = 0; idx < count; ++idx) {
    xs[idx] = static_cast<double>(idx % 1000) * 0.5;
    ys[idx] = static_cast<double>(idx % 7) - 3.0;
    expected += xs[idx] * ys[idx];  // same order as the function, so the same bits
  }
  const FunctionArg args[] = {{column_from(xs), true}, {column_from(ys), true}};
  const FunctionSpec& spec = registered("SUMPRODUCT");
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = spec.call(args, ctx);
    if (result != Value::number(expected)) fail("SUMPRODUCT total");
    benchmark::DoNotOptimize(result);
  }
  set_per_item(state, static_cast<double>(count));
}
BENCHMARK(BM_SumProduct)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Deterministic entries in [-1, 1) with a heavy diagonal, so the inverse is well conditioned.
std::vector<double> test_matrix(std::size_t side, std::uint32_t seed) {
  std::vector<double> xs(side * side);
  std::uint32_t state = seed;
  for (double& x : xs) {
    state = state * 1664525u + 1013904223u;
    x = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
  for (std::size_t idx = 0; idx < side; ++idx) xs[idx * side + idx] += static_cast<double>(side);
  return xs;
}

void BM_MMult(benchmark::State& state) {
  const auto side = static_cast<std::size_t>(state.range(0));
  const std::vector<double> a = test_matrix(side, 1);
  const std::vector<double> b = test_matrix(side, 2);
  double corner = 0.0;  // entry (side-1, side-1) of the product, summed as the function does
  for (std::size_t k = 0; k < side; ++k)
    corner += b[k * side + side - 1] * a[(side - 1) * side + k];
  const FunctionArg args[] = {{square_from(side, a), true}, {square_from(side, b), true}};
  const FunctionSpec& spec = registered("MMULT");
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = spec.call(args, ctx);
    if (!result.is_array() || result.as_array().rows() != side) fail("MMULT shape");
    if (result.as_array().at(side - 1, side - 1) != Value::number(corner)) fail("MMULT corner");
    benchmark::DoNotOptimize(result);
  }
  set_per_item(state, std::pow(static_cast<double>(side), 3.0));
}
BENCHMARK(BM_MMult)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_MInverse(benchmark::State& state) {
  const auto side = static_cast<std::size_t>(state.range(0));
  const std::vector<double> m = test_matrix(side, 3);
  const FunctionArg args[] = {{square_from(side, m), true}};
  const FunctionSpec& spec = registered("MINVERSE");
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = spec.call(args, ctx);
    if (!result.is_array() || result.as_array().rows() != side) fail("MINVERSE shape");
    // Row 0 of M times column 0 of the inverse must be 1.
    const Array& inverse = result.as_array();
    double dot = 0.0;
    for (std::size_t k = 0; k < side; ++k) dot += m[k] * inverse.at(k, 0).as_number();
    if (std::fabs(dot - 1.0) > 1e-9) fail("MINVERSE times M");
    benchmark::DoNotOptimize(result);
  }
  set_per_item(state, std::pow(static_cast<double>(side), 3.0));
}
BENCHMARK(BM_MInverse)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
