// Working days: NETWORKDAYS, WORKDAY and their .INTL forms in the 1904 date system, and
// against a plain day-by-day count over many random spans, weekends and holiday lists. The
// cases one by one are formula cases in libs/calc/tests/cases/workdays.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;


// Wraps each value with direct, so the function sees typed arguments rather than cell references.
// The vector is taken by value and its elements are moved out, which leaves the caller's own
// values untouched.
Value workday_call(std::string_view name, std::vector<Value> values, FakeContext& ctx) {
  std::vector<FunctionArg> args;
  for (Value& v : values) args.push_back(direct(std::move(v)));
  return call_function(name, std::move(args), ctx);
}

// WORKDAY moves off the start before it counts. In the 1900 system serial 1 is a Sunday, so one
// working day after 0 is Monday, serial 2. In the 1904 system 0 is itself a working day, 1 and 2
// are the weekend, and the answer is 3.
TEST(Workdays, NineteenOFourWeekdays) {
  FakeContext ctx;
  // Serial 0 is a Saturday in the 1900 system and a Friday in the 1904 system.
  EXPECT_EQ(workday_call("NETWORKDAYS", {num(0), num(0)}, ctx), num(0));
  EXPECT_EQ(workday_call("WORKDAY", {num(0), num(1)}, ctx), num(2));
  ctx.uses_1904 = true;
  EXPECT_EQ(workday_call("NETWORKDAYS", {num(0), num(0)}, ctx), num(1));
  EXPECT_EQ(workday_call("WORKDAY", {num(0), num(1)}, ctx), num(3));
}

// --- Against a plain day-by-day walk ---

struct Plan {
  // Seven characters, '1' for a day off and '0' for a working day, so "0000011" is Saturday and
  // Sunday.
  std::string weekend;  // Monday first
  std::vector<double> holidays;
};

// The inner remainder lies between -6 and 6 even for a negative day, so adding 6 before the outer
// one keeps the index in 0..6. Serial 0 gives 5, a Saturday, and serial 2 gives 0, a Monday.
bool is_day_off(const Plan& plan, std::set<std::int64_t>& holidays, std::int64_t day) {
  const auto weekday = static_cast<std::size_t>(((day + 6) % 7 + 6) % 7);  // Monday 0
  return plan.weekend[weekday] == '1' || holidays.contains(day);
}

// Both ends count. With a Saturday and Sunday weekend and no holidays, 2 to 8 gives 5, and 8 to 2
// gives -5.
std::int64_t walk_networkdays(const Plan& plan, std::int64_t start, std::int64_t end) {
  std::set<std::int64_t> holidays(plan.holidays.begin(), plan.holidays.end());
  std::int64_t count = 0;
  for (std::int64_t day = std::min(start, end); day <= std::max(start, end); ++day) {
    if (!is_day_off(plan, holidays, day)) ++count;
  }
  return start > end ? -count : count;
}

// The start day is never tested, and zero days returns it unchanged. The loop ends only if the
// weekend leaves some working day.
std::int64_t walk_workday(const Plan& plan, std::int64_t start, std::int64_t days) {
  std::set<std::int64_t> holidays(plan.holidays.begin(), plan.holidays.end());
  std::int64_t day = start;
  for (std::int64_t left = std::abs(days); left > 0;) {
    day += days > 0 ? 1 : -1;
    if (!is_day_off(plan, holidays, day)) --left;
  }
  return day;
}

Value holiday_column(const std::vector<double>& days) {
  std::vector<Value> cells;
  for (double day : days) cells.push_back(num(day));
  if (cells.empty()) cells.push_back(empty());
  // Read before the call, because argument evaluation order is unspecified and cells may already
  // be moved from.
  const std::size_t count = cells.size();
  return array(count, 1, std::move(cells));
}

TEST(WorkdaysAgainstAWalk, RandomSpansWeekendsAndHolidays) {
  FakeContext ctx;
  std::mt19937 rng(20240101);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::int64_t base = 45'000;
  for (int round = 0; round < 3000; ++round) {
    Plan plan;
    do {
      plan.weekend.clear();
      for (int day = 0; day < 7; ++day) plan.weekend += pick(0, 2) == 0 ? '1' : '0';
    } while (plan.weekend == "1111111");
    // The draws can repeat a day or hit a weekend; the walk's set counts such a day off once.
    for (int count = pick(0, 12); count > 0; --count) plan.holidays.push_back(base + pick(-80, 80));
    const std::int64_t start = base + pick(-40, 40);
    const Value weekend = text(plan.weekend);
    const Value holidays = holiday_column(plan.holidays);
    SCOPED_TRACE("round " + std::to_string(round) + " weekend " + plan.weekend);

    const std::int64_t end = start + pick(-60, 60);
    EXPECT_EQ(workday_call("NETWORKDAYS.INTL", {num(start), num(end), weekend, holidays}, ctx),
              num(static_cast<double>(walk_networkdays(plan, start, end))));
    const std::int64_t days = pick(-30, 30);
    if (days == 0) continue;
    EXPECT_EQ(workday_call("WORKDAY.INTL", {num(start), num(days), weekend, holidays}, ctx),
              num(static_cast<double>(walk_workday(plan, start, days))));
  }
}

TEST(WorkdaysAgainstAWalk, TheWholeCalendar) {
  FakeContext ctx;
  Plan plan{"0000011", {}};
  for (int year = 1900; year <= 9999; year += 3) plan.holidays.push_back(d(year, 7, 4));
  const Value holidays = holiday_column(plan.holidays);
  EXPECT_EQ(workday_call("NETWORKDAYS", {num(1), num(2'958'465), holidays}, ctx),
            num(static_cast<double>(walk_networkdays(plan, 1, 2'958'465))));
  // Two million working days take about 2,800,000 calendar days plus at most 2,700 holidays, so
  // both this walk and the backward one stay inside serials 1 to 2,958,465.
  EXPECT_EQ(workday_call("WORKDAY", {num(1), num(2'000'000), holidays}, ctx),
            num(static_cast<double>(walk_workday(plan, 1, 2'000'000))));
  EXPECT_EQ(workday_call("WORKDAY", {num(2'958'465), num(-2'000'000), holidays}, ctx),
            num(static_cast<double>(walk_workday(plan, 2'958'465, -2'000'000))));
}

}  // namespace
}  // namespace tabulon::functions
