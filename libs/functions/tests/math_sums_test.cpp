// A product of zero is positive zero, which no formula can tell from negative zero; the
// other sums and products are formula cases in libs/calc/tests/cases/math_sums.txt.
#include <gtest/gtest.h>

#include <cmath>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

TEST(MathSums, AZeroProductIsPositiveZero) {
  FakeContext ctx;
  const Value zero = call_function("PRODUCT", {num(-2), num(0)}, ctx);
  ASSERT_TRUE(zero.is_number());
  EXPECT_FALSE(std::signbit(zero.as_number()));
}

}  // namespace
}  // namespace tabulon::functions
