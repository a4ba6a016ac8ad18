// The date functions where the context is the point: the 1904 date system, the clock NOW
// and TODAY read, and their volatility. The 1900-system cases of DATE, TIME, YEAR .. SECOND,
// DATEVALUE, TIMEVALUE and DAYS are formula cases in libs/calc/tests/cases/dates.txt.
#include <gtest/gtest.h>

#include <limits>

#include "support/function_testing.hpp"
#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

// The 1900-system serial of a date.
// The same day in the 1904 system.
double d1904(int year, int month, int day) { return d(year, month, day) - 1462; }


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

// A gap between commas is no date text; a formula cannot pass DATEVALUE one gap alone.
TEST(TypedDates, DatevalueOfAGapIsRefused) {
  FakeContext ctx;
  EXPECT_EQ(call_function("DATEVALUE", {empty()}, ctx), kValue);
}

TEST(TypedDates, DatevalueUsesTheWorkbookSystem) {
  FakeContext ctx;
  ctx.uses_1904 = true;
  EXPECT_EQ(call_function("DATEVALUE", {text("2024-03-15")}, ctx), num(d1904(2024, 3, 15)));
}

}  // namespace
}  // namespace tabulon::functions
