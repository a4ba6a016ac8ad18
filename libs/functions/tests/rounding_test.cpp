/*
 * Tests the two rounding routines with exact comparisons. round_decimal rounds at a decimal place
 * and sends ties away from zero; round_significant keeps a number of digits and sends exact ties
 * to the even digit.
 */
#include "tabulon/functions/rounding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tabulon::functions {
namespace {

// The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
// 2.67; working on the text "2.675" gives 2.68. Negative places round to tens and hundreds, and
// places far out of range either leave the number alone or give 0.
TEST(RoundDecimal, WorksOnTheShortestDecimalText) {
  struct Case { double x; std::int32_t n; double expected; };
  const Case kCases[] = {
      {2.675, 2, 2.68},   {1.005, 2, 1.01},   {-2.5, 0, -3.0},    {0.5, 0, 1.0},
      {5.0, -1, 10.0},    {0.05, 0, 0.0},     {999.5, 0, 1000.0}, {1234.5, -2, 1200.0},
      {1.23, 1000, 1.23}, {1e300, -400, 0.0}, {0.4, 0, 0.0},      {-1234.5678, 2, -1234.57},
      {9.995, 2, 10.0},   {0.285, 2, 0.29},   {1e-320, 400, 1e-320}, {15.0, -1, 20.0},
      {-0.5, 0, -1.0},    {123456789.125, 2, 123456789.13},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.x) + " to " + std::to_string(c.n));
    EXPECT_EQ(round_decimal(c.x, c.n), c.expected);
  }
}

// The sign bit is read because -0.0 equals 0.0 in a comparison. In the last case the result would
// be 2e308, more than a double can hold, so infinity is expected.
TEST(RoundDecimal, ZeroResultsArePositiveAndSpecialsPassThrough) {
  EXPECT_FALSE(std::signbit(round_decimal(-0.04, 1)));
  EXPECT_FALSE(std::signbit(round_decimal(-1e-5, -3)));
  EXPECT_TRUE(std::isinf(round_decimal(std::numeric_limits<double>::infinity(), 2)));
  EXPECT_TRUE(std::isnan(round_decimal(std::nan(""), 2)));
  EXPECT_EQ(round_decimal(0.0, 2), 0.0);
  // The largest finite number rounded at its top digit would overflow the exponent text.
  EXPECT_TRUE(std::isinf(round_decimal(1.7976931348623157e308, -308)));
}

// Asking for 0 digits acts like 1, so 987 becomes 1000, and 40 digits leave 1/3 as it is.
TEST(RoundSignificant, RoundsToDigits) {
  struct Case { double x; std::uint32_t n; double expected; };
  const Case kCases[] = {
      {123456.0, 2, 120000.0}, {0.000123456, 3, 0.000123}, {987.0, 0, 1000.0},
      {-2.5, 1, -2.0},  // an exact tie goes to the even digit
      {3.5, 1, 4.0},    {1.0 / 3.0, 40, 1.0 / 3.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.x) + " to " + std::to_string(c.n));
    EXPECT_EQ(round_significant(c.x, c.n), c.expected);
  }
  EXPECT_TRUE(std::isnan(round_significant(std::nan(""), 3)));
}

}  // namespace
}  // namespace tabulon::functions
