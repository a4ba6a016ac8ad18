// Test probabilities from samples (T.TEST, F.TEST, Z.TEST, CHISQ.TEST), confidence-interval
// half-widths and PROB. Sample arguments arrive whole; the scalar ones are lifted.
#include <algorithm>
#include <cmath>

#include "distribution_impls.hpp"
#include "stat_core.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions::stat {
namespace {

// Probabilities in PROB may miss 1 by this much in total.
constexpr double kProbabilitySlack = 1e-7;


// Sample mean and variance with their count; #DIV/0! below two numbers.
struct Sample {
  // Kept as a double because it enters the degrees of freedom and the divisions below directly.
  double n;
  double mean;
  double variance;
};

ArgResult<Sample> sample_of(const std::vector<double>& xs) {
  // Taken before the mean, so a sample too short for a variance leaves here and the division by
  // its size never meets an empty vector.
  TB_TRY(const double variance, variance_of(xs, true));
  return Sample{static_cast<double>(xs.size()), sum_of(xs) / static_cast<double>(xs.size()),
                variance};
}

// A t value with its degrees of freedom nu, which may be fractional when the variances are kept
// separate.
struct TStatistic {
  double t;
  double nu;
};

// Reduces the two samples to one sample of pairwise differences and tests its mean against 0.
// Differences 1, 2, 3 have mean 2 and variance 1, so t = 2 / (1 / sqrt(3)), about 3.46, with nu =
// 2.
ArgResult<TStatistic> paired_t(std::span<const FunctionArg> args) {
  TB_TRY(const Pairs pairs, collect_pairs(args, 0, 1));
  std::vector<double> diffs(pairs.first.size());
  for (std::size_t idx = 0; idx < diffs.size(); ++idx) {
    diffs[idx] = pairs.first[idx] - pairs.second[idx];
  }
  TB_TRY(const Sample d, sample_of(diffs));
  // Equal differences throughout leave no spread to divide by, even when their mean is not 0.
  if (d.variance == 0.0) return std::unexpected(CellError::Div0);
  return TStatistic{d.mean / (std::sqrt(d.variance) / std::sqrt(d.n)), d.n - 1.0};
}

// Two independent samples, with pooled (type 2) or separate (type 3) variances.
ArgResult<TStatistic> two_sample_t(std::span<const FunctionArg> args, bool pooled) {
  TB_TRY(const std::vector<double> xs, collect_numbers_in_value(args[0].value));
  TB_TRY(const std::vector<double> ys, collect_numbers_in_value(args[1].value));
  TB_TRY(const Sample x, sample_of(xs));
  TB_TRY(const Sample y, sample_of(ys));
  double se2 = 0.0;
  double nu = 0.0;
  if (pooled) {
    nu = x.n + y.n - 2.0;
    // Each variance is weighted by its degrees of freedom. Sizes 5 and 7 with variances 4 and 10
    // give (16 + 60) / 10 = 7.6.
    const double s2 = ((x.n - 1.0) * x.variance + (y.n - 1.0) * y.variance) / nu;
    se2 = s2 * (1.0 / x.n + 1.0 / y.n);
  } else {
    // The squared standard error of each mean. When both are equal and both samples have 10
    // values, nu comes to 4 / (1/9 + 1/9) = 18, the same as in the pooled case.
    const double a = x.variance / x.n;
    const double b = y.variance / y.n;
    se2 = a + b;
    // Welch's degrees of freedom, fractional in general.
    nu = se2 * se2 / (a * a / (x.n - 1.0) + b * b / (y.n - 1.0));
  }
  // Two constant samples end here. In the separate case nu is then 0 / 0, so this test has to
  // stand before nu is handed on.
  if (se2 == 0.0) return std::unexpected(CellError::Div0);
  return TStatistic{(x.mean - y.mean) / std::sqrt(se2), nu};
}

}  // namespace

// Both selectors are truncated and checked before the samples are read, so a bad tails or type
// value is reported ahead of any error in the data. The tail probability is multiplied by the
// number of tails.
Value fn_t_test(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double tails_arg, arg_number(args, 2));
  TB_FN_TRY(const double type_arg, arg_number(args, 3));
  const double tails = std::trunc(tails_arg);
  const double type = std::trunc(type_arg);
  if (tails != 1.0 && tails != 2.0) return num_error();
  if (type < 1.0 || type > 3.0) return num_error();
  TB_FN_TRY(const TStatistic stat, type == 1.0 ? paired_t(args) : two_sample_t(args, type == 2.0));
  return finish_number(tails * t_tail(stat.t, stat.nu));
}

// Two-sided test on the ratio of the variances. Either variance being 0 gives #DIV/0!: for y the
// ratio does not exist, for x it would be 0.
Value fn_f_test(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<double> xs, collect_numbers_in_value(args[0].value));
  TB_FN_TRY(const std::vector<double> ys, collect_numbers_in_value(args[1].value));
  if (xs.size() < 2 || ys.size() < 2) return div0();
  TB_FN_TRY(const Sample x, sample_of(xs));
  if (x.variance == 0.0) return div0();
  TB_FN_TRY(const Sample y, sample_of(ys));
  if (y.variance == 0.0) return div0();
  const double f = x.variance / y.variance;
  const double df1 = x.n - 1.0;
  const double df2 = y.n - 1.0;
  const double c = f_lower_tail(f, df1, df2);
  // Doubling the smaller tail makes the result independent of which sample comes first: a lower
  // tail of 0.97 leaves 0.03 and gives 0.06. A NaN from the distribution is passed on as it is.
  const double smaller_tail = std::isnan(1.0 - c) ? c : std::min(c, 1.0 - c);
  return finish_number(std::min(2.0 * smaller_tail, 1.0));
}

// The upper tail is taken directly rather than as 1 - Phi(z), so small p-values keep digits.
Value fn_z_test(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<double> xs, collect_numbers_in_value(args[0].value));
  TB_FN_TRY(const double x, arg_number(args, 1));
  if (xs.empty()) return Value::error(CellError::NA);
  const double n = static_cast<double>(xs.size());
  double sigma = 0.0;
  // A sigma that is given must be positive and replaces the estimate, which also lets a single
  // value be tested; otherwise the sample's own deviation is used.
  if (args.size() == 3 && arg_supplied(args, 2)) {
    TB_FN_TRY(sigma, arg_number(args, 2));
    if (sigma <= 0.0) return num_error();
  } else {
    TB_FN_TRY(const double variance, variance_of(xs, true));
    if (variance == 0.0) return div0();
    sigma = std::sqrt(variance);
  }
  // The mean's distance from x in standard errors: mean 52, x = 50, sigma 8 and 16 values give 2 /
  // (8 / 4) = 1, and the upper tail is about 0.159.
  const double z = (sum_of(xs) / n - x) / (sigma / std::sqrt(n));
  return finish_number(norm_s_cdf(-z));
}

Value fn_chisq_test(std::span<const FunctionArg> args, FunctionContext&) {
  const ArrayView actual = as_array_view(args[0].value);
  const ArrayView expected = as_array_view(args[1].value);
  // The shapes must match, not just the cell counts, because the degrees of freedom below come
  // from rows and columns.
  if (actual.rows() != expected.rows() || actual.cols() != expected.cols()) {
    return Value::error(CellError::NA);
  }
  const std::span<const Value> a = actual.cells();
  const std::span<const Value> e = expected.cells();
  double chi2 = 0.0;
  for (std::size_t idx = 0; idx < a.size(); ++idx) {
    if (a[idx].is_error()) return a[idx];
    if (e[idx].is_error()) return e[idx];
    // A pair without two numbers adds nothing to the sum, yet the degrees of freedom still follow
    // the full shape.
    if (!a[idx].is_number() || !e[idx].is_number()) continue;
    const double expect = e[idx].as_number();
    if (expect == 0.0) return div0();
    const double diff = a[idx].as_number() - expect;
    chi2 += diff * diff / expect;
  }
  const auto rows = static_cast<double>(actual.rows());
  const auto cols = static_cast<double>(actual.cols());
  // A table of 3 by 4 has 2 * 3 = 6 degrees of freedom, while a single row or column of 5 cells
  // has 4. One cell alone leaves 0 and ends in #N/A.
  const double df = rows >= 2.0 && cols >= 2.0 ? (rows - 1.0) * (cols - 1.0) : rows * cols - 1.0;
  if (df == 0.0) return Value::error(CellError::NA);
  // The upper tail of a chi-square distribution is the regularised upper incomplete gamma function
  // with both arguments halved.
  return finish_number(gamma_inc_upper(df / 2.0, chi2 / 2.0));
}

// CONFIDENCE.NORM and CONFIDENCE.T: alpha, standard_dev and the truncated size, checked.
struct ConfidenceArgs {
  double alpha;
  double sd;
  double n;
};

ArgResult<ConfidenceArgs> read_confidence(std::span<const FunctionArg> args) {
  TB_TRY(const double alpha, arg_number(args, 0));
  TB_TRY(const double sd, arg_number(args, 1));
  TB_TRY(const double size, arg_number(args, 2));
  // Truncated before the check, so a size of 0.9 becomes 0 and fails, while 1.9 counts as 1.
  const double n = std::trunc(size);
  if (alpha <= 0.0 || alpha >= 1.0 || sd <= 0.0 || n < 1.0) {
    return std::unexpected(CellError::Num);
  }
  return ConfidenceArgs{alpha, sd, n};
}

// The quantile at 1 - alpha/2 is taken as minus the one at alpha/2, which is exact in doubles.
Value fn_confidence_norm(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const ConfidenceArgs in, read_confidence(args));
  // An alpha of 0.05 with deviation 2.5 and size 50 gives 2.5 * 1.96 / sqrt(50), about 0.693.
  return finish_number(in.sd * -norm_s_inv(in.alpha / 2.0) / std::sqrt(in.n));
}

Value fn_confidence_t(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const ConfidenceArgs in, read_confidence(args));
  // One value leaves 0 degrees of freedom, for which the t distribution is not defined; the normal
  // variant accepts a size of 1.
  if (in.n == 1.0) return div0();
  const double t = t_upper_quantile(in.alpha / 2.0, in.n - 1.0);
  return finish_number(in.sd * t / std::sqrt(in.n));
}

Value fn_prob(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Pairs pairs, collect_pairs(args, 0, 1));
  TB_FN_TRY(const double lower, arg_number(args, 2));
  // Without an upper limit the interval shrinks to one point, so the result is the probability of
  // exactly lower.
  double upper = lower;
  if (args.size() == 4 && arg_supplied(args, 3)) {
    TB_FN_TRY(upper, arg_number(args, 3));
  }
  const std::vector<double>& xs = pairs.first;
  const std::vector<double>& ps = pairs.second;
  // No number pair at all (texts only) leaves a total of nothing to divide by.
  if (ps.empty()) return Value::error(CellError::Div0);
  double total = 0.0;
  for (double p : ps) {
    // Every probability is checked, also those outside the limits, before the total is compared
    // with 1.
    if (p <= 0.0 || p > 1.0) return num_error();
    total += p;
  }
  if (std::fabs(total - 1.0) > kProbabilitySlack) return num_error();
  double inside = 0.0;
  for (std::size_t idx = 0; idx < xs.size(); ++idx) {
    // Both limits are inclusive. For 1, 2, 3 with probabilities 0.2, 0.5, 0.3, the limits 2 and 3
    // give 0.8 and 2 alone gives 0.5; an upper limit below the lower one matches nothing and gives
    // 0.
    if (lower <= xs[idx] && xs[idx] <= upper) inside += ps[idx];
  }
  return finish_number(inside);
}

}  // namespace tabulon::functions::stat
