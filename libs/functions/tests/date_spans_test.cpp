// Weekdays, week numbers, month arithmetic and date differences: WEEKDAY, WEEKNUM,
// ISOWEEKNUM, EDATE, EOMONTH, DATEDIF and DAYS360.
#include <gtest/gtest.h>

#include <sstream>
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

TEST(Weekday, EveryNumbering) {
  FakeContext ctx;
  const double friday = d(2024, 3, 15);
  // Serial 1 (1 January 1900) is a Sunday.
  expect_typed_calls(
      {
          {"WEEKDAY", {num(1)}, num(1)},
          {"WEEKDAY", {num(1), num(1)}, num(1)},
          {"WEEKDAY", {num(1), num(2)}, num(7)},
          {"WEEKDAY", {num(1), num(3)}, num(6)},
          {"WEEKDAY", {num(1), num(11)}, num(7)},
          {"WEEKDAY", {num(1), num(12)}, num(6)},
          {"WEEKDAY", {num(1), num(13)}, num(5)},
          {"WEEKDAY", {num(1), num(14)}, num(4)},
          {"WEEKDAY", {num(1), num(15)}, num(3)},
          {"WEEKDAY", {num(1), num(16)}, num(2)},
          {"WEEKDAY", {num(1), num(17)}, num(1)},
          {"WEEKDAY", {num(friday + 0.9)}, num(6)},
          {"WEEKDAY", {num(friday), num(2)}, num(5)},
          {"WEEKDAY", {num(friday), num(3)}, num(4)},
          {"WEEKDAY", {num(friday), num(15)}, num(1)},
          {"WEEKDAY", {num(friday), num(16)}, num(7)},
          {"WEEKDAY", {num(0)}, num(7)},
          {"WEEKDAY", {num(1), num(4)}, kNum},
          {"WEEKDAY", {num(1), num(0)}, kNum},
          {"WEEKDAY", {num(1), num(18)}, kNum},
          {"WEEKDAY", {num(-1), err(CellError::NA)}, kNum},
          {"WEEKDAY", {num(2'958'466)}, kNum},
      },
      ctx);
}

TEST(Weekday, NineteenOFourSystem) {
  FakeContext ctx;
  ctx.uses_1904 = true;
  // Serial 0 is Friday 1 January 1904; no calendar conversion, so any serial below the
  // 1900 system's limit is accepted.
  expect_typed_calls(
      {
          {"WEEKDAY", {num(0)}, num(6)},
          {"WEEKDAY", {num(d(2024, 3, 15) - 1462)}, num(6)},
          {"WEEKDAY", {num(2'958'465)}, num(5)},  // past the 1904 calendar, still a Thursday
      },
      ctx);
}

TEST(Weeknum, EveryWeekStart) {
  FakeContext ctx;
  // 2024 begins on a Monday; 15 March 2024 is a Friday, 17 March a Sunday.
  const double friday = d(2024, 3, 15);
  const double sunday = d(2024, 3, 17);
  expect_typed_calls(
      {
          {"WEEKNUM", {num(friday)}, num(11)},
          {"WEEKNUM", {num(friday), num(1)}, num(11)},
          {"WEEKNUM", {num(friday), num(2)}, num(11)},
          {"WEEKNUM", {num(friday), num(11)}, num(11)},
          {"WEEKNUM", {num(friday), num(12)}, num(12)},
          {"WEEKNUM", {num(friday), num(13)}, num(12)},
          {"WEEKNUM", {num(friday), num(14)}, num(12)},
          {"WEEKNUM", {num(friday), num(15)}, num(12)},
          {"WEEKNUM", {num(friday), num(16)}, num(11)},
          {"WEEKNUM", {num(friday), num(17)}, num(11)},
          {"WEEKNUM", {num(friday), num(21)}, num(11)},
          {"WEEKNUM", {num(sunday), num(1)}, num(12)},
          {"WEEKNUM", {num(sunday), num(2)}, num(11)},
          {"WEEKNUM", {num(d(2024, 1, 1))}, num(1)},
          {"WEEKNUM", {num(d(2023, 12, 31)), num(1)}, num(53)},
          {"WEEKNUM", {num(d(2023, 12, 31)), num(2)}, num(53)},
          {"WEEKNUM", {num(d(2021, 1, 1)), num(21)}, num(53)},
          {"WEEKNUM", {num(0)}, num(0)},
          {"WEEKNUM", {num(friday), num(3)}, kNum},
          {"WEEKNUM", {num(friday), num(22)}, kNum},
      },
      ctx);
}

TEST(IsoWeeknum, WeeksBelongToTheYearOfTheirThursday) {
  FakeContext ctx;
  expect_typed_calls(
      {
          {"ISOWEEKNUM", {num(d(2021, 1, 1))}, num(53)},
          {"ISOWEEKNUM", {num(d(2021, 1, 3))}, num(53)},
          {"ISOWEEKNUM", {num(d(2021, 1, 4))}, num(1)},
          {"ISOWEEKNUM", {num(d(2024, 12, 30))}, num(1)},
          {"ISOWEEKNUM", {num(d(2026, 12, 31))}, num(53)},
          {"ISOWEEKNUM", {num(d(9999, 12, 31))}, num(52)},
          {"ISOWEEKNUM", {num(0)}, num(0)},
          {"ISOWEEKNUM", {num(1)}, num(0)},
          {"ISOWEEKNUM", {num(2)}, num(1)},
      },
      ctx);
  ctx.uses_1904 = true;
  // The week of 1 to 3 January 1904 has its Thursday in 1903, before the calendar.
  expect_typed_calls(
      {
          {"ISOWEEKNUM", {num(0)}, kNum},
          {"ISOWEEKNUM", {num(1)}, kNum},
          {"ISOWEEKNUM", {num(2)}, kNum},
          {"ISOWEEKNUM", {num(3)}, num(1)},
      },
      ctx);
}

TEST(MonthShift, EdateAndEomonth) {
  FakeContext ctx;
  expect_typed_calls(
      {
          {"EDATE", {num(d(2024, 1, 31)), num(1)}, num(d(2024, 2, 29))},
          {"EDATE", {num(d(2023, 1, 31)), num(1)}, num(d(2023, 2, 28))},
          {"EDATE", {num(d(2024, 3, 31)), num(-1)}, num(d(2024, 2, 29))},
          {"EDATE", {num(d(2024, 1, 15) + 0.5), num(25.9)}, num(d(2026, 2, 15))},
          {"EDATE", {num(d(2024, 1, 15)), num(-1)}, num(d(2023, 12, 15))},
          {"EDATE", {num(d(2024, 1, 15)), num(200'001)}, kNum},
          {"EDATE", {num(d(1900, 1, 15)), num(-1)}, kNum},
          {"EDATE", {num(d(9999, 12, 1)), num(1)}, kNum},
          {"EOMONTH", {num(d(2023, 1, 15)), num(-1)}, num(d(2022, 12, 31))},
          {"EOMONTH", {num(d(2024, 1, 15)), num(1)}, num(d(2024, 2, 29))},
          {"EOMONTH", {num(d(2024, 1, 15)), num(0)}, num(d(2024, 1, 31))},
          {"EOMONTH", {num(d(2023, 11, 30)), num(3)}, num(d(2024, 2, 29))},
          // Month lengths are Gregorian: February 1900 ends on the 28th (serial 59).
          {"EOMONTH", {num(d(1900, 1, 10)), num(1)}, num(59)},
          {"EOMONTH", {num(-1), text("x")}, kNum},
          {"EOMONTH", {num(1), text("x")}, kValue},
      },
      ctx);
  ctx.uses_1904 = true;
  expect_typed_calls(
      {
          {"EDATE", {num(31), num(1)}, num(60)},  // 1 February 1904 -> 1 March 1904 (leap)
          {"EDATE", {num(0), num(-1)}, kNum},
      },
      ctx);
}

TEST(Datedif, EveryUnit) {
  FakeContext ctx;
  const double start = d(2020, 5, 10);
  const double end = d(2024, 3, 5);
  expect_typed_calls(
      {
          {"DATEDIF", {num(start), num(end), text("Y")}, num(3)},
          {"DATEDIF", {num(start), num(end), text("M")}, num(45)},
          {"DATEDIF", {num(start), num(end), text("D")}, num(end - start)},
          {"DATEDIF", {num(start), num(end), text("YM")}, num(9)},
          {"DATEDIF", {num(start), num(end), text("MD")}, num(24)},  // 5 - 10 + 29 (Feb 2024)
          {"DATEDIF", {num(start), num(end), text("YD")}, num(end - d(2023, 5, 10))},
          {"DATEDIF", {num(start), num(end), text("md")}, num(24)},
          {"DATEDIF", {num(start), num(end), text("yD")}, num(end - d(2023, 5, 10))},
          {"DATEDIF", {num(start), num(start), text("D")}, num(0)},
          {"DATEDIF", {num(start), num(start + 0.9), text("D")}, num(0)},
      },
      ctx);
}

TEST(Datedif, LeapDaysAndShortMonths) {
  FakeContext ctx;
  const double leap_day = d(2020, 2, 29);
  expect_typed_calls(
      {
          {"DATEDIF", {num(leap_day), num(d(2021, 2, 28)), text("Y")}, num(0)},
          {"DATEDIF", {num(leap_day), num(d(2021, 2, 28)), text("M")}, num(11)},
          {"DATEDIF", {num(leap_day), num(d(2021, 2, 28)), text("YD")}, num(365)},
          {"DATEDIF", {num(leap_day), num(d(2021, 3, 1)), text("Y")}, num(1)},
          // The anniversary in a common year falls on 28 February.
          {"DATEDIF", {num(leap_day), num(d(2023, 3, 1)), text("YD")}, num(1)},
          // "MD" borrows February's 28 days and goes negative: 1 - 31 + 28.
          {"DATEDIF", {num(d(2023, 1, 31)), num(d(2023, 3, 1)), text("MD")}, num(-2)},
          {"DATEDIF", {num(d(2023, 12, 31)), num(d(2024, 1, 1)), text("MD")}, num(1)},
      },
      ctx);
}

TEST(Datedif, Errors) {
  FakeContext ctx;
  const double start = d(2024, 1, 1);
  expect_typed_calls(
      {
          {"DATEDIF", {num(start), num(start - 1), text("D")}, kNum},
          {"DATEDIF", {num(start), num(start), text(" MD")}, kNum},
          {"DATEDIF", {num(start), num(start), text("W")}, kNum},
          {"DATEDIF", {num(start), num(start), text("")}, kNum},
          {"DATEDIF", {text("x"), num(-1), text("D")}, kValue},
          {"DATEDIF", {num(start), num(-1), err(CellError::NA)}, kNum},
          {"DATEDIF", {num(start), num(start), err(CellError::NA)}, err(CellError::NA)},
      },
      ctx);
}

TEST(Days360, UsAndEuropeanMethods) {
  FakeContext ctx;
  expect_typed_calls(
      {
          {"DAYS360", {num(d(2024, 1, 31)), num(d(2024, 3, 31))}, num(60)},
          {"DAYS360", {num(d(2024, 1, 31)), num(d(2024, 3, 31)), boolean(true)}, num(60)},
          {"DAYS360", {num(d(2024, 2, 29)), num(d(2024, 3, 31))}, num(30)},
          {"DAYS360", {num(d(2024, 2, 29)), num(d(2024, 3, 31)), boolean(false)}, num(30)},
          {"DAYS360", {num(d(2024, 2, 29)), num(d(2024, 3, 31)), boolean(true)}, num(31)},
          {"DAYS360", {num(d(2023, 2, 28)), num(d(2023, 3, 31))}, num(30)},
          {"DAYS360", {num(d(2023, 2, 28)), num(d(2023, 3, 31)), num(1)}, num(32)},
          // The US method leaves an end date at the end of February alone.
          {"DAYS360", {num(d(2024, 1, 30)), num(d(2024, 2, 29))}, num(29)},
          {"DAYS360", {num(d(2024, 3, 31)), num(d(2024, 1, 31))}, num(-60)},
          {"DAYS360", {num(d(2023, 1, 1)), num(d(2024, 1, 1))}, num(360)},
          {"DAYS360", {num(d(2024, 1, 1)), num(d(2024, 1, 1)), text("maybe")}, kValue},
          {"DAYS360", {num(-1), num(d(2024, 1, 1))}, kNum},
      },
      ctx);
  ctx.uses_1904 = true;
  EXPECT_EQ(call_function("DAYS360", {num(0), num(2'957'004)}, ctx), kNum);
  EXPECT_EQ(call_function("DAYS360", {num(0), num(365)}, ctx), num(360));
}

}  // namespace
}  // namespace tabulon::functions
