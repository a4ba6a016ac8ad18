// Financial functions at their heaviest: XIRR over many dated flows (the root finder walks
// every flow per residual), YIELD of a long quarterly bond (bisection over the coupon sum)
// and CUMIPMT over a long span of periods.
//
//   functions_bench --benchmark_filter='BM_(Cumipmt|Xirr|Yield)' --benchmark_min_time=0.2
// time_per_item is the time of one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_support.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using bench::registered;
using core::Array;

Value row(std::vector<double> xs) {
  std::vector<Value> cells;
  cells.reserve(xs.size());
  for (const double x : xs) cells.push_back(Value::number(x));
  return Value::from_array(*Array::create(1, xs.size(), std::move(cells)));
}

double number_or_fail(const Value& v, const char* what) {
  if (!v.is_number()) fail(what);
  return v.as_number();
}

// One outlay, then monthly returns that make the yearly rate 8%.
void BM_Xirr_Flows(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const double first = *core::date_to_serial(false, 2000, 1, 1);
  std::vector<double> values = {-1000.0 * static_cast<double>(count)};
  std::vector<double> days = {first};
  double present = 0;
  for (std::size_t idx = 1; idx < count; ++idx) {
    days.push_back(first + 30.0 * static_cast<double>(idx));
    values.push_back(1500);
    present += 1500 / std::pow(1.08, (days.back() - first) / 365);
  }
  values.front() = -present;
  const FunctionSpec& xirr = registered("XIRR");
  const std::vector<FunctionArg> args = {{row(values), true}, {row(days), true}};
  ConstantContext ctx;
  for (auto _ : state) {
    const Value result = xirr.call(args, ctx);
    if (std::fabs(number_or_fail(result, "XIRR") - 0.08) > 1e-9) fail("XIRR rate");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Xirr_Flows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A 30-year quarterly bond priced at 5%, then solved back for its yield.
void BM_Yield_LongBond(benchmark::State& state) {
  const double settle = *core::date_to_serial(false, 2024, 2, 15);
  const double maturity = *core::date_to_serial(false, 2054, 1, 31);
  ConstantContext ctx;
  std::vector<FunctionArg> args = {
      {Value::number(settle), false}, {Value::number(maturity), false},
      {Value::number(0.045), false},  {Value::number(0.05), false},
      {Value::number(100), false},    {Value::number(4), false},
      {Value::number(1), false}};
  const double price = number_or_fail(registered("PRICE").call(args, ctx), "PRICE");
  // Only the solve is timed: the arguments and the lookup stay outside the loop.
  args[3] = {Value::number(price), false};
  const FunctionSpec& yield = registered("YIELD");
  for (auto _ : state) {
    const Value result = yield.call(args, ctx);
    if (std::fabs(number_or_fail(result, "YIELD") - 0.05) > 1e-9) fail("YIELD value");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Yield_LongBond)->Unit(benchmark::kMicrosecond);

// The interest of a million periods of a loan that runs much longer.
void BM_Cumipmt_Span(benchmark::State& state) {
  const double span = static_cast<double>(state.range(0));
  const FunctionSpec& cumipmt = registered("CUMIPMT");
  const std::vector<FunctionArg> args = {
      {Value::number(0.0001), false}, {Value::number(2 * span), false}, {Value::number(1e6), false},
      {Value::number(1), false},      {Value::number(span), false},     {Value::number(0), false}};
  ConstantContext ctx;
  for (auto _ : state) {
    const Value result = cumipmt.call(args, ctx);
    if (!(number_or_fail(result, "CUMIPMT") < 0)) fail("CUMIPMT sign");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Cumipmt_Span)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
