// Working days: NETWORKDAYS, WORKDAY and their .INTL forms, checked case by case and
// against a plain day-by-day count over many random spans, weekends and holiday lists.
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

double d(int year, int month, int day) { return *core::date_to_serial(false, year, month, day); }

const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);

// January 2024 begins on a Monday.
const double kMon1 = d(2024, 1, 1);
const double kFri5 = d(2024, 1, 5);
const double kSat6 = d(2024, 1, 6);
const double kMon8 = d(2024, 1, 8);

Value call(std::string_view name, std::vector<Value> values, FakeContext& ctx) {
  std::vector<FunctionArg> args;
  for (Value& v : values) args.push_back(direct(std::move(v)));
  return call_function(name, std::move(args), ctx);
}

TEST(Networkdays, CountsBothEndsAndSigns) {
  FakeContext ctx;
  EXPECT_EQ(call("NETWORKDAYS", {num(kMon1), num(kFri5)}, ctx), num(5));
  EXPECT_EQ(call("NETWORKDAYS", {num(kFri5), num(kMon1)}, ctx), num(-5));
  EXPECT_EQ(call("NETWORKDAYS", {num(kSat6), num(kSat6)}, ctx), num(0));
  EXPECT_EQ(call("NETWORKDAYS", {num(kFri5), num(kFri5 + 0.9)}, ctx), num(1));
  EXPECT_EQ(call("NETWORKDAYS", {num(kMon1), num(d(2024, 1, 31))}, ctx), num(23));
  EXPECT_EQ(call("NETWORKDAYS", {text("2024-01-01"), text("2024-01-05")}, ctx), num(5));
  EXPECT_EQ(call("NETWORKDAYS", {num(-1), num(kFri5)}, ctx), kNum);
  EXPECT_EQ(call("NETWORKDAYS", {num(kMon1), num(2'958'466)}, ctx), kNum);
}

TEST(Networkdays, Holidays) {
  FakeContext ctx;
  const double tue2 = d(2024, 1, 2);
  struct Case {
    const char* what;
    Value holidays;
    Value expected;
  };
  const Case cases[] = {
      {"a working day", num(tue2), num(4)},
      {"a Saturday", num(kSat6), num(5)},
      {"listed twice", column_of({tue2, tue2, tue2 + 0.5}), num(4)},
      {"outside the range", column_of({kMon8, kMon1 - 1}), num(5)},
      {"as text", text(" 2024-01-02 "), num(4)},
      {"with an empty cell", array(2, 1, {empty(), num(tue2)}), num(4)},
      {"logical TRUE is serial 1", boolean(true), num(5)},
      {"an error cell", array(1, 2, {num(tue2), err(CellError::NA)}), err(CellError::NA)},
      {"unreadable text", text("New Year"), kValue},
      {"negative", num(-1), kNum},
      {"past the calendar", num(2'958'466), kNum},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call("NETWORKDAYS", {num(kMon1), num(kFri5), c.holidays}, ctx), c.expected);
  }
  // The dates are read before the holidays.
  EXPECT_EQ(call("NETWORKDAYS", {num(-1), num(kFri5), err(CellError::Div0)}, ctx), kNum);
}

TEST(NetworkdaysIntl, WeekendStringsAndCodes) {
  FakeContext ctx;
  const double sun7 = d(2024, 1, 7);
  struct Case {
    const char* what;
    Value weekend;
    Value expected;
  };
  const Case cases[] = {
      {"no weekend", text("0000000"), num(7)},
      {"Saturday and Sunday as text", text("0000011"), num(5)},
      {"Friday and Saturday as text", text("0000110"), num(5)},
      {"Mondays off", text("1000000"), num(6)},
      {"code 1", num(1), num(5)},
      {"code 2: Sunday and Monday", num(2), num(5)},
      {"code 7: Friday and Saturday", num(7), num(5)},
      {"code 11: Sunday only", num(11), num(6)},
      {"code 17: Saturday only", num(17), num(6)},
      {"code 1.9 truncates", num(1.9), num(5)},
      {"TRUE is code 1", boolean(true), num(5)},
      {"every day off", text("1111111"), kValue},
      {"six characters", text("000001"), kValue},
      {"a code as text", text("1"), kValue},
      {"not zeros and ones", text("0000021"), kValue},
      {"code 8", num(8), kNum},
      {"code 0", num(0), kNum},
      {"FALSE is code 0", boolean(false), kNum},
      {"code 1e300", num(1e300), kNum},
      {"an error", err(CellError::Ref), err(CellError::Ref)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call("NETWORKDAYS.INTL", {num(kMon1), num(sun7), c.weekend}, ctx), c.expected);
  }
  // The weekend is read before the dates.
  EXPECT_EQ(call("NETWORKDAYS.INTL", {num(-1), num(sun7), err(CellError::NA)}, ctx),
            err(CellError::NA));
}

TEST(NetworkdaysIntl, OmittedWeekendAndEmptyCells) {
  FakeContext ctx;
  const double sun7 = d(2024, 1, 7);
  const double tue2 = d(2024, 1, 2);
  // Left out between commas: Saturday and Sunday.
  EXPECT_EQ(call_function(
                "NETWORKDAYS.INTL",
                {direct(num(kMon1)), direct(num(sun7)), direct(empty()), direct(num(tue2))}, ctx),
            num(4));
  // A reference to an empty cell reads as code 0.
  EXPECT_EQ(call_function("NETWORKDAYS.INTL",
                          {direct(num(kMon1)), direct(num(sun7)), cell(empty())}, ctx),
            kNum);
  EXPECT_EQ(call("NETWORKDAYS.INTL", {num(kMon1), num(sun7)}, ctx), num(5));
  // Weekend codes are lifted; holidays arrive whole.
  EXPECT_EQ(call("NETWORKDAYS.INTL",
                 {num(kMon1), num(sun7), row_of({1, 11}), column_of({tue2, kSat6})}, ctx),
            array(1, 2, {num(4), num(4)}));
}

TEST(Workday, StepsOverWeekendsAndHolidays) {
  FakeContext ctx;
  const double sun7 = d(2024, 1, 7);
  EXPECT_EQ(call("WORKDAY", {num(kFri5), num(1)}, ctx), num(kMon8));
  EXPECT_EQ(call("WORKDAY", {num(kMon8), num(-1)}, ctx), num(kFri5));
  EXPECT_EQ(call("WORKDAY", {num(kSat6), num(0)}, ctx), num(kSat6));
  EXPECT_EQ(call("WORKDAY", {num(kSat6), num(1)}, ctx), num(kMon8));
  EXPECT_EQ(call("WORKDAY", {num(kSat6), num(-1)}, ctx), num(kFri5));
  EXPECT_EQ(call("WORKDAY", {num(kMon1), num(10)}, ctx), num(d(2024, 1, 15)));
  EXPECT_EQ(call("WORKDAY", {num(kMon1), num(2.9)}, ctx), num(d(2024, 1, 3)));
  EXPECT_EQ(call("WORKDAY", {num(kFri5), num(1), num(kMon8)}, ctx), num(d(2024, 1, 9)));
  EXPECT_EQ(call("WORKDAY", {num(kFri5), num(1), column_of({kMon8, kMon8, sun7})}, ctx),
            num(d(2024, 1, 9)));
  // Backward: Tuesday 9th, Monday 8th is a holiday, Friday 5th, Thursday 4th.
  EXPECT_EQ(call("WORKDAY", {num(d(2024, 1, 10)), num(-3), num(kMon8)}, ctx), num(d(2024, 1, 4)));
  // A holiday on the start day does not count; one right after a jump does.
  EXPECT_EQ(call("WORKDAY", {num(kMon8), num(5), row_of({kMon8, d(2024, 1, 15)})}, ctx),
            num(d(2024, 1, 16)));
}

TEST(Workday, Errors) {
  FakeContext ctx;
  EXPECT_EQ(call("WORKDAY", {num(kMon1), num(10'000'001)}, ctx), kNum);
  EXPECT_EQ(call("WORKDAY", {num(kMon1), num(-10'000'001)}, ctx), kNum);
  EXPECT_EQ(call("WORKDAY", {num(d(9999, 12, 30)), num(5)}, ctx), kNum);
  EXPECT_EQ(call("WORKDAY", {num(5), num(-10)}, ctx), kNum);
  EXPECT_EQ(call("WORKDAY", {num(kMon1), text("two")}, ctx), kValue);
  EXPECT_EQ(call("WORKDAY", {num(kMon1), num(1), text("soon")}, ctx), kValue);
  EXPECT_EQ(call("WORKDAY.INTL", {num(kMon1), num(1), text("1111111")}, ctx), kValue);
  EXPECT_EQ(call("WORKDAY.INTL", {num(kMon1), num(1), num(99)}, ctx), kNum);
}

TEST(WorkdayIntl, CustomWeekends) {
  FakeContext ctx;
  const double thu4 = d(2024, 1, 4);
  EXPECT_EQ(call("WORKDAY.INTL", {num(thu4), num(1), num(7)}, ctx), num(d(2024, 1, 7)));
  EXPECT_EQ(call("WORKDAY.INTL", {num(thu4), num(3), text("0000000")}, ctx), num(thu4 + 3));
  EXPECT_EQ(call("WORKDAY.INTL", {num(thu4), num(-3), text("0000000")}, ctx), num(thu4 - 3));
  EXPECT_EQ(
      call_function("WORKDAY.INTL",
                    {direct(num(kFri5)), direct(num(1)), direct(empty()), direct(num(kMon8))}, ctx),
      num(d(2024, 1, 9)));
}

TEST(Workdays, NineteenOFourWeekdays) {
  FakeContext ctx;
  // Serial 0 is a Saturday in the 1900 system and a Friday in the 1904 system.
  EXPECT_EQ(call("NETWORKDAYS", {num(0), num(0)}, ctx), num(0));
  EXPECT_EQ(call("WORKDAY", {num(0), num(1)}, ctx), num(2));
  ctx.uses_1904 = true;
  EXPECT_EQ(call("NETWORKDAYS", {num(0), num(0)}, ctx), num(1));
  EXPECT_EQ(call("WORKDAY", {num(0), num(1)}, ctx), num(3));
}

// --- Against a plain day-by-day walk ---

struct Plan {
  std::string weekend;  // Monday first
  std::vector<double> holidays;
};

bool is_day_off(const Plan& plan, std::set<std::int64_t>& holidays, std::int64_t day) {
  const auto weekday = static_cast<std::size_t>(((day + 6) % 7 + 6) % 7);  // Monday 0
  return plan.weekend[weekday] == '1' || holidays.contains(day);
}

std::int64_t walk_networkdays(const Plan& plan, std::int64_t start, std::int64_t end) {
  std::set<std::int64_t> holidays(plan.holidays.begin(), plan.holidays.end());
  std::int64_t count = 0;
  for (std::int64_t day = std::min(start, end); day <= std::max(start, end); ++day) {
    if (!is_day_off(plan, holidays, day)) ++count;
  }
  return start > end ? -count : count;
}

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
    for (int count = pick(0, 12); count > 0; --count) plan.holidays.push_back(base + pick(-80, 80));
    const std::int64_t start = base + pick(-40, 40);
    const Value weekend = text(plan.weekend);
    const Value holidays = holiday_column(plan.holidays);
    SCOPED_TRACE("round " + std::to_string(round) + " weekend " + plan.weekend);

    const std::int64_t end = start + pick(-60, 60);
    EXPECT_EQ(call("NETWORKDAYS.INTL", {num(start), num(end), weekend, holidays}, ctx),
              num(static_cast<double>(walk_networkdays(plan, start, end))));
    const std::int64_t days = pick(-30, 30);
    if (days == 0) continue;
    EXPECT_EQ(call("WORKDAY.INTL", {num(start), num(days), weekend, holidays}, ctx),
              num(static_cast<double>(walk_workday(plan, start, days))));
  }
}

TEST(WorkdaysAgainstAWalk, TheWholeCalendar) {
  FakeContext ctx;
  Plan plan{"0000011", {}};
  for (int year = 1900; year <= 9999; year += 3) plan.holidays.push_back(d(year, 7, 4));
  const Value holidays = holiday_column(plan.holidays);
  EXPECT_EQ(call("NETWORKDAYS", {num(1), num(2'958'465), holidays}, ctx),
            num(static_cast<double>(walk_networkdays(plan, 1, 2'958'465))));
  EXPECT_EQ(call("WORKDAY", {num(1), num(2'000'000), holidays}, ctx),
            num(static_cast<double>(walk_workday(plan, 1, 2'000'000))));
  EXPECT_EQ(call("WORKDAY", {num(2'958'465), num(-2'000'000), holidays}, ctx),
            num(static_cast<double>(walk_workday(plan, 2'958'465, -2'000'000))));
}

}  // namespace
}  // namespace tabulon::functions
