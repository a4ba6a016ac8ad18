// The implementations the statistical table registers for the distributions, their
// quantiles, the paired statistics and the tests (table: stat.cpp), and the numerics they
// share: Student's t tail, the quantile root finder and the pairing of two data sets.
//
//   double p = stat::t_tail(2.0, 5.0);                        // P(T > 2) for 5 degrees of freedom
//   double t = stat::t_upper_quantile(0.025, 10.0);           // 2.228...
//   ArgResult<stat::Pairs> pairs = stat::collect_pairs(args, 0, 1);
#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::stat {

/// The probability beyond |x| on one side under Student's t with nu degrees of freedom.
[[nodiscard]] double t_tail(double x, double nu) noexcept;

/// The cumulative probability of F with m and n degrees of freedom at x (0 for x <= 0), and
/// its upper tail (1 for x <= 0), each computed directly.
[[nodiscard]] double f_lower_tail(double x, double m, double n) noexcept;
[[nodiscard]] double f_upper_tail(double x, double m, double n) noexcept;

/// The x >= 0 with t_tail(x, nu) = p, or NaN when no root lies below 1e60.
[[nodiscard]] double t_upper_quantile(double p, double nu) noexcept;

/// The errors most of these functions answer with.
[[nodiscard]] inline Value num_error() { return Value::error(CellError::Num); }
[[nodiscard]] inline Value div0() { return Value::error(CellError::Div0); }

/// Degrees of freedom of chi-squared and F from here on are refused.
inline constexpr double kMaxDegrees = 1e10;

/// The four checks on the truncated degrees of freedom of F (m numerator, n denominator).
[[nodiscard]] inline bool f_degrees_valid(double m, double n) noexcept {
  return !(n >= kMaxDegrees || m >= kMaxDegrees || m < 1.0 || n < 1.0);
}

/// The optional [A], [B] of the beta functions at positions i and i + 1: each read when
/// supplied, else 0 and 1.
struct Interval {
  double lo = 0.0;
  double hi = 1.0;
};
[[nodiscard]] ArgResult<Interval> read_interval(std::span<const FunctionArg> args, std::size_t i);

/// Two equally long number lists read position by position from arguments i and j.
struct Pairs {
  std::vector<double> first;
  std::vector<double> second;
};

/// The positions where both arguments hold numbers, in row-major order. #VALUE! when the call
/// lacks argument i or j, #N/A when the cell counts differ, else the first error cell met
/// (argument i first at each position). Text is never read as a number here.
[[nodiscard]] ArgResult<Pairs> collect_pairs(std::span<const FunctionArg> args, std::size_t i,
                                             std::size_t j);

// Continuous distributions and their transforms (continuous.cpp).
TB_FUNCTION_IMPL(fn_norm_dist);
TB_FUNCTION_IMPL(fn_norm_s_dist);
TB_FUNCTION_IMPL(fn_lognorm_dist);
TB_FUNCTION_IMPL(fn_t_dist);
TB_FUNCTION_IMPL(fn_t_dist_2t);
TB_FUNCTION_IMPL(fn_t_dist_rt);
TB_FUNCTION_IMPL(fn_tdist);
TB_FUNCTION_IMPL(fn_chisq_dist);
TB_FUNCTION_IMPL(fn_chisq_dist_rt);
TB_FUNCTION_IMPL(fn_f_dist);
TB_FUNCTION_IMPL(fn_f_dist_rt);
TB_FUNCTION_IMPL(fn_beta_dist);
TB_FUNCTION_IMPL(fn_betadist);
TB_FUNCTION_IMPL(fn_gamma);
TB_FUNCTION_IMPL(fn_gamma_dist);
TB_FUNCTION_IMPL(fn_gammaln);
TB_FUNCTION_IMPL(fn_expon_dist);
TB_FUNCTION_IMPL(fn_weibull_dist);
TB_FUNCTION_IMPL(fn_fisher);
TB_FUNCTION_IMPL(fn_fisherinv);
TB_FUNCTION_IMPL(fn_phi);
TB_FUNCTION_IMPL(fn_gauss);

// Discrete distributions (discrete.cpp).
TB_FUNCTION_IMPL(fn_binom_dist);
TB_FUNCTION_IMPL(fn_binom_dist_range);
TB_FUNCTION_IMPL(fn_binom_inv);
TB_FUNCTION_IMPL(fn_poisson_dist);
TB_FUNCTION_IMPL(fn_negbinom_dist);
TB_FUNCTION_IMPL(fn_hypgeom_dist);

// Quantiles (quantiles.cpp).
TB_FUNCTION_IMPL(fn_norm_inv);
TB_FUNCTION_IMPL(fn_norm_s_inv);
TB_FUNCTION_IMPL(fn_lognorm_inv);
TB_FUNCTION_IMPL(fn_t_inv);
TB_FUNCTION_IMPL(fn_t_inv_2t);
TB_FUNCTION_IMPL(fn_chisq_inv);
TB_FUNCTION_IMPL(fn_chisq_inv_rt);
TB_FUNCTION_IMPL(fn_f_inv);
TB_FUNCTION_IMPL(fn_f_inv_rt);
TB_FUNCTION_IMPL(fn_beta_inv);
TB_FUNCTION_IMPL(fn_gamma_inv);

// Paired statistics (paired.cpp).
TB_FUNCTION_IMPL(fn_correl);
TB_FUNCTION_IMPL(fn_rsq);
TB_FUNCTION_IMPL(fn_slope);
TB_FUNCTION_IMPL(fn_intercept);
TB_FUNCTION_IMPL(fn_steyx);
TB_FUNCTION_IMPL(fn_forecast_linear);
TB_FUNCTION_IMPL(fn_covariance_p);
TB_FUNCTION_IMPL(fn_covariance_s);

// Tests, confidence intervals and PROB (hypothesis.cpp).
TB_FUNCTION_IMPL(fn_t_test);
TB_FUNCTION_IMPL(fn_f_test);
TB_FUNCTION_IMPL(fn_z_test);
TB_FUNCTION_IMPL(fn_chisq_test);
TB_FUNCTION_IMPL(fn_confidence_norm);
TB_FUNCTION_IMPL(fn_confidence_t);
TB_FUNCTION_IMPL(fn_prob);

}  // namespace tabulon::functions::stat
