// The gamma and beta families, the error function and the standard normal distribution
// (see special_math.hpp). ln_gamma itself lives with the math family's combinatorics.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kSqrtTwo = 1.4142135623730951;
constexpr double kSqrtTwoPi = 2.5066282746310002;
// Lentz's guard against a zero denominator.
constexpr double kTiny = 1e-300;

constexpr double kHalfLnTwoPi = 0.9189385332046727;
// From here on the prefactors below are taken in Stirling form (see ln_gamma_prefactor).
constexpr double kLargeShape = 10.0;
// A shape this many times the other one is "huge" for the incomplete beta (see beta_inc_pair).
constexpr double kAsymptoticRatio = 1e6;

// ln(1 + t) - t without the cancellation near t = 0: with y = t / (2 + t),
// ln(1 + t) = 2 (y + y^3/3 + y^5/5 + ...) and t - 2y = 2y^2 / (1 - y).
double log1pmx(double t) noexcept {
  if (std::fabs(t) >= 0.5) return std::log1p(t) - t;
  const double y = t / (2.0 + t);
  const double y2 = y * y;
  double power = y * y2;
  double series = 0.0;
  for (int k = 3; k < 80; k += 2) {
    const double term = power / k;
    series += term;
    if (std::fabs(term) <= 1e-17 * std::fabs(series)) break;
    power *= y2;
  }
  return -2.0 * y2 / (1.0 - y) + 2.0 * series;
}

// Stirling's remainder ln Gamma(x) - ((x - 1/2) ln x - x + ln sqrt(2 pi)), x > 0: its
// asymptotic series from x = 10 on, the difference itself below.
double stirling_delta(double x) noexcept {
  if (x < kLargeShape) return ln_gamma(x) - (x - 0.5) * std::log(x) + x - kHalfLnTwoPi;
  const double r = 1.0 / x;
  const double r2 = r * r;
  return r *
         (1.0 / 12 -
          r2 * (1.0 / 360 -
                r2 * (1.0 / 1260 -
                      r2 * (1.0 / 1680 - r2 * (1.0 / 1188 - r2 * (691.0 / 360360 - r2 / 156))))));
}

// ln(x^a (1 - x)^b / B(a, b)) with 1 - x given; whichever of the two is smaller carries the
// digits. For a large shape, about the mean x0 = a / (a + b) the linear terms of
// a ln(x / x0) + b ln((1 - x) / (1 - x0)) cancel exactly, leaving a log1pmx(t1) + b log1pmx(t2).
double ln_beta_prefactor_pair(double x, double one_minus_x, double a, double b) noexcept {
  const bool x_small = x <= 0.5;
  const double ln_x = x_small ? std::log(x) : std::log1p(-one_minus_x);
  const double ln_1mx = x_small ? std::log1p(-x) : std::log(one_minus_x);
  if (std::max(a, b) < kLargeShape) {
    return a * ln_x + b * ln_1mx - (ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b));
  }
  const double ab = a + b;
  // (a + b) x - a, also written b - (a + b)(1 - x).
  const double offset = x_small ? std::fma(x, ab, -a) : std::fma(-one_minus_x, ab, b);
  return a * log1pmx(offset / a) + b * log1pmx(-offset / b) + 0.5 * std::log(a * b / ab) -
         kHalfLnTwoPi - stirling_delta(a) - stirling_delta(b) + stirling_delta(ab);
}

// Lentz's reciprocal step with the zero guard.
double lentz_reciprocal(double v) noexcept { return std::fabs(v) < kTiny ? 1.0 / kTiny : 1.0 / v; }
double lentz_guard(double v) noexcept { return std::fabs(v) < kTiny ? kTiny : v; }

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
  const double front = std::exp(ln_gamma_prefactor(a, x));
  if (x < a + 1.0) {
    double sum = 1.0 / a;
    double del = sum;
    double ap = a;
    // Near x = a the terms fall off like exp(-n^2 / 2a): about 9 sqrt(a) of them are needed,
    // more than 10,000 once a passes ten million (chi-squared allows 5e9).
    const double max_terms = std::max(10'000.0, 10.0 * std::sqrt(a));
    for (double n = 0; n < max_terms; n += 1.0) {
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
    d = lentz_reciprocal(an * d + b);
    c = lentz_guard(an / c + b);
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-17) break;
  }
  return {1.0 - h * front, h * front};
}

// The continued fraction of I_x(a, b), converging for x < (a + 1) / (a + b + 2).
double beta_cf(double a, double b, double x) noexcept {
  const double qab = a + b;
  const double qap = a + 1.0;
  const double qam = a - 1.0;
  double c = 1.0;
  double d = lentz_reciprocal(1.0 - qab * x / qap);
  double h = d;
  // Right at the switch point x = (a + 1) / (a + b + 2) the fraction needs about
  // 5 cbrt(min(a, b)) steps: beyond 10,000 once both shapes pass about eight billion.
  const double max_steps = std::max(10'000.0, 10.0 * std::cbrt(std::min(a, b)));
  for (double m = 1; m < max_steps; m += 1.0) {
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

// One Halley step towards Phi(x) = p. Near the centre Phi(x) - p is the difference of two
// numbers close to one half; as erf(x / sqrt 2) / 2 - (p - 1/2), with p - 1/2 exact from
// 1/4 up, it keeps its relative accuracy and so does a quantile close to 0.
double halley_step(double x, double p) noexcept {
  const double e = p >= 0.25 ? 0.5 * erf(x / kSqrtTwo) - (p - 0.5) : norm_s_cdf(x) - p;
  const double u = e * kSqrtTwoPi * std::exp(x * x / 2.0);
  return x - u / (1.0 + x * u / 2.0);
}

}  // namespace

// For large a the plain exponent is a sum of terms near a ln a that cancel; written as
// a (ln(1 + t) - t) + ln sqrt(a / 2 pi) - delta(a), t = (x - a) / a, nothing cancels.
double ln_gamma_prefactor(double a, double x) noexcept {
  if (a < kLargeShape) return a * std::log(x) - x - ln_gamma(a);
  return a * log1pmx((x - a) / a) + 0.5 * std::log(a) - kHalfLnTwoPi - stirling_delta(a);
}

double ln_beta_prefactor(double x, double a, double b) noexcept {
  return ln_beta_prefactor_pair(x, 1.0 - x, a, b);
}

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
  if (x < 0.5) return std::numbers::pi / (std::sin(std::numbers::pi * x) * gamma_fn(1.0 - x));
  if (x > 171.7) return std::numeric_limits<double>::infinity();
  return std::exp(ln_gamma(x));
}

// For a large shape the three ln_gamma values nearly cancel; in Stirling form, with a >= b,
// (a - 1/2) ln a + (b - 1/2) ln b - (a + b - 1/2) ln(a + b)
//   = -(a - 1/2) ln(1 + b/a) + b ln(b / (a + b)) - ln(b) / 2, where nothing cancels.
double ln_beta(double a, double b) noexcept {
  if (!(std::max(a, b) >= kLargeShape)) return ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b);
  if (a < b) std::swap(a, b);
  if (!(b > 0.0)) return kNaN;
  const double ab = a + b;
  return kHalfLnTwoPi - (a - 0.5) * std::log1p(b / a) + b * std::log(b / ab) - 0.5 * std::log(b) +
         stirling_delta(a) + stirling_delta(b) - stirling_delta(ab);
}

double gamma_inc_lower(double a, double x) noexcept { return gamma_inc(a, x).lower; }

double gamma_inc_upper(double a, double x) noexcept { return gamma_inc(a, x).upper; }

double beta_inc(double x, double a, double b) noexcept { return beta_inc_pair(x, 1.0 - x, a, b); }

double beta_inc_pair(double x, double one_minus_x, double a, double b) noexcept {
  if (!(a > 0.0 && b > 0.0 && x >= 0.0 && x <= 1.0)) return kNaN;
  if (x == 0.0) return 0.0;
  if (one_minus_x == 0.0) return 1.0;
  const double ln_x = x <= 0.5 ? std::log(x) : std::log1p(-one_minus_x);
  const double ln_1mx = x <= 0.5 ? std::log1p(-x) : std::log(one_minus_x);
  // With one shape huge beside the other and beside the point, x sits so close to an end that
  // the fraction's terms cancel (losing about 3e-17 a relative); there the leading term of
  // the large-shape expansion in the incomplete gamma, I_x(a, b) = Q(b, u) with
  // u = -(a + (b - 1)/2) ln x, is off by at most about (b^2 + u^2) / (4 a^2), here 5e-13.
  const double u_a = -(a + (b - 1.0) / 2.0) * ln_x;
  if (a >= kAsymptoticRatio * std::max({1.0, b, u_a})) return gamma_inc_upper(b, u_a);
  const double u_b = -(b + (a - 1.0) / 2.0) * ln_1mx;
  if (b >= kAsymptoticRatio * std::max({1.0, a, u_b})) return gamma_inc_lower(a, u_b);
  const double front = std::exp(ln_beta_prefactor_pair(x, one_minus_x, a, b));
  // The fraction converges fast below the switch point (a + 1) / (a + b + 2), near the mean;
  // above it by symmetry. Near 1 the test is made on the complements.
  const bool below =
      x <= 0.5 ? x < (a + 1.0) / (a + b + 2.0) : one_minus_x > (b + 1.0) / (a + b + 2.0);
  if (below) return front * beta_cf(a, b, x) / a;
  return 1.0 - front * beta_cf(b, a, one_minus_x) / b;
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
