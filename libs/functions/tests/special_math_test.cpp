// The log-gamma routine behind huge binomials (the counting functions themselves are
// formula cases in libs/calc/tests/cases/math_combinatorics.txt).
#include <gtest/gtest.h>

#include <cmath>

#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

// Gamma of a whole n is (n-1)!, so 5 gives log(24) and 14 gives the log of 13!. Zero and negative
// whole numbers are poles and give NaN. Gamma(-0.5) is negative, so the value expected there is
// the log of its size.
TEST(LnGamma, ExactProductsPolesAndReflection) {
  EXPECT_EQ(ln_gamma(1.0), 0.0);
  EXPECT_EQ(ln_gamma(2.0), 0.0);
  EXPECT_EQ(ln_gamma(5.0), std::log(24.0));
  EXPECT_EQ(ln_gamma(14.0), std::log(6227020800.0));
  EXPECT_TRUE(std::isnan(ln_gamma(0.0)));
  EXPECT_TRUE(std::isnan(ln_gamma(-3.0)));
  EXPECT_TRUE(std::isnan(ln_gamma(INFINITY)));
  EXPECT_TRUE(std::isnan(ln_gamma(NAN)));
  EXPECT_NEAR(ln_gamma(-0.5), std::log(2.0 * std::sqrt(3.141592653589793)), 1e-14);
  EXPECT_NEAR(ln_gamma(0.5), std::log(std::sqrt(3.141592653589793)), 1e-14);
  // The tolerance is scaled by the result, because a fixed one would be too strict for values this
  // large.
  EXPECT_NEAR(ln_gamma(171.0), std::lgamma(171.0), 1e-12 * std::lgamma(171.0));
  EXPECT_NEAR(ln_gamma(1e8), std::lgamma(1e8), 1e-13 * std::lgamma(1e8));
}

}  // namespace
}  // namespace tabulon::functions
