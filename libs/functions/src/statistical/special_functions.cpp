// The gamma and beta families, the error function and the standard normal distribution
// (see special_math.hpp). ln_gamma itself lives with the math family's combinatorics.
#include <array>
#include <cmath>
#include <limits>

#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kSqrtTwo = 1.4142135623730951;
constexpr double kSqrtTwoPi = 2.5066282746310002;
// Lentz's guard against a zero denominator.
constexpr double kTiny = 1e-300;

struct GammaTails {
  double lower;
  double upper;
};

// P and Q together: the series below x = a + 1, where it converges fast, the continued
// fraction above it; each returns the tail it computes directly and the other as 1 minus it.
GammaTails gamma_inc(double a, double x) noexcept {
  if (!(std::isfinite(a) && a > 0.0) || !(x >= 0.0)) return {kNaN, kNaN};
  if (x == 0.0) return {0.0, 1.0};
  if (std::isinf(x)) return {1.0, 0.0};
  const double front = std::exp(a * std::log(x) - x - ln_gamma(a));
  if (x < a + 1.0) {
    double sum = 1.0 / a;
    double del = sum;
    double ap = a;
    for (int n = 0; n < 10'000; ++n) {
      ap += 1.0;
      del *= x / ap;
      sum += del;
      if (std::fabs(sum) * 1e-17 > std::fabs(del)) break;
    }
    return {sum * front, 1.0 - sum * front};
  }
  double b = x + 1.0 - a;
  double c = 1.0 / kTiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < 10'000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    d = std::fabs(d) < kTiny ? 1.0 / kTiny : 1.0 / d;
    c = an / c + b;
    if (std::fabs(c) < kTiny) c = kTiny;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-17) break;
  }
  return {1.0 - h * front, h * front};
}

// Lentz's reciprocal step with the zero guard.
double lentz_reciprocal(double v) noexcept { return std::fabs(v) < kTiny ? 1.0 / kTiny : 1.0 / v; }
double lentz_guard(double v) noexcept { return std::fabs(v) < kTiny ? kTiny : v; }

// The continued fraction of I_x(a, b), converging for x < (a + 1) / (a + b + 2).
double beta_cf(double a, double b, double x) noexcept {
  const double qab = a + b;
  const double qap = a + 1.0;
  const double qam = a - 1.0;
  double c = 1.0;
  double d = lentz_reciprocal(1.0 - qab * x / qap);
  double h = d;
  for (int m = 1; m < 10'000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = lentz_reciprocal(1.0 + aa * d);
    c = lentz_guard(1.0 + aa / c);
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = lentz_reciprocal(1.0 + aa * d);
    c = lentz_guard(1.0 + aa / c);
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-16) break;
  }
  return h;
}

// The Maclaurin series of erf(x) * sqrt(pi) / 2, used below |x| = 0.5.
double erf_series(double x) noexcept {
  double sum = x;
  double term = x;
  double divisor = 1.0;
  for (int k = 1; k < 60; ++k) {
    divisor += 2.0;
    term *= -x * x / k;
    sum += term / divisor;
    if (std::fabs(sum) * 1e-18 > std::fabs(term / divisor)) break;
  }
  return 2.0 * sum / kSqrtPi;
}

// Peter J. Acklam, "An algorithm for computing the inverse normal cumulative distribution
// function" (2003): a rational approximation with relative error below 1.15e-9, refined below.
constexpr std::array<double, 6> kAcklamA = {-3.969683028665376e+01, 2.209460984245205e+02,
                                            -2.759285104469687e+02, 1.383577518672690e+02,
                                            -3.066479806614716e+01, 2.506628277459239e+00};
constexpr std::array<double, 5> kAcklamB = {-5.447609879822406e+01, 1.615858368580409e+02,
                                            -1.556989798598866e+02, 6.680131188771972e+01,
                                            -1.328068155288572e+01};
constexpr std::array<double, 6> kAcklamC = {-7.784894002430293e-03, -3.223964580411365e-01,
                                            -2.400758277161838e+00, -2.549732539343734e+00,
                                            4.374664141464968e+00,  2.938163982698783e+00};
constexpr std::array<double, 4> kAcklamD = {7.784695709041462e-03, 3.224671290700398e-01,
                                            2.445134137142996e+00, 3.754408661907416e+00};
constexpr double kAcklamLow = 0.02425;
constexpr double kAcklamHigh = 1.0 - kAcklamLow;

double acklam_tail(double q) noexcept {
  const auto& c = kAcklamC;
  const auto& d = kAcklamD;
  return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
         ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
}

double acklam(double p) noexcept {
  if (p < kAcklamLow) return acklam_tail(std::sqrt(-2.0 * std::log(p)));
  if (p > kAcklamHigh) return -acklam_tail(std::sqrt(-2.0 * std::log(1.0 - p)));
  const auto& a = kAcklamA;
  const auto& b = kAcklamB;
  const double q = p - 0.5;
  const double r = q * q;
  return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
         (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
}

// One Halley step towards Phi(x) = p.
double halley_step(double x, double p) noexcept {
  const double e = norm_s_cdf(x) - p;
  const double u = e * kSqrtTwoPi * std::exp(x * x / 2.0);
  return x - u / (1.0 + x * u / 2.0);
}

}  // namespace

double gamma_fn(double x) noexcept {
  if (!std::isfinite(x)) return kNaN;
  const bool is_integer = std::trunc(x) == x;
  if (x <= 0.0 && is_integer) return kNaN;
  if (x <= 171.0 && is_integer) {
    // (x - 1)! exactly as far as doubles go, so Gamma(171) = 170! stays finite.
    double product = 1.0;
    for (double c = 2.0; x > c; c += 1.0) product *= c;
    return product;
  }
  if (x < 0.5) return kPi / (std::sin(kPi * x) * gamma_fn(1.0 - x));
  if (x > 171.7) return std::numeric_limits<double>::infinity();
  return std::exp(ln_gamma(x));
}

double ln_beta(double a, double b) noexcept { return ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b); }

double gamma_inc_lower(double a, double x) noexcept { return gamma_inc(a, x).lower; }

double gamma_inc_upper(double a, double x) noexcept { return gamma_inc(a, x).upper; }

double beta_inc(double x, double a, double b) noexcept {
  if (!(a > 0.0 && b > 0.0 && x >= 0.0 && x <= 1.0)) return kNaN;
  if (x == 0.0) return 0.0;
  if (x == 1.0) return 1.0;
  const double front = std::exp(a * std::log(x) + b * std::log(1.0 - x) -
                                (ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b)));
  // The fraction converges fast on the side of the mean; the other side by symmetry.
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_cf(a, b, x) / a;
  return 1.0 - front * beta_cf(b, a, 1.0 - x) / b;
}

double erf(double x) noexcept {
  if (std::isnan(x)) return kNaN;
  if (x == 0.0) return 0.0;
  if (std::fabs(x) < 0.5) return erf_series(x);
  const double value = gamma_inc_lower(0.5, x * x);
  return x < 0.0 ? -value : value;
}

double erfc(double x) noexcept {
  if (std::isnan(x)) return kNaN;
  if (std::fabs(x) < 0.5) return x == 0.0 ? 1.0 : 1.0 - erf_series(x);
  if (x > 0.0) return gamma_inc_upper(0.5, x * x);
  return 1.0 + gamma_inc_lower(0.5, x * x);
}

double norm_s_cdf(double z) noexcept { return 0.5 * erfc(z / -kSqrtTwo); }

double norm_s_inv(double p) noexcept {
  if (!(p > 0.0 && p < 1.0)) return kNaN;
  // Above one half, refine in the lower tail: 1 - p is exact there, while Phi(x) - p near 1
  // keeps only the absolute accuracy of a number close to 1 (about 1e-9 relative at 1 - 1e-12).
  // Acklam's approximation is symmetric, so only the refinement changes.
  if (p > 0.5) return -norm_s_inv(1.0 - p);
  const double x0 = acklam(p);
  // Far in the tails a step can overflow; the last finite approximation stands then.
  const double x1 = halley_step(x0, p);
  if (!std::isfinite(x1)) return x0;
  const double x2 = halley_step(x1, p);
  return std::isfinite(x2) ? x2 : x1;
}

}  // namespace tabulon::functions
