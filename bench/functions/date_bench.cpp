// Date functions at scale: DATE lifted over a million cells, and the working-day counts
// across the whole calendar (1900 to 9999) with ten thousand holidays.
//
//   functions_bench --benchmark_filter='BM_(Date|Networkdays|Workday)' --benchmark_min_time=0.2
// time_per_item is the time of one DATE cell, or of one whole NETWORKDAYS/WORKDAY call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <vector>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/functions/function_spec.hpp"

#include "bench_support.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using bench::registered;
using core::Array;

constexpr std::int64_t kLastDay = 2'958'465;  // 31 December 9999

Value numbers(std::size_t rows, std::size_t cols, double first) {
  std::vector<Value> cells;
  cells.reserve(rows * cols);
  for (std::size_t idx = 0; idx < rows * cols; ++idx) {
    cells.push_back(Value::number(first + static_cast<double>(idx)));
  }
  return Value::from_array(*Array::create(rows, cols, std::move(cells)));
}

void set_per_item(benchmark::State& state, std::int64_t items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["time_per_item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// DATE(2000, months, days): a column of 1,000 months against a row of 1,000 days, so
// months and days both roll over into later years.
void BM_Date_Lifted(benchmark::State& state) {
  const auto side = static_cast<std::size_t>(state.range(0));
  const FunctionSpec& date = registered("DATE");
  const std::vector<FunctionArg> args = {
      {Value::number(2000), false}, {numbers(side, 1, 1), false}, {numbers(1, side, 1), false}};
  const auto last_month = static_cast<std::int64_t>(side);
  const Value expected_last =
      Value::number(*core::date_to_serial(false, 2000, last_month, last_month));
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = date.call(args, ctx);
    if (!result.is_array() || result.as_array().rows() != side) fail("DATE shape");
    if (result.as_array().at(side - 1, side - 1) != expected_last) fail("DATE last cell");
    benchmark::DoNotOptimize(result);
  }
  set_per_item(state, static_cast<std::int64_t>(side * side));
}
BENCHMARK(BM_Date_Lifted)->Arg(1000)->Unit(benchmark::kMillisecond);

// Holidays spread over the calendar in a scrambled order, some on weekends, some twice.
std::vector<std::int64_t> scattered_holidays(std::size_t count) {
  std::vector<std::int64_t> days;
  std::uint64_t state = 88172645463325252ULL;
  for (std::size_t idx = 0; idx < count; ++idx) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    days.push_back(1 + static_cast<std::int64_t>(state % static_cast<std::uint64_t>(kLastDay)));
  }
  return days;
}

Value holiday_column(const std::vector<std::int64_t>& days) {
  std::vector<Value> cells;
  cells.reserve(days.size());
  for (const std::int64_t day : days) cells.push_back(Value::number(static_cast<double>(day)));
  return Value::from_array(*Array::create(days.size(), 1, std::move(cells)));
}

// Monday to Friday in the 1900 system, where serial 1 is a Sunday.
bool is_weekday(std::int64_t day) {
  const std::int64_t weekday = (day + 6) % 7;
  return weekday != 0 && weekday != 6;
}

// The answers by a plain walk over every day, computed once outside the timing.
std::int64_t walk_networkdays(const std::set<std::int64_t>& holidays) {
  std::int64_t count = 0;
  for (std::int64_t day = 1; day <= kLastDay; ++day) {
    if (is_weekday(day) && !holidays.contains(day)) ++count;
  }
  return count;
}

std::int64_t walk_workday(const std::set<std::int64_t>& holidays, std::int64_t days) {
  std::int64_t day = 1;
  while (days > 0) {
    ++day;
    if (is_weekday(day) && !holidays.contains(day)) --days;
  }
  return day;
}

void BM_Networkdays_WholeCalendar(benchmark::State& state) {
  const std::vector<std::int64_t> days =
      scattered_holidays(static_cast<std::size_t>(state.range(0)));
  const std::set<std::int64_t> distinct(days.begin(), days.end());
  const Value expected = Value::number(static_cast<double>(walk_networkdays(distinct)));
  const FunctionSpec& networkdays = registered("NETWORKDAYS");
  const std::vector<FunctionArg> args = {{Value::number(1), false},
                                         {Value::number(static_cast<double>(kLastDay)), false},
                                         {holiday_column(days), true}};
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = networkdays.call(args, ctx);
    if (result != expected) fail("NETWORKDAYS count");
    benchmark::DoNotOptimize(result);
  }
  set_per_item(state, 1);
}
BENCHMARK(BM_Networkdays_WholeCalendar)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Two million working days on from 1 January 1900 reach the 96th century.
void BM_Workday_WholeCalendar(benchmark::State& state) {
  const std::vector<std::int64_t> days =
      scattered_holidays(static_cast<std::size_t>(state.range(0)));
  const std::set<std::int64_t> distinct(days.begin(), days.end());
  constexpr std::int64_t kShift = 2'000'000;
  const Value expected = Value::number(static_cast<double>(walk_workday(distinct, kShift)));
  const FunctionSpec& workday = registered("WORKDAY");
  const std::vector<FunctionArg> args = {{Value::number(1), false},
                                         {Value::number(static_cast<double>(kShift)), false},
                                         {holiday_column(days), true}};
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = workday.call(args, ctx);
    if (result != expected) fail("WORKDAY date");
    benchmark::DoNotOptimize(result);
  }
  set_per_item(state, 1);
}
BENCHMARK(BM_Workday_WholeCalendar)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::functions
