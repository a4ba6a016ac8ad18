// YEARFRAC under the five day-count bases, and its symmetry in the two dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

double d(int year, int month, int day) { return *core::date_to_serial(false, year, month, day); }

Value yearfrac(double start, double end, double basis, FakeContext& ctx) {
  return call_function("YEARFRAC", {num(start), num(end), num(basis)}, ctx);
}

TEST(Yearfrac, EveryBasis) {
  FakeContext ctx;
  struct Case {
    const char* what;
    double start;
    double end;
    int basis;
    double expected;
  };
  const double jan15 = d(2024, 1, 15);
  const double jul20 = d(2024, 7, 20);  // 187 days later, 185 on a 30/360 count
  const Case cases[] = {
      {"US 30/360", jan15, jul20, 0, 185.0 / 360},
      {"actual/actual in a leap year", jan15, jul20, 1, 187.0 / 366},
      {"actual/360", jan15, jul20, 2, 187.0 / 360},
      {"actual/365", jan15, jul20, 3, 187.0 / 365},
      {"European 30/360", jan15, jul20, 4, 185.0 / 360},
      // 30/360 month ends: the US basis treats the last day of February as the 30th.
      {"US from 31st to 31st", d(2024, 1, 31), d(2024, 3, 31), 0, 60.0 / 360},
      {"US from 30th to 31st", d(2023, 3, 30), d(2023, 5, 31), 0, 60.0 / 360},
      {"US from end of February", d(2023, 2, 28), d(2023, 3, 31), 0, 31.0 / 360},
      {"US February to February", d(2023, 2, 28), d(2024, 2, 29), 0, 1.0},
      {"European from end of February", d(2023, 2, 28), d(2023, 3, 31), 4, 32.0 / 360},
      // Actual/actual: one year's length, or the average over the years touched.
      {"a leap year", d(2024, 1, 1), d(2025, 1, 1), 1, 1.0},
      {"a common year", d(2023, 1, 1), d(2024, 1, 1), 1, 1.0},
      {"two years", d(2023, 1, 1), d(2025, 1, 1), 1, 731.0 / (1096.0 / 3)},
      {"across 29 February", d(2023, 7, 1), d(2024, 3, 1), 1, 244.0 / 366},
      {"up to 28 February", d(2023, 3, 1), d(2024, 2, 28), 1, 364.0 / 365},
      {"up to 29 February", d(2023, 3, 1), d(2024, 2, 29), 1, 365.0 / 366},
      {"ending in 9999", d(9998, 1, 1), d(9999, 12, 31), 1,
       (d(9999, 12, 31) - d(9998, 1, 1)) / ((d(9999, 12, 31) + 1 - d(9998, 1, 1)) / 2)},
      {"the same day", jan15, jan15, 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Value result = yearfrac(c.start, c.end, c.basis, ctx);
    ASSERT_TRUE(result.is_number()) << ::testing::PrintToString(result);
    EXPECT_DOUBLE_EQ(result.as_number(), c.expected);
  }
}

TEST(Yearfrac, BasisArgument) {
  FakeContext ctx;
  const double start = d(2023, 2, 28);
  const double end = d(2023, 3, 31);
  const Value us = num(31.0 / 360);
  EXPECT_EQ(call_function("YEARFRAC", {num(start), num(end)}, ctx), us);
  // Left out between commas, or an empty cell: basis 0.
  EXPECT_EQ(call_function("YEARFRAC", {direct(num(start)), direct(num(end)), direct(empty())}, ctx),
            us);
  EXPECT_EQ(call_function("YEARFRAC", {direct(num(start)), direct(num(end)), cell(empty())}, ctx),
            us);
  EXPECT_EQ(yearfrac(start, end, 4.9, ctx), num(32.0 / 360));
  EXPECT_EQ(yearfrac(start, end, 5, ctx), err(CellError::Num));
  EXPECT_EQ(yearfrac(start, end, -1, ctx), err(CellError::Num));
  EXPECT_EQ(call_function("YEARFRAC", {num(start), num(end), text("act")}, ctx),
            err(CellError::Value));
  EXPECT_EQ(call_function("YEARFRAC", {num(-1), num(end), text("act")}, ctx), err(CellError::Num));
}

TEST(Yearfrac, SymmetricInItsDates) {
  FakeContext ctx;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> day(1, 2'958'465);
  std::uniform_int_distribution<int> near(-800, 800);
  for (int round = 0; round < 2000; ++round) {
    const double a = day(rng);
    const double b = round % 2 == 0 ? day(rng) : std::clamp(a + near(rng), 1.0, 2'958'465.0);
    for (int basis = 0; basis <= 4; ++basis) {
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b) + " basis " + std::to_string(basis));
      const Value forward = yearfrac(a, b, basis, ctx);
      ASSERT_TRUE(forward.is_number());
      EXPECT_EQ(forward, yearfrac(b, a, basis, ctx));
      EXPECT_GE(forward.as_number(), 0.0);
    }
  }
}

TEST(Yearfrac, NineteenOFourSystem) {
  FakeContext ctx;
  ctx.uses_1904 = true;
  EXPECT_EQ(yearfrac(d(2024, 1, 1) - 1462, d(2025, 1, 1) - 1462, 1, ctx), num(1));
  EXPECT_EQ(yearfrac(0, 2'957'004, 0, ctx), err(CellError::Num));
}

}  // namespace
}  // namespace tabulon::functions
