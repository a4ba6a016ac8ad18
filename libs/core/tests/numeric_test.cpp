/*
 * Pins how saturating_cast and saturating_add behave at the edges of the target type: a value out
 * of range lands on the nearest limit, a fraction is cut toward zero and NaN becomes 0.
 */
#include "tabulon/core/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tabulon::core {
namespace {

TEST(SaturatingCast, LimitsNaNAndTruncation) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saturating_cast<std::int64_t>(1e300), INT64_MAX);
  EXPECT_EQ(saturating_cast<std::int64_t>(-1e300), INT64_MIN);
  // INT64_MAX has no exact double; it rounds up to 2^63. A range check written as "greater than
  // double(INT64_MAX)" would let this value through to a cast that is undefined.
  EXPECT_EQ(saturating_cast<std::int64_t>(9223372036854775808.0), INT64_MAX);  // 2^63
  EXPECT_EQ(saturating_cast<std::int64_t>(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(saturating_cast<std::int64_t>(std::nan("")), 0);
  EXPECT_EQ(saturating_cast<std::int64_t>(kInf), INT64_MAX);
  EXPECT_EQ(saturating_cast<std::int32_t>(-2.7), -2);
  EXPECT_EQ(saturating_cast<std::int32_t>(2.7), 2);
  EXPECT_EQ(saturating_cast<std::int32_t>(3e9), INT32_MAX);
  EXPECT_EQ(saturating_cast<std::uint32_t>(-5.0), 0u);
  EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.5), UINT32_MAX);
  EXPECT_EQ(saturating_cast<std::uint64_t>(1.8446744073709552e19), UINT64_MAX);  // 2^64
  EXPECT_EQ(saturating_cast<std::uint64_t>(-kInf), 0u);
}

TEST(SaturatingAdd, HoldsAtLimits) {
  EXPECT_EQ(saturating_add<std::int64_t>(INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(saturating_add<std::int64_t>(INT64_MIN, -1), INT64_MIN);
  // Plain unsigned addition would wrap to 4 here.
  EXPECT_EQ(saturating_add<std::uint32_t>(UINT32_MAX, 5), UINT32_MAX);
  EXPECT_EQ(saturating_add<std::int32_t>(2, 3), 5);
}

}  // namespace
}  // namespace tabulon::core
