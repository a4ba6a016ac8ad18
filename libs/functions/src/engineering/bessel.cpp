// Bessel functions of integer order: J_n, Y_n, I_n and K_n of a real argument.
//
// Each is computed where it is well conditioned, so that small values keep their
// significant digits rather than only an absolute accuracy:
//   J_n  the power series while x^2/4 is small against n (no cancellation), Hankel's
//        expansion for J_0 and J_1 with upward recurrence when 25 < |x| and n < |x|, and
//        otherwise Miller's downward recurrence normalised by J_0 + 2(J_2 + J_4 + ...) = 1;
//   Y_n  Y_0 and Y_1 from Hankel's expansion above x = 25 and from the Neumann series over
//        Miller's J_k below, then upward recurrence, which is stable for Y;
//   I_n  the power series, whose terms are all positive;
//   K_n  K_0 and K_1 by the trapezoidal rule on the integral over e^(-x cosh t), which
//        converges geometrically for this integrand, then upward recurrence (stable for K).
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engineering_functions.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions::engineering {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kFourOverPi = 1.2732395447351628;
constexpr double kEuler = 0.5772156649015329;
constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kMaxOrder = 100'000;
constexpr double kHankelFrom = 25.0;  // Hankel's expansion reaches full precision above this
constexpr double kTinyY = 1e-8;       // below it Y_0 and Y_1 are their leading series terms
constexpr double kRescaleAbove = 1e250;
constexpr double kRescaleBy = 1e-250;
constexpr int kMaxSeriesTerms = 1'000'000;

// (a/2)^n / n!, multiplied out one factor at a time: a logarithm of it would lose digits
// in the exponential.
double leading_power(double a, int n) {
  const double half = a / 2.0;
  double term = 1.0;
  for (int k = 1; k <= n; ++k) term *= half / k;
  return term;
}

// sum_k (sign q)^k / (k! (n+1)(n+2)...(n+k)), the series of J_n (sign -1) and I_n (+1)
// without its leading power. NaN when it does not settle.
double order_series(double q, int n, double sign) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < kMaxSeriesTerms; ++k) {
    term *= sign * q / (static_cast<double>(k) * (static_cast<double>(n) + k));
    sum += term;
    if (!std::isfinite(sum)) return kNaN;
    if (std::fabs(term) < std::fabs(sum) * 1e-17) return sum;
  }
  return sum;
}

// Hankel's expansion: J_n(a) and Y_n(a) for large a.
struct Hankel {
  double j;
  double y;
};

Hankel hankel(double a, int n) {
  const double mu = 4.0 * n * static_cast<double>(n);
  double p = 0.0;
  double q = 0.0;
  double term = 1.0;
  double previous = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 200; ++k) {
    if (std::fabs(term) > previous) break;  // the asymptotic series starts to diverge
    const double signed_term = (k % 4 < 2) ? term : -term;
    (k % 2 == 0 ? p : q) += signed_term;
    if (std::fabs(term) < 1e-17) break;
    previous = std::fabs(term);
    const double odd = 2.0 * k + 1.0;
    term *= (mu - odd * odd) / (8.0 * (k + 1) * a);
  }
  // chi = a - (2n + 1) pi / 4, taken apart so that cos a and sin a carry the reduction.
  const int eighths = (2 * n + 1) % 8;
  const double phase_cos[8] = {1, kSqrtHalf, 0, -kSqrtHalf, -1, -kSqrtHalf, 0, kSqrtHalf};
  const double phase_sin[8] = {0, kSqrtHalf, 1, kSqrtHalf, 0, -kSqrtHalf, -1, -kSqrtHalf};
  const double c = phase_cos[eighths];
  const double s = phase_sin[eighths];
  const double cos_a = std::cos(a);
  const double sin_a = std::sin(a);
  const double cos_chi = cos_a * c + sin_a * s;
  const double sin_chi = sin_a * c - cos_a * s;
  const double amplitude = std::sqrt(2.0 / (std::numbers::pi * a));
  return {amplitude * (p * cos_chi - q * sin_chi), amplitude * (p * sin_chi + q * cos_chi)};
}

// Miller's downward recurrence for J_0 .. J_n(a) up to a common factor. Runs from an even
// start far enough above max(n, a) that the start value no longer matters.
struct Miller {
  double j_n;       // J_n(a) times the factor
  double norm;      // J_0 + 2(J_2 + J_4 + ...) times the factor (= the factor)
  double j0;        // J_0(a) times the factor
  double even_sum;  // sum_k>=1 (-1)^k J_2k / k times the factor
  double odd_sum;   // sum_k>=1 (-1)^k (J_2k-1 - J_2k+1) / k times the factor
  double j1;        // J_1(a) times the factor
};

int miller_start(double a, int n) {
  const double top = std::max(static_cast<double>(n), std::ceil(a));
  auto start = static_cast<int>(top + 30.0 + std::floor(std::sqrt(40.0 * std::max(top, 1.0))));
  return start % 2 == 0 ? start : start + 1;
}

Miller miller(double a, int n) {
  const int start = miller_start(a, n);
  Miller m{0, 0, 0, 0, 0, 0};
  double above = 0.0;      // J_{k+1}
  double current = 1e-30;  // J_k, k = start
  double above2 = 0.0;     // J_{k+2}, for the odd-order Neumann sum
  for (int k = start; k >= 1; --k) {
    const double below = (2.0 * k / a) * current - above;  // J_{k-1}
    above2 = above;
    above = current;
    current = below;
    const int order = k - 1;
    if (order == n) m.j_n = current;
    if (order == 1) m.j1 = current;
    if (order % 2 == 0) {
      m.norm += order == 0 ? current : 2.0 * current;
      if (order > 0) {
        const double sign = (order / 2) % 2 == 0 ? 1.0 : -1.0;
        m.even_sum += sign * current / (order / 2);
      }
    } else {
      // J_order - J_order+2 with order = 2k' - 1 contributes to term k' = (order + 1) / 2.
      const int kk = (order + 1) / 2;
      const double sign = kk % 2 == 0 ? 1.0 : -1.0;
      m.odd_sum += sign * (current - above2) / kk;
    }
    if (std::fabs(current) > kRescaleAbove) {
      current *= kRescaleBy;
      above *= kRescaleBy;
      above2 *= kRescaleBy;
      m.j_n *= kRescaleBy;
      m.j1 *= kRescaleBy;
      m.norm *= kRescaleBy;
      m.even_sum *= kRescaleBy;
      m.odd_sum *= kRescaleBy;
    }
  }
  m.j0 = current;
  return m;
}

// J_n(a) for a > 0.
double bessel_j_positive(double a, int n) {
  const double q = a * a / 4.0;
  if (q <= 0.5 * (n + 1.0)) return leading_power(a, n) * order_series(q, n, -1.0);
  if (a > kHankelFrom && n < a) {
    double previous = hankel(a, 0).j;
    if (n == 0) return previous;
    double current = hankel(a, 1).j;
    for (int k = 1; k < n; ++k) {
      const double next = (2.0 * k / a) * current - previous;
      previous = current;
      current = next;
    }
    return current;
  }
  const Miller m = miller(a, n);
  return m.j_n / m.norm;
}

// Y_0(x) and Y_1(x) for x > 0.
struct YPair {
  double y0;
  double y1;
};

YPair bessel_y01(double x) {
  if (x > kHankelFrom) return {hankel(x, 0).y, hankel(x, 1).y};
  if (x < kTinyY) {
    // The leading terms of the series; the next ones are below x^4 ln x. Miller's
    // recurrence would overflow in one step here.
    const double log_term = std::log(x / 2.0) + kEuler;
    const double q = x * x / 4.0;
    return {kTwoOverPi * (log_term * (1.0 - q) + q), -kTwoOverPi / x + x / std::numbers::pi * (log_term - 0.5)};
  }
  const Miller m = miller(x, 0);
  const double j0 = m.j0 / m.norm;
  const double j1 = m.j1 / m.norm;
  const double log_term = std::log(x / 2.0) + kEuler;
  const double y0 = kTwoOverPi * log_term * j0 - kFourOverPi * (m.even_sum / m.norm);
  const double y1 = kTwoOverPi * (m.odd_sum / m.norm) - kTwoOverPi * (j0 / x - log_term * j1);
  return {y0, y1};
}

double bessel_y(double x, int n) {
  const YPair pair = bessel_y01(x);
  if (n == 0) return pair.y0;
  double previous = pair.y0;
  double current = pair.y1;
  for (int k = 1; k < n; ++k) {
    const double next = (2.0 * k / x) * current - previous;
    if (!std::isfinite(next)) return kNaN;
    previous = current;
    current = next;
  }
  return current;
}

double bessel_i_positive(double a, int n) {
  const double q = a * a / 4.0;
  const double sum = order_series(q, n, 1.0);
  if (!std::isfinite(sum)) return kNaN;
  const double lead = leading_power(a, n);
  const double product = lead * sum;
  if (lead > 1e-290 && std::isfinite(product)) return product;
  // The leading power alone underflows or the product overflows: go through logarithms.
  return std::exp(std::log(sum) + n * std::log(a / 2.0) - ln_gamma(n + 1.0));
}

// e^x K_nu(x) for nu = 0 or 1 by the trapezoidal rule with step 0.02 on
// integral_0^inf e^(-x (cosh t - 1)) cosh(nu t) dt.
double scaled_k01(double x, int nu) {
  constexpr double kStep = 0.02;
  double sum = 0.5;
  for (int step = 1;; ++step) {
    const double t = step * kStep;
    if (t >= 800.0) break;
    const double excess = 2.0 * std::sinh(t / 2.0) * std::sinh(t / 2.0) * x;  // x (cosh t - 1)
    const double nt = nu * t;
    // ln cosh(nu t) without overflow.
    const double log_cosh = nt + std::log1p(std::exp(-2.0 * nt)) - 0.6931471805599453;
    const double term = std::exp(log_cosh - excess);
    sum += term;
    if (term < sum * 1e-18 && excess > 50.0) break;
  }
  return kStep * sum;
}

double bessel_k(double x, int n) {
  double previous = scaled_k01(x, 0);
  double current = n == 0 ? previous : scaled_k01(x, 1);
  // e^x K_k may pass the largest double while K_k itself has not even reached 1: carry
  // powers of 1e250 aside as a logarithm.
  double log_carried = 0.0;
  for (int k = 1; k < n; ++k) {
    const double next = (2.0 * k / x) * current + previous;
    if (!std::isfinite(next)) return kNaN;
    previous = current;
    current = next;
    if (current > kRescaleAbove) {
      previous *= kRescaleBy;
      current *= kRescaleBy;
      log_carried -= std::log(kRescaleBy);
    }
  }
  if (log_carried > 0.0) return std::exp(std::log(current) + log_carried - x);
  // Unscale in two halves so that e^-x alone may underflow while the result does not.
  const double half = std::exp(-x / 2.0);
  return current * half * half;
}

// x and the order n, read in that order; n truncated and within 0 .. 100000.
struct BesselArgs {
  double x;
  int n;
};

ArgResult<BesselArgs> read_bessel_args(std::span<const FunctionArg> args) {
  TB_TRY(const double x, arg_number(args, 0));
  TB_TRY(const double order, arg_number(args, 1));
  const double n = std::trunc(order);
  if (!(n >= 0.0 && n <= kMaxOrder)) return std::unexpected(CellError::Num);
  return BesselArgs{x, static_cast<int>(n)};
}

// J_n and I_n: 1 for order 0 and 0 otherwise at x = 0, and (-1)^n f(|x|) for negative x.
double with_parity(BesselArgs in, double (*positive)(double, int)) {
  if (in.x == 0.0) return in.n == 0 ? 1.0 : 0.0;
  const double value = positive(std::fabs(in.x), in.n);
  return in.x < 0.0 && in.n % 2 != 0 ? -value : value;
}

}  // namespace

Value fn_besselj(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const BesselArgs in, read_bessel_args(args));
  return finish_number(with_parity(in, bessel_j_positive));
}

Value fn_bessely(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const BesselArgs in, read_bessel_args(args));
  if (!(in.x > 0.0)) return Value::error(CellError::Num);
  return finish_number(bessel_y(in.x, in.n));
}

Value fn_besseli(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const BesselArgs in, read_bessel_args(args));
  return finish_number(with_parity(in, bessel_i_positive));
}

Value fn_besselk(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const BesselArgs in, read_bessel_args(args));
  if (!(in.x > 0.0)) return Value::error(CellError::Num);
  return finish_number(bessel_k(in.x, in.n));
}

}  // namespace tabulon::functions::engineering
