// Function registry hot paths: name lookup, and a call lifted over a million-cell array.
//
//   functions_memory_bench --benchmark_filter='BM_(LiftedIdentity|LiftedRound|LookupByName)'
//     --benchmark_min_time=0.2
// time_per_item is the time of one lookup or one array element; peak_bytes is the most
// memory the lifted call held at once beyond what existed before it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/registry.hpp"
#include "tabulon/functions/rounding.hpp"

#include "bench_support.hpp"

// Counts live heap bytes and their high-water mark, so the lifted call's peak can be shown.
#include "../support/alloc_counter.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using core::Array;

// 490 names shaped like real ones: 3 to 20 characters, some with dots.
std::vector<std::string> synthetic_names() {
  std::vector<std::string> names;
  for (int idx = 0; idx < 490; ++idx) {
    std::string name;
    int code = idx * 7919 + 17;
    const int length = 3 + idx % 10;
    for (int pos = 0; pos < length; ++pos) {
      name += static_cast<char>('A' + code % 26);
      code = code / 26 + idx + pos;
    }
    if (idx % 5 == 0) name += ".S";
    if (idx % 11 == 0) name += ".DIST.RT";
    names.push_back(name + std::to_string(idx));
  }
  return names;
}

Value zero_impl(std::span<const FunctionArg>, FunctionContext&) { return Value::number(0); }

// 1,000 queries as formulas write them: mixed case, file prefixes, a few unknown names.
std::vector<std::string> queries_for(const std::vector<std::string>& names) {
  std::vector<std::string> queries;
  for (int idx = 0; idx < 1000; ++idx) {
    std::string q = names[static_cast<std::size_t>(idx * 37) % names.size()];
    if (idx % 2 == 0) {
      for (char& c : q) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    if (idx % 3 == 0) q = "_xlfn." + q;
    if (idx % 7 == 0) q = "_xlfn._xlws." + q;
    if (idx % 50 == 0) q += "X";  // not registered
    queries.push_back(std::move(q));
  }
  return queries;
}

void BM_LookupByName(benchmark::State& state) {
  const std::vector<std::string> names = synthetic_names();
  std::vector<FunctionSpec> rows;
  for (const std::string& name : names) {
    rows.push_back({name, kScalarKinds, "F()", "", 0, kUnbounded, zero_impl});
  }
  const FunctionRegistry registry = FunctionRegistry::build(std::move(rows));
  const std::vector<std::string> queries = queries_for(names);
  const auto lookups = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::size_t idx = 0; idx < lookups; ++idx) {
      const FunctionSpec* spec = registry.find(queries[idx % queries.size()]);
      found += spec != nullptr;
      benchmark::DoNotOptimize(spec);
    }
    if (found != lookups - (lookups + 49) / 50) fail("lookup hits");
  }
  const auto items = static_cast<double>(lookups);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lookups));
  state.counters["time_per_item"] =
      benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupByName)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// ROUND as its family defines it, used while the math family is not registered yet.
Value round_stand_in(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const std::int64_t digits, arg_int(args, 1));
  const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(digits, -400, 400));
  return finish_number(round_decimal(x, n));
}
constexpr FunctionSpec kRoundStandIn{"ROUND", kScalarKinds, "ROUND(number, num_digits)", "", 2, 2,
                                     round_stand_in, FunctionCategory::MathTrig};

Value identity(std::span<const FunctionArg> args, FunctionContext&) { return args[0].value; }
constexpr FunctionSpec kIdentity{"IDENTITY", kScalarKinds, "IDENTITY(value)", "", 1, 1, identity};

Value square_of_numbers(std::size_t side) {
  std::vector<Value> cells;
  cells.reserve(side * side);
  for (std::size_t idx = 0; idx < side * side; ++idx) {
    cells.push_back(Value::number(static_cast<double>(idx) / 8.0 + 0.125));  // .x25 ties
  }
  return Value::from_array(*Array::create(side, side, std::move(cells)));
}

void run_lifted(benchmark::State& state, const FunctionSpec& spec, std::vector<FunctionArg> args,
                double expected_last) {
  const auto side = static_cast<std::size_t>(state.range(0));
  ConstantContext ctx;
  std::int64_t peak = 0;
  for (auto _ : state) {
    const std::int64_t before = tabulon::bench::restart_peak();
    Value result = spec.call(args, ctx);
    peak = std::max(peak, tabulon::bench::peak_live_bytes() - before);
    if (!result.is_array() || result.as_array().rows() != side) fail("lifted shape");
    if (result.as_array().at(side - 1, side - 1) != Value::number(expected_last)) fail("last cell");
    benchmark::DoNotOptimize(result);
  }
  const auto cells = static_cast<double>(side * side);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side * side));
  state.counters["time_per_item"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["bytes_per_cell"] = static_cast<double>(peak) / cells;
}

void BM_LiftedRound(benchmark::State& state) {
  const FunctionSpec* registered = FunctionSpec::lookup("ROUND");
  const FunctionSpec& spec = registered != nullptr ? *registered : kRoundStandIn;
  state.SetLabel(registered != nullptr ? "registered ROUND" : "stand-in ROUND");
  const auto side = static_cast<std::size_t>(state.range(0));
  const double last = static_cast<double>(side * side - 1) / 8.0 + 0.125;
  run_lifted(state, spec, {{square_of_numbers(side), false}, {Value::number(2), false}},
             round_decimal(last, 2));
}
BENCHMARK(BM_LiftedRound)->Arg(1000)->Unit(benchmark::kMillisecond);

// The lifting machinery alone: an implementation that gives its argument back.
void BM_LiftedIdentity(benchmark::State& state) {
  const auto side = static_cast<std::size_t>(state.range(0));
  run_lifted(state, kIdentity, {{square_of_numbers(side), true}},
             static_cast<double>(side * side - 1) / 8.0 + 0.125);
}
BENCHMARK(BM_LiftedIdentity)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
