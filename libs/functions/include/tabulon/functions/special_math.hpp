// Special functions shared by the function families: pure functions of doubles that give
// NaN outside their domain (callers turn a non-finite result into #NUM! via finish_number).
//
//   ln_gamma(5.0);                 // ln 24, from the exact product 2 * 3 * 4
//   beta_inc(0.5, 2.0, 2.0);       // 0.5, the regularised incomplete beta I_x(a, b)
//   norm_s_inv(0.975);             // 1.959963984540054
#pragma once

namespace tabulon::functions {

/// ln |Gamma(x)|: exact products for the integers 1 to 14, reflection below 0.5, the
/// Lanczos approximation elsewhere. NaN for NaN, the infinities and the poles 0, -1, -2, ...
[[nodiscard]] double ln_gamma(double x) noexcept;

/// Gamma(x): exact products for the integers up to 171, reflection below 0.5 (keeping the
/// sign), +infinity above 171.7, exp(ln_gamma) elsewhere. NaN at the poles and for non-finite x.
[[nodiscard]] double gamma_fn(double x) noexcept;

/// ln B(a, b) = ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b), in Stirling form once a or b
/// reaches 10 (so the three terms do not cancel); NaN where a term is.
[[nodiscard]] double ln_beta(double a, double b) noexcept;

/// P(a, x), the regularised lower incomplete gamma; a finite and > 0, x >= 0, else NaN.
[[nodiscard]] double gamma_inc_lower(double a, double x) noexcept;

/// Q(a, x) = 1 - P(a, x), computed directly so that small upper tails keep their digits.
[[nodiscard]] double gamma_inc_upper(double a, double x) noexcept;

/// I_x(a, b), the regularised incomplete beta (x first); a, b > 0 and 0 <= x <= 1, else NaN.
[[nodiscard]] double beta_inc(double x, double a, double b) noexcept;

/// beta_inc with 1 - x given as well, for an x so close to 1 that 1 - x would lose its digits
/// if computed (the Student's t and F tails pass both as ratios); the two sum to 1 up to rounding.
[[nodiscard]] double beta_inc_pair(double x, double one_minus_x, double a, double b) noexcept;

/// ln(x^a e^-x / Gamma(a)), a > 0, x > 0: the prefactor of the incomplete gamma and of Poisson
/// probabilities, free of cancellation for large a.
[[nodiscard]] double ln_gamma_prefactor(double a, double x) noexcept;

/// ln(x^a (1 - x)^b / B(a, b)), a, b > 0, 0 < x < 1: the prefactor of the incomplete beta and of
/// binomial-type probabilities, free of cancellation for large a or b.
[[nodiscard]] double ln_beta_prefactor(double x, double a, double b) noexcept;

/// The error function; odd, erf(0) = 0.
[[nodiscard]] double erf(double x) noexcept;

/// The complementary error function 1 - erf(x), accurate in the upper tail.
[[nodiscard]] double erfc(double x) noexcept;

/// Phi(z), the standard normal cumulative distribution: 0.5 * erfc(-z / sqrt 2).
[[nodiscard]] double norm_s_cdf(double z) noexcept;

/// Phi^-1(p), the standard normal quantile; NaN for p outside (0, 1).
[[nodiscard]] double norm_s_inv(double p) noexcept;

}  // namespace tabulon::functions
