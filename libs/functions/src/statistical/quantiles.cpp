// The quantile functions: closed forms over norm_s_inv for the normal and lognormal, and one
// bracketing root finder, invert_cdf, over the incomplete gamma and beta for the others.
#include <algorithm>
#include <cmath>
#include <limits>

#include "distribution_impls.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions::stat {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The widest bracket a quantile search opens; beyond it the quantile is #NUM!.
constexpr double kSearchLimit = 1e60;
constexpr int kMaxWidenings = 200;
constexpr int kMaxHalvings = 300;


bool opposite_signs(double a, double b) { return (a < 0.0) != (b < 0.0); }

// The x in the bracket where cdf(x) = p (cdf monotone, increasing or decreasing). The bracket
// [lo, hi] is widened by doubling hi, up to `limit`, until cdf - p changes sign; then it is
// halved until it is as narrow as doubles allow. NaN when no sign change is found.
template <class Cdf>
double invert_cdf(const Cdf& cdf, double p, double lo, double hi, double limit) {
  const auto g = [&](double x) { return cdf(x) - p; };
  const double g_first = g(lo);
  double g_hi = g(hi);
  if (limit > hi && g_first * g_hi > 0.0) {
    for (int step = 0; step < kMaxWidenings; ++step) {
      lo = hi;
      hi = std::isnan(limit) ? 2.0 * hi : std::min(2.0 * hi, limit);
      g_hi = g(hi);
      if (!(limit > hi && g_first * g_hi > 0.0)) break;
    }
  }
  const double g_lo = g(lo);
  if (g_lo == 0.0) return lo;
  if (g_hi == 0.0) return hi;
  if (std::isnan(g_lo) || std::isnan(g_hi) || g_lo * g_hi > 0.0) return kNaN;
  for (int step = 0; step < kMaxHalvings; ++step) {
    const double mid = (lo + hi) / 2.0;
    if (mid <= lo || mid >= hi) return mid;
    const double g_mid = g(mid);
    if (g_mid == 0.0) return mid;
    if (opposite_signs(g_mid, g_lo)) {
      hi = mid;
    } else {
      lo = mid;
    }
    if (std::fabs(hi - lo) <= 1e-15 * std::max(std::fabs(mid), 1e-300)) return (lo + hi) / 2.0;
  }
  return (lo + hi) / 2.0;
}

double chisq_quantile(double p, double k, bool upper) {
  const double hi = std::max(k, 1.0);
  if (upper) {
    return invert_cdf([k](double x) { return gamma_inc_upper(k / 2.0, x / 2.0); }, p, 0.0, hi,
                      kSearchLimit);
  }
  return invert_cdf([k](double x) { return gamma_inc_lower(k / 2.0, x / 2.0); }, p, 0.0, hi,
                    kSearchLimit);
}

double f_quantile(double p, double m, double n, bool upper) {
  if (upper) {
    return invert_cdf([m, n](double x) { return f_upper_tail(x, m, n); }, p, 0.0, 1.0,
                      kSearchLimit);
  }
  return invert_cdf([m, n](double x) { return f_lower_tail(x, m, n); }, p, 0.0, 1.0, kSearchLimit);
}

// NORM.INV and LOGNORM.INV share their arguments and checks.
ArgResult<double> normal_quantile(std::span<const FunctionArg> args) {
  TB_TRY(const double p, arg_number(args, 0));
  TB_TRY(const double mean, arg_number(args, 1));
  TB_TRY(const double sd, arg_number(args, 2));
  if (p <= 0.0 || p >= 1.0 || sd <= 0.0) return std::unexpected(CellError::Num);
  return mean + sd * norm_s_inv(p);
}

struct ProbabilityAndDegrees {
  double p;
  double df;
};

// (probability, deg_freedom) with the degrees truncated.
ArgResult<ProbabilityAndDegrees> read_p_df(std::span<const FunctionArg> args) {
  TB_TRY(const double p, arg_number(args, 0));
  TB_TRY(const double df, arg_number(args, 1));
  return ProbabilityAndDegrees{p, std::trunc(df)};
}

struct FArgs {
  double p;
  double m;
  double n;
};

// (probability, deg_freedom1, deg_freedom2) with the degrees truncated.
ArgResult<FArgs> read_f_args(std::span<const FunctionArg> args) {
  TB_TRY(const double p, arg_number(args, 0));
  TB_TRY(const double df1, arg_number(args, 1));
  TB_TRY(const double df2, arg_number(args, 2));
  return FArgs{p, std::trunc(df1), std::trunc(df2)};
}

}  // namespace

double t_upper_quantile(double p, double nu) noexcept {
  return invert_cdf([nu](double x) { return t_tail(x, nu); }, p, 0.0, 1.0, kSearchLimit);
}

Value fn_norm_inv(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(normal_quantile(args));
}

Value fn_lognorm_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, normal_quantile(args));
  return finish_number(std::exp(x));
}

Value fn_norm_s_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double p, arg_number(args, 0));
  if (p <= 0.0 || p >= 1.0) return num_error();
  return finish_number(norm_s_inv(p));
}

// The left-tailed quantile: negative below one half, found at p itself there.
Value fn_t_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const auto in, read_p_df(args));
  if (in.df < 1.0 || in.p <= 0.0 || in.p >= 1.0) return num_error();
  if (in.p < 0.5) return finish_number(-t_upper_quantile(in.p, in.df));
  if (in.p == 0.5) return finish_number(0.0);
  return finish_number(t_upper_quantile(1.0 - in.p, in.df));
}

Value fn_t_inv_2t(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const auto in, read_p_df(args));
  if (in.df < 1.0 || in.p <= 0.0 || in.p > 1.0) return num_error();
  if (in.p == 1.0) return finish_number(0.0);
  return finish_number(t_upper_quantile(in.p / 2.0, in.df));
}

Value fn_chisq_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const auto in, read_p_df(args));
  if (in.df < 1.0 || in.p < 0.0 || in.p >= 1.0 || in.df > kMaxDegrees) return num_error();
  if (in.p == 0.0) return finish_number(0.0);
  return finish_number(chisq_quantile(in.p, in.df, false));
}

Value fn_chisq_inv_rt(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const auto in, read_p_df(args));
  if (in.df < 1.0 || in.p <= 0.0 || in.p > 1.0 || in.df > kMaxDegrees) return num_error();
  if (in.p == 1.0) return finish_number(0.0);
  return finish_number(chisq_quantile(in.p, in.df, true));
}

Value fn_f_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const FArgs in, read_f_args(args));
  if (!f_degrees_valid(in.m, in.n) || in.p < 0.0 || in.p >= 1.0) return num_error();
  if (in.p == 0.0) return finish_number(0.0);
  return finish_number(f_quantile(in.p, in.m, in.n, false));
}

Value fn_f_inv_rt(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const FArgs in, read_f_args(args));
  if (!f_degrees_valid(in.m, in.n) || in.p <= 0.0 || in.p > 1.0) return num_error();
  if (in.p == 1.0) return finish_number(0.0);
  return finish_number(f_quantile(in.p, in.m, in.n, true));
}

// BETA.INV(probability, alpha, beta, [A], [B]): the bracket [0, 1] is never widened.
Value fn_beta_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double p, arg_number(args, 0));
  TB_FN_TRY(const double alpha, arg_number(args, 1));
  TB_FN_TRY(const double beta, arg_number(args, 2));
  TB_FN_TRY(const Interval bounds, read_interval(args, 3));
  // Probabilities 0 and 1 are refused: neither end of the interval is taken as a quantile.
  if (bounds.lo >= bounds.hi || alpha <= 0.0 || beta <= 0.0 || !(p > 0.0 && p < 1.0)) {
    return num_error();
  }
  // Above one half the search runs on the upper tail, 1 - p being exact there: near 1 the
  // lower tail keeps only the absolute accuracy of a number close to 1.
  double x = 0.0;
  if (p <= 0.5) {
    x = invert_cdf([alpha, beta](double z) { return beta_inc(z, alpha, beta); }, p, 0.0, 1.0, 1.0);
  } else {
    x = 1.0 - invert_cdf([alpha, beta](double w) { return beta_inc(w, beta, alpha); }, 1.0 - p,
                         0.0, 1.0, 1.0);
  }
  return finish_number(bounds.lo + (bounds.hi - bounds.lo) * x);
}

Value fn_gamma_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double p, arg_number(args, 0));
  TB_FN_TRY(const double alpha, arg_number(args, 1));
  TB_FN_TRY(const double beta, arg_number(args, 2));
  if (p < 0.0 || p >= 1.0 || alpha <= 0.0 || beta <= 0.0) return num_error();
  if (p == 0.0) return finish_number(0.0);
  const auto cdf = [alpha, beta](double x) { return gamma_inc_lower(alpha, x / beta); };
  return finish_number(invert_cdf(cdf, p, 0.0, std::max(alpha * beta, 0.001), kSearchLimit));
}

}  // namespace tabulon::functions::stat
