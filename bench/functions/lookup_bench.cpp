// Lookup, criteria and wildcard hot paths, called through the registry as formulas call them.
//
//   functions_bench --benchmark_filter='BM_(CountIf|MatchSorted|VLookupExact|WildcardNoMatch)'
//     --benchmark_min_time=0.5
// time_per_item is the time of one lookup (VLOOKUP, MATCH), one row of three criteria
// (COUNTIFS) or one text character (wildcards).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/functions/wildcard.hpp"

#include "bench_support.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using core::Array;

Value make_array(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  auto made = Array::create(rows, cols, std::move(cells));
  if (!made) fail("array shape");
  return Value::from_array(std::move(*made));
}

Value call(std::string_view name, std::vector<FunctionArg> args) {
  const FunctionSpec* spec = FunctionSpec::lookup(name);
  if (spec == nullptr) fail("function not registered");
  ConstantContext ctx;
  return spec->call(args, ctx);
}

void per_item(benchmark::State& state, std::size_t items) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items));
  state.counters["time_per_item"] = benchmark::Counter(
      static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Keys spread evenly over the table, so the linear search walks half the rows on average.
std::vector<double> spread_keys(std::size_t count, std::size_t rows) {
  std::vector<double> keys;
  for (std::size_t idx = 0; idx < count; ++idx) keys.push_back(static_cast<double>((idx * 7919) % rows));
  return keys;
}

Value key_column(const std::vector<double>& keys) {
  std::vector<Value> cells;
  for (const double k : keys) cells.push_back(Value::number(k));
  return make_array(keys.size(), 1, std::move(cells));
}

// An unsorted table: key i * 3 mod rows in column 1 (a permutation while rows is not a
// multiple of 3), the key + 0.5 in column 2.
void BM_VLookupExact(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::vector<Value> cells;
  cells.reserve(rows * 2);
  for (std::size_t row = 0; row < rows; ++row) {
    const auto key = static_cast<double>((row * 3) % rows);
    cells.push_back(Value::number(key));
    cells.push_back(Value::number(key + 0.5));
  }
  const Value table = make_array(rows, 2, std::move(cells));
  const std::vector<double> keys = spread_keys(1000, rows);
  const Value lookups = key_column(keys);
  for (auto _ : state) {
    const Value found = call("VLOOKUP", {{lookups, false}, {table, true}, {Value::number(2), false},
                                         {Value::boolean(false), false}});
    if (!found.is_array() || found.as_array().rows() != keys.size()) fail("VLOOKUP shape");
    for (std::size_t idx = 0; idx < keys.size(); ++idx) {
      if (found.as_array().at(idx, 0).as_number() != keys[idx] + 0.5) fail("VLOOKUP value");
    }
  }
  per_item(state, keys.size());
}
BENCHMARK(BM_VLookupExact)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_MatchSorted(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::vector<Value> cells;
  cells.reserve(rows);
  for (std::size_t row = 0; row < rows; ++row) cells.push_back(Value::number(static_cast<double>(row) * 2));
  const Value column = make_array(rows, 1, std::move(cells));
  std::vector<double> keys = spread_keys(10'000, rows);
  for (double& k : keys) k = k * 2 + 1;  // between two items: the lower one is found
  const Value lookups = key_column(keys);
  for (auto _ : state) {
    const Value found = call("MATCH", {{lookups, false}, {column, true}});
    for (std::size_t idx = 0; idx < keys.size(); ++idx) {
      if (found.as_array().at(idx, 0).as_number() != (keys[idx] - 1) / 2 + 1) fail("MATCH position");
    }
  }
  per_item(state, keys.size());
}
BENCHMARK(BM_MatchSorted)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Three criteria ranges: a number compared, a text with a wildcard, a number range.
void BM_CountIfsThreePairs(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const Value names[] = {Value::text_from_str("apple"), Value::text_from_str("Avocado"),
                         Value::text_from_str("banana"), Value::text_from_str("cherry")};
  std::vector<Value> amounts, fruits, days;
  std::size_t expected = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    const auto amount = static_cast<double>(row % 1000);
    const std::size_t fruit = (row / 7) % 4;
    const auto day = static_cast<double>(row % 31);
    amounts.push_back(Value::number(amount));
    fruits.push_back(names[fruit]);
    days.push_back(Value::number(day));
    expected += amount > 250 && fruit < 2 && day <= 20 ? 1 : 0;
  }
  const Value a = make_array(rows, 1, std::move(amounts));
  const Value f = make_array(rows, 1, std::move(fruits));
  const Value d = make_array(rows, 1, std::move(days));
  for (auto _ : state) {
    const Value count = call("COUNTIFS", {{a, true}, {Value::text_from_str(">250"), false},
                                          {f, true}, {Value::text_from_str("a*"), false},
                                          {d, true}, {Value::text_from_str("<=20"), false}});
    if (count.as_number() != static_cast<double>(expected)) fail("COUNTIFS count");
  }
  per_item(state, rows);
}
BENCHMARK(BM_CountIfsThreePairs)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// "*a*a*a*b" over a text of "a"s with no "b": the worst case for a backtracking matcher.
void BM_WildcardNoMatch(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) {
    if (wildcard_equals("*a*a*a*b", text)) fail("wildcard_equals");
    if (wildcard_find("a*a*a*b", text, 0).has_value()) fail("wildcard_find");
  }
  per_item(state, text.size());
}
BENCHMARK(BM_WildcardNoMatch)->Arg(32'000)->Unit(benchmark::kMicrosecond);

// The same pattern through COUNTIF over a column of such texts.
void BM_CountIfWildcard(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::vector<Value> cells(rows, Value::text_from_str(std::string(320, 'a')));
  cells.back() = Value::text_from_str(std::string(319, 'a') + "b");
  const Value column = make_array(rows, 1, std::move(cells));
  for (auto _ : state) {
    const Value count = call("COUNTIF", {{column, true}, {Value::text_from_str("*a*a*a*b"), false}});
    if (count.as_number() != 1) fail("COUNTIF wildcard");
  }
  per_item(state, rows * 320);
}
BENCHMARK(BM_CountIfWildcard)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::functions
