// The binomial, Poisson, negative binomial and hypergeometric distributions. Single outcomes
// are computed in logarithms; cumulative values are exact sums up to a size threshold and
// incomplete beta or gamma values beyond it. Counts are truncated toward zero when read.
#include <algorithm>
#include <cmath>

#include "distribution_impls.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions::stat {
namespace {

// Beyond these sizes a cumulative value is not summed term by term.
constexpr double kMaxBinomialTerms = 10'000.0;
constexpr double kMaxPoissonTerms = 1'000.0;
constexpr double kMaxHypergeometricTerms = 1'000'000.0;
constexpr double kMaxBinomialTrials = 1e15;


ArgResult<double> arg_count(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const double x, arg_number(args, i));
  return std::trunc(x);
}

// From this size on a probability is not taken as exp of a sum of ln_gamma values, which
// cancel to the point of losing 1e-11 at ten thousand trials, but from the Stirling-form
// prefactors of the incomplete gamma and beta.
constexpr double kLargeCount = 100.0;

double ln_choose(double n, double k) {
  return ln_gamma(n + 1.0) - ln_gamma(k + 1.0) - ln_gamma(n - k + 1.0);
}

// ln of C(n, k) p^k (1 - p)^(n - k), 0 < p < 1, for large n: the beta prefactor with a = k + 1,
// b = n - k + 1 is (n + 1) p (1 - p) times it.
double ln_binom_pmf_large(double k, double n, double p) {
  return ln_beta_prefactor(p, k + 1.0, n - k + 1.0) - std::log(n + 1.0) - std::log(p) -
         std::log1p(-p);
}

double binom_pmf(double k, double n, double p) {
  if (k < 0.0 || k > n) return 0.0;
  if (p == 0.0) return k == 0.0 ? 1.0 : 0.0;
  if (p == 1.0) return k == n ? 1.0 : 0.0;
  if (n >= kLargeCount) return std::exp(ln_binom_pmf_large(k, n, p));
  return std::exp(ln_choose(n, k) + k * std::log(p) + (n - k) * std::log1p(-p));
}

double binom_cdf(double k, double n, double p) {
  if (k < 0.0) return 0.0;
  if (k >= n) return 1.0;
  if (n <= kMaxBinomialTerms) {
    double sum = 0.0;
    for (double i = 0.0; i <= k; i += 1.0) sum += binom_pmf(i, n, p);
    return std::min(sum, 1.0);
  }
  if (p == 0.0) return 1.0;
  if (p == 1.0) return 0.0;
  return beta_inc_pair(1.0 - p, p, n - k, k + 1.0);
}

// lambda^k e^-lambda / k!, lambda > 0; for large k the gamma prefactor with a = k + 1 is
// lambda times it.
double poisson_term(double k, double lambda) {
  if (k >= kLargeCount) return std::exp(ln_gamma_prefactor(k + 1.0, lambda) - std::log(lambda));
  return std::exp(k * std::log(lambda) - lambda - ln_gamma(k + 1.0));
}

// For a large population the three binomial coefficients are taken as binomial probabilities
// at p = n / N, whose powers of p and 1 - p cancel in the quotient.
double hypgeom_pmf(double k, double n, double successes, double population) {
  if (population >= kLargeCount && n < population) {
    const double p = n / population;
    return std::exp(ln_binom_pmf_large(k, successes, p) +
                    ln_binom_pmf_large(n - k, population - successes, p) -
                    ln_binom_pmf_large(n, population, p));
  }
  return std::exp(ln_choose(successes, k) + ln_choose(population - successes, n - k) -
                  ln_choose(population, n));
}

}  // namespace

Value fn_binom_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double k, arg_count(args, 0));
  TB_FN_TRY(const double n, arg_count(args, 1));
  TB_FN_TRY(const double p, arg_number(args, 2));
  TB_FN_TRY(const bool cumulative, arg_bool(args, 3));
  if (k < 0.0 || k > n || n > kMaxBinomialTrials || p < 0.0 || p > 1.0) return num_error();
  return finish_number(cumulative ? binom_cdf(k, n, p) : binom_pmf(k, n, p));
}

Value fn_binom_dist_range(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, arg_count(args, 0));
  TB_FN_TRY(const double p, arg_number(args, 1));
  TB_FN_TRY(const double s1, arg_count(args, 2));
  double s2 = s1;
  if (arg_supplied(args, 3)) {
    TB_FN_TRY(s2, arg_count(args, 3));
  }
  if (n < 0.0 || n > kMaxBinomialTrials || s2 > n || s1 > n || p < 0.0 || p > 1.0 || s1 < 0.0 ||
      s1 > s2) {
    return num_error();
  }
  if (s2 - s1 > kMaxBinomialTerms) {
    return finish_number(binom_cdf(s2, n, p) - binom_cdf(s1 - 1.0, n, p));
  }
  double sum = 0.0;
  for (double i = s1; i <= s2; i += 1.0) sum += binom_pmf(i, n, p);
  return finish_number(sum);
}

// The smallest count whose cumulative probability reaches alpha, by bisection on counts.
Value fn_binom_inv(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, arg_count(args, 0));
  TB_FN_TRY(const double p, arg_number(args, 1));
  TB_FN_TRY(const double alpha, arg_number(args, 2));
  // The probabilities lie strictly between 0 and 1: at either end there is no inverse.
  if (n < 0.0 || !(p > 0.0 && p < 1.0) || !(alpha > 0.0 && alpha < 1.0)) return num_error();
  if (binom_cdf(0.0, n, p) >= alpha) return finish_number(0.0);
  if (n <= 1.0) return finish_number(n);
  double lo = 0.0;
  double hi = n;
  while (hi - lo > 1.0) {
    const double mid = std::floor((lo + hi) / 2.0);
    if (binom_cdf(mid, n, p) >= alpha) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return finish_number(hi);
}

Value fn_poisson_dist(std::span<const FunctionArg> args, FunctionContext&) {
  // The count is checked before it is truncated: -0.5 is refused, not read as 0.
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double lambda, arg_number(args, 1));
  TB_FN_TRY(const bool cumulative, arg_bool(args, 2));
  if (x < 0.0 || lambda < 0.0) return num_error();
  const double k = std::trunc(x);
  if (!cumulative) {
    if (lambda == 0.0) return finish_number(k == 0.0 ? 1.0 : 0.0);
    return finish_number(poisson_term(k, lambda));
  }
  if (lambda == 0.0) return finish_number(1.0);
  if (k > kMaxPoissonTerms) return finish_number(gamma_inc_upper(k + 1.0, lambda));
  double sum = 0.0;
  for (double i = 0.0; i <= k; i += 1.0) sum += poisson_term(i, lambda);
  return finish_number(std::min(sum, 1.0));
}

// NEGBINOMDIST(f, s, p) has no flag: the probability of the single outcome.
Value fn_negbinom_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double f, arg_count(args, 0));
  TB_FN_TRY(const double s, arg_count(args, 1));
  TB_FN_TRY(const double p, arg_number(args, 2));
  bool cumulative = false;
  if (args.size() > 3) {
    TB_FN_TRY(cumulative, arg_bool(args, 3));
  }
  // A success probability of 0 or 1 leaves no distribution of failures.
  if (f < 0.0 || s < 1.0 || !(p > 0.0 && p < 1.0)) return num_error();
  if (cumulative) return finish_number(beta_inc(p, s, f + 1.0));
  if (f + s >= kLargeCount) {
    // The beta prefactor with a = s, b = f + 1 is (s + f) (1 - p) times the probability.
    return finish_number(
        std::exp(ln_beta_prefactor(p, s, f + 1.0) - std::log1p(-p) - std::log(s + f)));
  }
  return finish_number(
      std::exp(ln_choose(f + s - 1.0, s - 1.0) + s * std::log(p) + f * std::log1p(-p)));
}

// HYPGEOMDIST(k, n, K, N) has no flag: the probability of the single outcome.
Value fn_hypgeom_dist(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double k, arg_count(args, 0));
  TB_FN_TRY(const double n, arg_count(args, 1));
  TB_FN_TRY(const double successes, arg_count(args, 2));
  TB_FN_TRY(const double population, arg_count(args, 3));
  bool cumulative = false;
  if (args.size() > 4) {
    TB_FN_TRY(cumulative, arg_bool(args, 4));
  }
  // The fewest successes any sample of n can hold.
  const double lo = std::max(0.0, n - population + successes);
  if (k > std::min(n, successes) || successes > population || n > population || k < 0.0 ||
      n <= 0.0 || successes <= 0.0 || population <= 0.0 || lo > k) {
    return num_error();
  }
  if (!cumulative) return finish_number(hypgeom_pmf(k, n, successes, population));
  if (k - lo > kMaxHypergeometricTerms || lo + 1.0 == lo) return num_error();
  double sum = 0.0;
  for (double i = lo; i <= k; i += 1.0) sum += hypgeom_pmf(i, n, successes, population);
  return finish_number(std::min(sum, 1.0));
}

}  // namespace tabulon::functions::stat
