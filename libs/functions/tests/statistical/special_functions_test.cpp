// Domain edges and exact values of the special functions; their accuracy against the
// reference table is checked in stat_oracle_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GammaFn, ExactFactorialsPolesAndOverflow) {
  double factorial = 1.0;
  for (int n = 2; n <= 170; ++n) factorial *= n;
  EXPECT_EQ(gamma_fn(171.0), factorial);
  EXPECT_EQ(gamma_fn(6.0), 120.0);
  EXPECT_TRUE(std::isfinite(gamma_fn(171.5)));
  EXPECT_EQ(gamma_fn(171.8), kInf);
  EXPECT_NEAR(gamma_fn(-1.5), 4.0 * std::sqrt(3.141592653589793) / 3.0, 1e-14);
  for (double pole : {0.0, -1.0, -3.0, kInf, -kInf, kNaN}) {
    SCOPED_TRACE(pole);
    EXPECT_TRUE(std::isnan(gamma_fn(pole)));
  }
}

TEST(IncompleteGamma, EndsAndDomain) {
  EXPECT_EQ(gamma_inc_lower(2.5, 0.0), 0.0);
  EXPECT_EQ(gamma_inc_upper(2.5, 0.0), 1.0);
  EXPECT_EQ(gamma_inc_lower(2.5, kInf), 1.0);
  EXPECT_EQ(gamma_inc_upper(2.5, kInf), 0.0);
  EXPECT_TRUE(std::isfinite(gamma_inc_lower(5e-324, 0.0)));  // a subnormal shape is valid
  struct Case {
    double a, x;
  };
  constexpr Case kOutside[] = {{0.0, 0.0},  {-1.0, 2.0},    {kInf, 1.0},
                               {kNaN, 1.0}, {2.0, -1e-300}, {2.0, kNaN}};
  for (const Case& c : kOutside) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.x);
    EXPECT_TRUE(std::isnan(gamma_inc_lower(c.a, c.x)));
    EXPECT_TRUE(std::isnan(gamma_inc_upper(c.a, c.x)));
  }
  // Both sides of the series / continued-fraction switch at x = a + 1 agree.
  EXPECT_NEAR(gamma_inc_lower(3.0, std::nextafter(4.0, 0.0)), gamma_inc_lower(3.0, 4.0), 1e-14);
}

TEST(IncompleteBeta, EndsSymmetryAndDomain) {
  EXPECT_EQ(beta_inc(0.0, 2.0, 3.0), 0.0);
  EXPECT_EQ(beta_inc(1.0, 2.0, 3.0), 1.0);
  for (double a : {0.3, 2.0, 47.5}) EXPECT_NEAR(beta_inc(0.5, a, a), 0.5, 1e-13) << a;
  // At the mean of huge shapes the continued fraction needs far more than 10,000 steps.
  for (double a : {1e10, 1e12}) EXPECT_NEAR(beta_inc(0.5, a, a), 0.5, 1e-9) << a;
  EXPECT_NEAR(beta_inc(0.3, 2.0, 5.0), 1.0 - beta_inc(0.7, 5.0, 2.0), 1e-15);
  for (double bad : {-0.1, 1.1, kNaN}) EXPECT_TRUE(std::isnan(beta_inc(bad, 2.0, 3.0))) << bad;
  EXPECT_TRUE(std::isnan(beta_inc(0.5, 0.0, 3.0)));
  EXPECT_TRUE(std::isnan(beta_inc(0.5, 2.0, -1.0)));
}

TEST(ErrorFunction, OddAndComplementary) {
  EXPECT_EQ(erf(0.0), 0.0);
  EXPECT_EQ(erfc(0.0), 1.0);
  for (double x : {0.2, 0.5, 1.7, 6.0}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(erf(-x), -erf(x));
    EXPECT_NEAR(erf(x) + erfc(x), 1.0, 1e-15);
  }
  EXPECT_EQ(erfc(-0.8), 1.0 + gamma_inc_lower(0.5, 0.8 * 0.8));
  EXPECT_EQ(erf(30.0), 1.0);
  EXPECT_EQ(erfc(-30.0), 2.0);
  EXPECT_TRUE(std::isnan(erf(kNaN)));
  EXPECT_TRUE(std::isnan(erfc(kNaN)));
}

TEST(StandardNormal, CentreTailsAndDomain) {
  EXPECT_EQ(norm_s_cdf(0.0), 0.5);
  EXPECT_EQ(norm_s_inv(0.5), 0.0);
  for (double p : {0.0, 1.0, -0.5, 2.0, kNaN}) EXPECT_TRUE(std::isnan(norm_s_inv(p))) << p;
  // In the farthest tail a refinement step overflows; the last finite estimate stands.
  const double deepest = norm_s_inv(std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(std::isfinite(deepest));
  EXPECT_LT(deepest, -38.0);
  // 1 - p is exact for these, so the two tails must mirror each other.
  for (double p : {0x1p-40, 0.0078125, 0.3125, 0.4921875}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(norm_s_inv(1.0 - p), -norm_s_inv(p));
    EXPECT_NEAR(norm_s_cdf(norm_s_inv(p)), p, 1e-13 * p);
  }
}

}  // namespace
}  // namespace tabulon::functions
