// The distributions at their most expensive: quantiles found by bisection over the incomplete
// gamma and beta, and the cumulative sums at their term limits.
//
//   functions_bench --benchmark_filter='BM_(BinomInv|HypgeomCumulative|Quantile)'
//     --benchmark_min_time=0.2
// Each iteration is one worksheet call through the registry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "bench_support.hpp"
#include "tabulon/functions/function_context.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using bench::registered;

// Calls `name` with typed numbers; the result must lie within 1e-9 of `expected`.
void run_call(benchmark::State& state, const char* name, std::initializer_list<double> numbers,
              double expected) {
  std::vector<FunctionArg> args;
  for (double x : numbers) args.push_back({Value::number(x), false});
  const FunctionSpec& spec = registered(name);
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = spec.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  if (!result.is_number() ||
      std::fabs(result.as_number() - expected) > 1e-9 * std::fabs(expected)) {
    fail(name);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Quantile_ChisqInv(benchmark::State& state) {
  run_call(state, "CHISQ.INV", {0.975, 40}, 59.34170714317120);
}
BENCHMARK(BM_Quantile_ChisqInv)->Unit(benchmark::kMicrosecond);

void BM_Quantile_TInv(benchmark::State& state) {
  run_call(state, "T.INV", {0.05, 4}, -2.131846786326650);
}
BENCHMARK(BM_Quantile_TInv)->Unit(benchmark::kMicrosecond);

void BM_Quantile_FInv_LargeDegrees(benchmark::State& state) {
  run_call(state, "F.INV", {0.95, 2, 30}, 3.315829501013521);
}
BENCHMARK(BM_Quantile_FInv_LargeDegrees)->Unit(benchmark::kMicrosecond);

// 10,000 trials: the largest binomial summed term by term, about 14 times.
void BM_BinomInv_SummedLimit(benchmark::State& state) {
  run_call(state, "BINOM.INV", {10'000, 0.5, 0.5}, 5'000);
}
BENCHMARK(BM_BinomInv_SummedLimit)->Unit(benchmark::kMillisecond);

// A million hypergeometric terms, the most that is summed.
void BM_HypgeomCumulative_TermLimit(benchmark::State& state) {
  run_call(state, "HYPGEOM.DIST", {1'000'000, 2'000'000, 4'000'000, 8'000'000, 1},
           0.50032573496492);
}
BENCHMARK(BM_HypgeomCumulative_TermLimit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
