// SUM, COUNT, AVERAGE, MIN, MAX and SUMPRODUCT over a million stored numbers, which fold
// the stored number runs, against MAXA, which reads the range as one array; element-wise
// operators over the column; and IF over a large range with the range in the branch taken
// and in the branch not taken. Items are cells of the range, so the time per item is the
// cost per cell.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/formula/parser.hpp"
#include "../support/check.hpp"

namespace tabulon::calc {
namespace {

using tabulon::bench::abort_if;

using core::Value;

constexpr std::uint32_t kCells = 1'000'000;

// Column A holds 1..kCells, column B 2 everywhere; C1 holds 0.
const model::Workbook& million_numbers() {
  static const model::Workbook wb = [] {
    model::Workbook out;
    model::Sheet& sheet = *out.sheet_mut(0);
    for (std::uint32_t row = 0; row < kCells; ++row) {
      sheet.put_value(row, 0, Value::number(row + 1.0));
      sheet.put_value(row, 1, Value::number(2.0));
    }
    sheet.put_value(0, 2, Value::number(0));
    return out;
  }();
  return wb;
}

// Evaluates the formula at E1 once per iteration and checks the answer.
void run_formula(benchmark::State& state, std::string_view text, double expected) {
  const model::Workbook& wb = million_numbers();
  const auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  abort_if(!tree.has_value(), "formula parses");
  Value result;
  for (auto _ : state) {
    result = evaluate_in_context(wb, 0, 0, 4, *tree);
    benchmark::DoNotOptimize(result);
  }
  abort_if(!result.is_number() || result.as_number() != expected, "formula result");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCells);
  // Seconds per cell of the range (shown as e.g. 1.2n for 1.2 nanoseconds).
  state.counters["per_cell"] =
      benchmark::Counter(kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr double kSum = 0.5 * kCells * (kCells + 1.0);

void BM_Sum_WholeColumn(benchmark::State& state) { run_formula(state, "SUM(A:A)", kSum); }
void BM_Count_WholeColumn(benchmark::State& state) { run_formula(state, "COUNT(A:A)", kCells); }
void BM_Average_Range(benchmark::State& state) {
  run_formula(state, "AVERAGE(A1:A1000000)", (kCells + 1.0) / 2);
}
void BM_Min_WholeColumn(benchmark::State& state) { run_formula(state, "MIN(A:A)", 1); }
void BM_Max_WholeColumn(benchmark::State& state) { run_formula(state, "MAX(A:A)", kCells); }
// The slot road for comparison: the range is read into one array first.
void BM_MaxA_WholeColumn(benchmark::State& state) { run_formula(state, "MAXA(A:A)", kCells); }
void BM_SumProduct_TwoColumns(benchmark::State& state) {
  run_formula(state, "SUMPRODUCT(A1:A1000000,B1:B1000000)", 2 * kSum);
}
// Element-wise operators build the array of results, then SUM folds it.
void BM_ElementWise_RangeTimesNumber(benchmark::State& state) { run_formula(state, "SUM(A:A*2)", 2 * kSum); }
void BM_ElementWise_RangeTimesRange(benchmark::State& state) {
  run_formula(state, "SUM(A1:A1000000*B1:B1000000)", 2 * kSum);
}
void BM_ElementWise_RangeCompare(benchmark::State& state) {
  run_formula(state, "SUMPRODUCT(--(A1:A1000000>B1:B1000000))", kCells - 2);
}
// The criterion is tested on every stored cell; the empty cells past the used range are
// counted from one extra test.
void BM_CountIf_WholeColumn(benchmark::State& state) {
  run_formula(state, "COUNTIF(A:A,\"<>7\")", core::kLastRow + 1.0 - 1);
}

// The branch not taken holds an array operation over the whole column and costs nothing.
void BM_LazyIf_RangeNotTaken(benchmark::State& state) { run_formula(state, "IF(C1=0,1,SUM(A:A*2))", 1); }
void BM_LazyIf_RangeTaken(benchmark::State& state) { run_formula(state, "IF(C1=0,SUM(A:A),1)", kSum); }

BENCHMARK(BM_Sum_WholeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count_WholeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Average_Range)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Min_WholeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Max_WholeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaxA_WholeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumProduct_TwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementWise_RangeTimesNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementWise_RangeTimesRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementWise_RangeCompare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIf_WholeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LazyIf_RangeNotTaken)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LazyIf_RangeTaken)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::calc
