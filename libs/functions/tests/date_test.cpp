// Building dates and times and taking them apart: DATE, TIME, YEAR .. SECOND, NOW, TODAY,
// DATEVALUE, TIMEVALUE and DAYS, in both date systems.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

// The 1900-system serial of a date.
double d(int year, int month, int day) { return *core::date_to_serial(false, year, month, day); }
// The same day in the 1904 system.
double d1904(int year, int month, int day) { return d(year, month, day) - 1462; }

const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);

TEST(DateFunction, RollsMonthsAndDaysOver) {
  FakeContext ctx;
  expect_typed_calls(
      {
          {"DATE", {num(1900), num(2), num(29)}, num(60)},
          {"DATE", {num(1900), num(1), num(60)}, num(60)},
          {"DATE", {num(1900), num(3), num(1)}, num(61)},
          {"DATE", {num(1900), num(1), num(0)}, num(0)},
          {"DATE", {num(99), num(1), num(1)}, num(d(1999, 1, 1))},
          {"DATE", {num(2024), num(14), num(1)}, num(d(2025, 2, 1))},
          {"DATE", {num(2024), num(0), num(1)}, num(d(2023, 12, 1))},
          {"DATE", {num(2024), num(-13), num(1)}, num(d(2022, 11, 1))},
          {"DATE", {num(2024), num(3), num(0)}, num(d(2024, 2, 29))},
          {"DATE", {num(2024), num(1), num(-30)}, num(d(2023, 12, 1))},
          {"DATE", {num(2024), num(1), num(366)}, num(d(2024, 12, 31))},
          {"DATE", {num(2024.9), num(1.9), num(1.9)}, num(d(2024, 1, 1))},
          {"DATE", {text(" 2024 "), num(3), boolean(true)}, num(d(2024, 3, 1))},
          {"DATE", {num(9999), num(12), num(31)}, num(2'958'465)},
      },
      ctx);
}

TEST(DateFunction, RefusesDatesOutsideTheCalendar) {
  FakeContext ctx;
  expect_typed_calls(
      {
          {"DATE", {num(10000), num(1), num(1)}, kNum},
          {"DATE", {num(9999), num(12), num(32)}, kNum},
          {"DATE", {num(1900), num(1), num(-1)}, kNum},
          {"DATE", {num(1900), num(0), num(1)}, kNum},
          {"DATE", {num(-1), num(1), num(1)}, kNum},
          {"DATE", {num(2024), num(1'000'001), num(1)}, kNum},
          {"DATE", {num(2024), num(1), num(100'000'001)}, kNum},
          {"DATE", {num(1e300), num(1), num(1)}, kNum},
          {"DATE", {text("x"), err(CellError::Div0), num(1)}, kValue},
          {"DATE", {num(2024), err(CellError::Div0), err(CellError::NA)}, err(CellError::Div0)},
      },
      ctx);
}

TEST(DateFunction, LiftsOverArrays) {
  FakeContext ctx;
  EXPECT_EQ(call_function("DATE", {num(2024), row_of({1, 2, 13}), num(1)}, ctx),
            array(1, 3, {num(d(2024, 1, 1)), num(d(2024, 2, 1)), num(d(2025, 1, 1))}));
}

TEST(TimeFunction, DropsWholeDaysAndChecksComponents) {
  FakeContext ctx;
  expect_typed_calls(
      {
          {"TIME", {num(12), num(0), num(0)}, num(0.5)},
          {"TIME", {num(18), num(30), num(45)}, num((18 * 3600 + 30 * 60 + 45) / 86400.0)},
          {"TIME", {num(24), num(0), num(0)}, num(0)},
          {"TIME", {num(25), num(0), num(0)}, num(1.0 / 24)},
          {"TIME", {num(1), num(-30), num(0)}, num(1.0 / 48)},
          {"TIME", {num(1.9), num(30.7), num(0.9)}, num(5400 / 86400.0)},
          {"TIME", {num(0), num(0), num(32'767)}, num(std::fmod(32'767.0, 86'400.0) / 86'400.0)},
          {"TIME", {num(32'767), num(0), num(0)}, num(7.0 / 24)},
          {"TIME", {num(0), num(-1), num(0)}, kNum},
          {"TIME", {num(32'768), num(0), num(0)}, kNum},
          {"TIME", {num(0), num(0), num(86'400)}, kNum},
          {"TIME", {text("noon"), num(0), num(0)}, kValue},
      },
      ctx);
}

TEST(DateParts, YearMonthDayOfASerial) {
  FakeContext ctx;
  const double march15 = d(2024, 3, 15) + 0.75;
  expect_typed_calls(
      {
          {"YEAR", {num(march15)}, num(2024)},
          {"MONTH", {num(march15)}, num(3)},
          {"DAY", {num(march15)}, num(15)},
          // Serial 60 is the fictitious 29 February 1900; serial 0 is 0 January 1900.
          {"YEAR", {num(60)}, num(1900)},
          {"MONTH", {num(60)}, num(2)},
          {"DAY", {num(60)}, num(29)},
          {"DAY", {num(61)}, num(1)},
          {"DAY", {num(0)}, num(0)},
          {"MONTH", {num(0)}, num(1)},
          {"YEAR", {num(2'958'465.9)}, num(9999)},
          {"YEAR", {text("2024-03-15")}, num(2024)},
          {"YEAR", {num(-1)}, kNum},
          {"YEAR", {num(2'958'466)}, kNum},
          {"YEAR", {text("soon")}, kValue},
          {"DAY", {err(CellError::Ref)}, err(CellError::Ref)},
      },
      ctx);
}

TEST(DateParts, HourMinuteSecondRoundToTheSecond) {
  FakeContext ctx;
  const double time = (13 * 3600 + 45 * 60 + 30) / 86400.0;
  expect_typed_calls(
      {
          {"HOUR", {num(45000 + time)}, num(13)},
          {"MINUTE", {num(45000 + time)}, num(45)},
          {"SECOND", {num(45000 + time)}, num(30)},
          // 0.999999 of a day is 86,399.91 seconds: it rounds to midnight.
          {"HOUR", {num(0.999999)}, num(0)},
          {"MINUTE", {num(0.999999)}, num(0)},
          {"SECOND", {num(0.999999)}, num(0)},
          {"SECOND", {num(1.5 / 86400)}, num(2)},
          {"SECOND", {num(1.4 / 86400)}, num(1)},
          {"HOUR", {num(2'958'465.5)}, num(12)},
          {"HOUR", {num(-0.1)}, kNum},
          {"HOUR", {num(2'958'466)}, kNum},
          {"MINUTE", {text("6:30 pm")}, num(30)},
      },
      ctx);
}

TEST(DateSystem1904, CountsFromNineteenOFour) {
  FakeContext ctx;
  ctx.uses_1904 = true;
  expect_typed_calls(
      {
          {"DATE", {num(1904), num(1), num(1)}, num(0)},
          {"DATE", {num(1903), num(12), num(31)}, kNum},
          {"DATE", {num(2024), num(3), num(15)}, num(d1904(2024, 3, 15))},
          {"DATE", {num(9999), num(12), num(31)}, num(2'957'003)},
          {"YEAR", {num(0)}, num(1904)},
          {"DAY", {num(0)}, num(1)},
          {"DAY", {num(d1904(2024, 3, 15))}, num(15)},
          {"YEAR", {num(2'957'003)}, num(9999)},
          {"YEAR", {num(2'957'004)}, kNum},
          // Times do not depend on the date system.
          {"HOUR", {num(2'958'465.25)}, num(6)},
      },
      ctx);
}

TEST(Clock, NowAndTodayReadTheContext) {
  FakeContext ctx;
  ctx.now_serial = d(2024, 3, 15) + 0.75;
  EXPECT_EQ(call_function("NOW", {}, ctx), num(d(2024, 3, 15) + 0.75));
  EXPECT_EQ(call_function("TODAY", {}, ctx), num(d(2024, 3, 15)));
  EXPECT_EQ(ctx.now_calls, 2);

  // The same moment in a 1904 workbook: the clock's 1900 serial less 1,462 days.
  ctx.uses_1904 = true;
  EXPECT_EQ(call_function("NOW", {}, ctx), num(d1904(2024, 3, 15) + 0.75));
  EXPECT_EQ(call_function("TODAY", {}, ctx), num(d1904(2024, 3, 15)));
  EXPECT_EQ(call_function("YEAR", {call_function("TODAY", {}, ctx)}, ctx), num(2024));

  EXPECT_EQ(call_function("NOW", {num(1)}, ctx), kValue);
  ctx.now_serial = std::numeric_limits<double>::infinity();
  EXPECT_EQ(call_function("NOW", {}, ctx), kNum);
  ctx.now_serial = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(call_function("TODAY", {}, ctx), kNum);
}

TEST(Clock, OnlyNowAndTodayAreVolatile) {
  for (std::string_view name : {"NOW", "TODAY"}) {
    const FunctionSpec* spec = FunctionSpec::lookup(name);
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->is_volatile);
  }
  EXPECT_FALSE(FunctionSpec::lookup("DATE")->is_volatile);
}

TEST(TypedDates, DatevalueTakesOnlyDateTexts) {
  FakeContext ctx;
  const double march15 = d(2024, 3, 15);
  expect_typed_calls(
      {
          {"DATEVALUE", {text("2024-03-15")}, num(march15)},
          {"DATEVALUE", {text("3/15/2024")}, num(march15)},
          {"DATEVALUE", {text("15-Mar-2024")}, num(march15)},
          {"DATEVALUE", {text("3/15/2024 18:00")}, num(march15)},
          {"DATEVALUE", {text("10:30")}, kValue},
          {"DATEVALUE", {text("45000")}, kValue},
          {"DATEVALUE", {text("50%")}, kValue},
          {"DATEVALUE", {text("$12")}, kValue},
          {"DATEVALUE", {text("tomorrow")}, kValue},
          {"DATEVALUE", {text("'2024-03-15")}, kValue},
          {"DATEVALUE", {num(45000)}, kValue},
          {"DATEVALUE", {boolean(true)}, kValue},
          {"DATEVALUE", {empty()}, kValue},
          {"DATEVALUE", {err(CellError::NA)}, err(CellError::NA)},
          {"TIMEVALUE", {text("10:30")}, num(0.4375)},
          {"TIMEVALUE", {text("6:00 pm")}, num(0.75)},
          {"TIMEVALUE", {text("3/15/2024 18:00")}, num(0.75)},
          {"TIMEVALUE", {text("2024-03-15")}, num(0)},
          {"TIMEVALUE", {text("1.5")}, kValue},
          {"TIMEVALUE", {num(0.5)}, kValue},
      },
      ctx);
  EXPECT_EQ(call_function("DATEVALUE", {array(1, 2, {text("2024-03-15"), text("x")})}, ctx),
            array(1, 2, {num(march15), kValue}));
}

TEST(TypedDates, DatevalueUsesTheWorkbookSystem) {
  FakeContext ctx;
  ctx.uses_1904 = true;
  EXPECT_EQ(call_function("DATEVALUE", {text("2024-03-15")}, ctx), num(d1904(2024, 3, 15)));
}

TEST(Days, WholeDaysBetweenDates) {
  FakeContext ctx;
  expect_typed_calls(
      {
          {"DAYS", {num(1), num(10)}, num(-9)},
          {"DAYS", {num(10.9), num(1.1)}, num(9)},
          {"DAYS", {text("2024-03-01"), text("2024-02-01")}, num(29)},
          {"DAYS", {num(2'958'465), num(0)}, num(2'958'465)},
          {"DAYS", {num(-1), text("x")}, kNum},
          {"DAYS", {num(1), num(2'958'466)}, kNum},
      },
      ctx);
}

}  // namespace
}  // namespace tabulon::functions
