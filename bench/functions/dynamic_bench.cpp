// Dynamic-array hot paths through the registry: SORT by three keys, UNIQUE and GROUPBY over a
// million rows, and the heap a 10,000,000-cell HSTACK takes while it runs.
//
//   functions_memory_bench --benchmark_filter='BM_(GroupBy|HStack|Sort|Unique)'
//     --benchmark_min_time=0.5
// time_per_item is the time per input row (per result cell for HSTACK); peak_bytes_per_cell
// is the most heap held during one HSTACK call beyond its inputs, per result cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tabulon/core/sort_key.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/functions/registry.hpp"

#include "bench_support.hpp"

// Every allocation of the program passes through the counter, for the peak-memory figure.
#include "../support/alloc_counter.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using bench::registered;
using core::Array;

Value table_from(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  auto array = Array::create(rows, cols, std::move(cells));
  if (!array) fail("building the input");
  return Value::from_array(std::move(*array));
}

void set_per_item(benchmark::State& state, double items_per_iteration) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items_per_iteration));
  state.counters["time_per_item"] =
      benchmark::Counter(items_per_iteration, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

// Region names in mixed letter case, as a sheet column would hold them.
Value region(std::mt19937_64& rng) {
  static const char* const kRegions[] = {"North", "south", "EAST", "West", "Centre", "north-east"};
  std::string name = kRegions[rng() % 6];
  name += ' ';
  name += std::to_string(rng() % 20);
  return Value::text_from_string(std::move(name));
}

// SORT(table, {1,2,3}, {1,-1,1}): a text region, a whole number and a fraction per row.
void BM_Sort_ThreeKeys(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::mt19937_64 rng(7);
  std::vector<Value> cells;
  cells.reserve(rows * 3);
  for (std::size_t row = 0; row < rows; ++row) {
    cells.push_back(region(rng));
    cells.push_back(Value::number(static_cast<double>(rng() % 1000)));
    cells.push_back(Value::number(static_cast<double>(rng() % 1'000'000) / 1e6));
  }
  const FunctionArg args[] = {{table_from(rows, 3, std::move(cells)), true},
                              {table_from(1, 3, {Value::number(1), Value::number(2), Value::number(3)}), false},
                              {table_from(1, 3, {Value::number(1), Value::number(-1), Value::number(1)}), false}};
  const FunctionSpec& sort = registered("SORT");
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = sort.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  if (!result.is_array() || result.as_array().rows() != rows) fail("SORT shape");
  const Array& sorted = result.as_array();
  const int directions[] = {1, -1, 1};
  for (std::size_t row = 1; row < rows; ++row) {
    for (std::size_t key = 0; key < 3; ++key) {
      const core::Ordering order = core::compare_for_sort(sorted.at(row - 1, key), sorted.at(row, key));
      if (order == core::Ordering::Equal) continue;
      if ((order == core::Ordering::Less) != (directions[key] > 0)) fail("SORT order");
      break;
    }
  }
  set_per_item(state, static_cast<double>(rows));
}
BENCHMARK(BM_Sort_ThreeKeys)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// UNIQUE over (region, number) rows with about 120,000 distinct pairs.
void BM_Unique(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::mt19937_64 rng(11);
  std::vector<Value> cells;
  cells.reserve(rows * 2);
  std::set<std::pair<std::string, double>> distinct;
  for (std::size_t row = 0; row < rows; ++row) {
    Value name = region(rng);
    const double x = static_cast<double>(rng() % 1000);
    distinct.emplace(core::lower_for_ordering(name.as_text()), x);
    cells.push_back(std::move(name));
    cells.push_back(Value::number(x));
  }
  const FunctionArg args[] = {{table_from(rows, 2, std::move(cells)), true}};
  const FunctionSpec& unique = registered("UNIQUE");
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = unique.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  if (!result.is_array() || result.as_array().rows() != distinct.size()) fail("UNIQUE count");
  set_per_item(state, static_cast<double>(rows));
}
BENCHMARK(BM_Unique)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// GROUPBY(keys, values, SUM) with 100,000 text keys over a million rows, sorted by key.
void BM_GroupBy_Sum(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const auto groups = static_cast<std::size_t>(state.range(1));
  std::mt19937_64 rng(13);
  std::vector<Value> keys;
  std::vector<Value> values;
  keys.reserve(rows);
  values.reserve(rows);
  double total = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t group = row < groups ? row : rng() % groups;
    keys.push_back(Value::text_from_string("item-" + std::to_string(group)));
    const auto x = static_cast<double>(rng() % 100);
    total += x;
    values.push_back(Value::number(x));
  }
  const FunctionArg args[] = {{table_from(rows, 1, std::move(keys)), true},
                              {table_from(rows, 1, std::move(values)), true},
                              {Value::text_from_str("SUM"), false}};
  const FunctionSpec& groupby = registered("GROUPBY");
  ConstantContext ctx;
  Value result;
  for (auto _ : state) {
    result = groupby.call(args, ctx);
    benchmark::DoNotOptimize(result);
  }
  if (!result.is_array() || result.as_array().rows() != groups + 1) fail("GROUPBY groups");
  if (result.as_array().at(groups, 1) != Value::number(total)) fail("GROUPBY total");
  set_per_item(state, static_cast<double>(rows));
}
BENCHMARK(BM_GroupBy_Sum)->Args({1'000'000, 100'000})->Unit(benchmark::kMillisecond);

// HSTACK of ten referenced columns of a million cells: 10,000,000 result cells. The ideal
// is the result's own 16 bytes per cell.
void BM_HStack_PeakMemory(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kColumns = 10;
  std::vector<FunctionArg> args;
  for (std::size_t col = 0; col < kColumns; ++col) {
    std::vector<Value> cells;
    cells.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) cells.push_back(Value::number(static_cast<double>(row + col)));
    args.push_back({table_from(rows, 1, std::move(cells)), true});
  }
  const FunctionSpec& hstack = registered("HSTACK");
  ConstantContext ctx;
  std::int64_t peak_extra = 0;
  for (auto _ : state) {
    const std::int64_t before = tabulon::bench::restart_peak();
    Value result = hstack.call(args, ctx);
    peak_extra = std::max(peak_extra, tabulon::bench::peak_live_bytes() - before);
    if (!result.is_array() || result.as_array().data().size() != rows * kColumns) fail("HSTACK size");
    if (result.as_array().at(rows - 1, kColumns - 1) != Value::number(static_cast<double>(rows - 1 + kColumns - 1))) {
      fail("HSTACK cell");
    }
    benchmark::DoNotOptimize(result);
  }
  const double cells = static_cast<double>(rows * kColumns);
  state.counters["peak_bytes_per_cell"] = static_cast<double>(peak_extra) / cells;
  state.counters["peak_MiB"] = static_cast<double>(peak_extra) / (1024.0 * 1024.0);
  set_per_item(state, cells);
}
BENCHMARK(BM_HStack_PeakMemory)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
