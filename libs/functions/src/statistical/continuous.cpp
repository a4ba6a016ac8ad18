// Densities and cumulative probabilities of the continuous distributions, and the small
// transforms beside them (GAMMA, GAMMALN, FISHER, FISHERINV, PHI, GAUSS). Every parameter is
// lifted element-wise by the registry, so each body sees scalars; flags read with arg_bool.
#include <algorithm>
#include <cmath>

#include "distribution_impls.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions::stat {
namespace {

constexpr double kSqrtTwo = 1.4142135623730951;
constexpr double kSqrtTwoPi = 2.5066282746310002;


// The standard normal density.
double phi(double z) { return std::exp(-z * z / 2.0) / kSqrtTwoPi; }

// Student's t: the cumulative probability at x and the density.
double t_cdf(double x, double nu) {
  const double tail = t_tail(x, nu);
  return x < 0.0 ? tail : 1.0 - tail;
}
// ln Gamma((nu + 1) / 2) - ln Gamma(nu / 2) - ln sqrt(pi nu) as -ln B(nu / 2, 1/2) - ln sqrt nu,
// which ln_beta keeps free of cancellation for large nu.
double t_density(double x, double nu) {
  return std::exp(-ln_beta(nu / 2.0, 0.5) - 0.5 * std::log(nu) -
                  ((nu + 1.0) / 2.0) * std::log1p(x * x / nu));
}

// The gamma density with shape a and scale s at x > 0: the gamma prefactor at x / s over x.
double gamma_density(double x, double a, double s) {
  return std::exp(ln_gamma_prefactor(a, x / s) - std::log(x));
}

// The density of a shape at the left end of its support: infinite below shape 1, `at_one`
// at 1, 0 above (gamma, beta and F densities at 0).
Value density_at_origin(double shape, double at_one) {
  if (shape < 1.0) return num_error();
  return finish_number(shape == 1.0 ? at_one : 0.0);
}

// The beta density on [A, B] at the standardised z, divided by the width r.
Value beta_density(double z, double alpha, double beta, double r) {
  const double at_end = std::exp(-ln_beta(alpha, beta)) / r;
  if (z == 0.0) return density_at_origin(alpha, at_end);
  if (z == 1.0) return density_at_origin(beta, at_end);
  return finish_number(
      std::exp((alpha - 1.0) * std::log(z) + (beta - 1.0) * std::log1p(-z) - ln_beta(alpha, beta)) /
      r);
}

// The shared tail of BETA.DIST and BETADIST once A and B are known: the checks in order, then
// the cumulative value or the density.
Value beta_on_interval(double x, double alpha, double beta, bool cumulative, Interval bounds) {
  if (x > bounds.hi || alpha <= 0.0 || beta <= 0.0 || bounds.lo > x) return num_error();
  const double width = bounds.hi - bounds.lo;
  const double z = (x - bounds.lo) / width;
  if (cumulative) return finish_number(beta_inc(z, alpha, beta));
  return beta_density(z, alpha, beta, width);
}

}  // namespace

ArgResult<Interval> read_interval(std::span<const FunctionArg> args, std::size_t i) {
  Interval bounds;
  if (arg_supplied(args, i)) {
    TB_TRY(bounds.lo, arg_number(args, i));
  }
  if (arg_supplied(args, i + 1)) {
    TB_TRY(bounds.hi, arg_number(args, i + 1));
  }
  return bounds;
}

// 0.5 I_y(nu / 2, 1/2) at y = nu / (nu + x^2), with 1 - y passed as x^2 / (nu + x^2).
//
// With many degrees of freedom y nears 1 and the continued fraction inside beta_inc loses
// about nu * 3e-17 relative (its terms cancel there; with nu above x^2 * 1e16 y even rounds
// to 1). There the tail is taken from its expansion about the normal tail (R. A. Fisher,
// "Expansion of Student's integral in powers of n^-1", Metron 5, 1925):
//   Q(t) + phi(t) (g1(t) / nu + g2(t) / nu^2 + g3(t) / nu^3),  t = |x|,
// whose error shrinks like t^16 / nu^4; the switch at nu = 500 t^3.2 balances the two (the
// loss stays below about 2e-14 t^3.2).
double t_tail(double x, double nu) noexcept {
  const double x2 = x * x;
  if (std::isinf(x2)) return 0.0;
  const double t = std::fabs(x);
  if (nu >= 500.0 * std::max(1.0, std::pow(t, 3.2))) {
    const double t3 = t * x2;
    const double t5 = t3 * x2;
    const double t7 = t5 * x2;
    const double t9 = t7 * x2;
    const double t11 = t9 * x2;
    const double g1 = (t3 + t) / 4.0;
    const double g2 = (3.0 * t7 - 7.0 * t5 - 5.0 * t3 - 3.0 * t) / 96.0;
    const double g3 = (t11 - 11.0 * t9 + 14.0 * t7 + 6.0 * t5 - 3.0 * t3 - 15.0 * t) / 384.0;
    return norm_s_cdf(-t) + phi(t) * ((g1 + (g2 + g3 / nu) / nu) / nu);
  }
  return 0.5 * beta_inc_pair(nu / (nu + x2), x2 / (nu + x2), nu / 2.0, 0.5);
}

// F(x) = I_y(m/2, n/2) at y = m x / (m x + n) and its complement, both from the ratios.
double f_lower_tail(double x, double m, double n) noexcept {
  if (x <= 0.0) return 0.0;
  const double mx = m * x;
  return beta_inc_pair(mx / (mx + n), n / (mx + n), m / 2.0, n / 2.0);
}

double f_upper_tail(double x, double m, double n) noexcept {
  if (x <= 0.0) return 1.0;
  const double mx = m * x;
  return beta_inc_pair(n / (n + mx), mx / (n + mx), n / 2.0, m / 2.0);
}

Value fn_norm_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double mean, arg_number(args, 1));
  TB_FN_TRY(const double sd, arg_number(args, 2));
  TB_FN_TRY(const bool cumulative, arg_bool(args, 3));
  if (sd <= 0.0) return num_error();
  const double z = (x - mean) / sd;
  return finish_number(cumulative ? norm_s_cdf(z) : phi(z) / sd);
}

// NORMSDIST(z) has no flag and is always cumulative.
Value fn_norm_s_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double z, arg_number(args, 0));
  bool cumulative = true;
  if (args.size() == 2) {
    TB_FN_TRY(cumulative, arg_bool(args, 1));
  }
  return finish_number(cumulative ? norm_s_cdf(z) : phi(z));
}

// LOGNORMDIST(x, mean, sd) has no flag and is always cumulative.
Value fn_lognorm_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double mean, arg_number(args, 1));
  TB_FN_TRY(const double sd, arg_number(args, 2));
  bool cumulative = true;
  if (args.size() > 3) {
    TB_FN_TRY(cumulative, arg_bool(args, 3));
  }
  if (x <= 0.0 || sd <= 0.0) return num_error();
  const double z = (std::log(x) - mean) / sd;
  return finish_number(cumulative ? norm_s_cdf(z) : phi(z) / (x * sd));
}

// The degrees of freedom are checked before the flag is read.
Value fn_t_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df, arg_number(args, 1));
  const double nu = std::trunc(df);
  if (nu < 1.0) return num_error();
  TB_FN_TRY(const bool cumulative, arg_bool(args, 2));
  return finish_number(cumulative ? t_cdf(x, nu) : t_density(x, nu));
}

Value fn_t_dist_2t(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df, arg_number(args, 1));
  const double nu = std::trunc(df);
  if (nu < 1.0 || x < 0.0) return num_error();
  return finish_number(2.0 * t_tail(x, nu));
}

Value fn_t_dist_rt(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df, arg_number(args, 1));
  const double nu = std::trunc(df);
  if (nu < 1.0) return num_error();
  // 1 - cdf, with the right tail taken directly so that small tails keep their digits.
  return finish_number(x < 0.0 ? 1.0 - t_tail(x, nu) : t_tail(x, nu));
}

Value fn_tdist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df, arg_number(args, 1));
  const double nu = std::trunc(df);
  if (nu < 1.0) return num_error();
  TB_FN_TRY(const double tails_arg, arg_number(args, 2));
  const double tails = std::trunc(tails_arg);
  if (x < 0.0 || (tails != 1.0 && tails != 2.0)) return num_error();
  return finish_number(tails * t_tail(x, nu));
}

Value fn_chisq_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df, arg_number(args, 1));
  const double k = std::trunc(df);
  if (k < 1.0) return num_error();
  TB_FN_TRY(const bool cumulative, arg_bool(args, 2));
  if (x < 0.0 || k > kMaxDegrees) return num_error();
  if (cumulative) return finish_number(gamma_inc_lower(k / 2.0, x / 2.0));
  if (x == 0.0) {
    if (k < 2.0) return num_error();
    return finish_number(k == 2.0 ? 0.5 : 0.0);
  }
  return finish_number(gamma_density(x, k / 2.0, 2.0));
}

Value fn_chisq_dist_rt(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df, arg_number(args, 1));
  const double k = std::trunc(df);
  if (k < 1.0 || x < 0.0 || k > kMaxDegrees) return num_error();
  return finish_number(gamma_inc_upper(k / 2.0, x / 2.0));
}

Value fn_f_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df1, arg_number(args, 1));
  TB_FN_TRY(const double df2, arg_number(args, 2));
  const double m = std::trunc(df1);
  const double n = std::trunc(df2);
  if (!f_degrees_valid(m, n)) return num_error();
  TB_FN_TRY(const bool cumulative, arg_bool(args, 3));
  if (x < 0.0) return num_error();
  if (cumulative) return finish_number(f_lower_tail(x, m, n));
  if (x == 0.0) {
    if (m < 2.0) return num_error();
    return finish_number(m == 2.0 ? 1.0 : 0.0);
  }
  return finish_number(std::exp((m / 2.0) * std::log(m / n) + (m / 2.0 - 1.0) * std::log(x) -
                                ((m + n) / 2.0) * std::log1p(m * x / n) -
                                ln_beta(m / 2.0, n / 2.0)));
}

Value fn_f_dist_rt(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double df1, arg_number(args, 1));
  TB_FN_TRY(const double df2, arg_number(args, 2));
  const double m = std::trunc(df1);
  const double n = std::trunc(df2);
  if (!f_degrees_valid(m, n) || x < 0.0) return num_error();
  return finish_number(f_upper_tail(x, m, n));
}

// BETA.DIST(x, alpha, beta, cumulative, [A], [B]).
Value fn_beta_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double alpha, arg_number(args, 1));
  TB_FN_TRY(const double beta, arg_number(args, 2));
  TB_FN_TRY(const bool cumulative, arg_bool(args, 3));
  TB_FN_TRY(const Interval bounds, read_interval(args, 4));
  if (args.size() >= 5 && bounds.lo >= bounds.hi) return num_error();
  return beta_on_interval(x, alpha, beta, cumulative, bounds);
}

// BETADIST(x, alpha, beta, [A], [B]): always cumulative.
Value fn_betadist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double alpha, arg_number(args, 1));
  TB_FN_TRY(const double beta, arg_number(args, 2));
  TB_FN_TRY(const Interval bounds, read_interval(args, 3));
  if (args.size() >= 4 && bounds.lo >= bounds.hi) return num_error();
  return beta_on_interval(x, alpha, beta, true, bounds);
}

Value fn_gamma(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(gamma_fn(x));
}

Value fn_gamma_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double alpha, arg_number(args, 1));
  TB_FN_TRY(const double beta, arg_number(args, 2));
  TB_FN_TRY(const bool cumulative, arg_bool(args, 3));
  if (x < 0.0 || alpha <= 0.0 || beta <= 0.0) return num_error();
  if (cumulative) return finish_number(gamma_inc_lower(alpha, x / beta));
  if (x == 0.0) return density_at_origin(alpha, 1.0 / beta);
  return finish_number(gamma_density(x, alpha, beta));
}

Value fn_gammaln(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  if (x <= 0.0) return num_error();
  return finish_number(ln_gamma(x));
}

Value fn_expon_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double lambda, arg_number(args, 1));
  TB_FN_TRY(const bool cumulative, arg_bool(args, 2));
  if (x < 0.0 || lambda <= 0.0) return num_error();
  return finish_number(cumulative ? -std::expm1(-lambda * x) : lambda * std::exp(-lambda * x));
}

Value fn_weibull_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double alpha, arg_number(args, 1));
  TB_FN_TRY(const double beta, arg_number(args, 2));
  TB_FN_TRY(const bool cumulative, arg_bool(args, 3));
  if (x < 0.0 || alpha <= 0.0 || beta <= 0.0) return num_error();
  const double t = std::pow(x / beta, alpha);
  if (cumulative) return finish_number(-std::expm1(-t));
  return finish_number(alpha / std::pow(beta, alpha) * std::pow(x, alpha - 1.0) * std::exp(-t));
}

// atanh is 0.5 ln((1 + x) / (1 - x)) without the cancellation of 1 + x near 0.
Value fn_fisher(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  if (std::fabs(x) >= 1.0) return num_error();
  return finish_number(std::atanh(x));
}

Value fn_fisherinv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double y, arg_number(args, 0));
  return finish_number(std::tanh(y));
}

Value fn_phi(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(phi(x));
}

Value fn_gauss(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double z, arg_number(args, 0));
  return finish_number(0.5 * erf(z / kSqrtTwo));
}

}  // namespace tabulon::functions::stat
