// Weekdays, week numbers, month arithmetic and DAYS360 in the 1904 date system, which the
// formula cases of libs/calc/tests/cases/date_spans.txt (1900 system) cannot switch to.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"
#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;



TEST(DateSpans, NineteenOFourSystem) {
  FakeContext ctx;
  ctx.uses_1904 = true;
  expect_typed_calls(
      {
          // Serial 0 is Friday 1 January 1904; no calendar conversion, so any serial below
          // the 1900 system's limit is accepted.
          {"WEEKDAY", {num(0)}, num(6)},
          {"WEEKDAY", {num(d(2024, 3, 15) - 1462)}, num(6)},
          {"WEEKDAY", {num(2'958'465)}, num(5)},  // past the 1904 calendar, still a Thursday
          // The week of 1 to 3 January 1904 has its Thursday in 1903, before the calendar.
          {"ISOWEEKNUM", {num(0)}, kNum},
          {"ISOWEEKNUM", {num(1)}, kNum},
          {"ISOWEEKNUM", {num(2)}, kNum},
          {"ISOWEEKNUM", {num(3)}, num(1)},
          {"EDATE", {num(31), num(1)}, num(60)},  // 1 February 1904 -> 1 March 1904 (leap)
          {"EDATE", {num(0), num(-1)}, kNum},
          {"DAYS360", {num(0), num(2'957'004)}, kNum},
          {"DAYS360", {num(0), num(365)}, num(360)},
      },
      ctx);
}

}  // namespace
}  // namespace tabulon::functions
