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

/// ln B(a, b) = ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b), unchecked.
[[nodiscard]] double ln_beta(double a, double b) noexcept;

/// P(a, x), the regularised lower incomplete gamma; a finite and > 0, x >= 0, else NaN.
[[nodiscard]] double gamma_inc_lower(double a, double x) noexcept;

/// Q(a, x) = 1 - P(a, x), computed directly so that small upper tails keep their digits.
[[nodiscard]] double gamma_inc_upper(double a, double x) noexcept;

/// I_x(a, b), the regularised incomplete beta (x first); a, b > 0 and 0 <= x <= 1, else NaN.
[[nodiscard]] double beta_inc(double x, double a, double b) noexcept;

/// The error function; odd, erf(0) = 0.
[[nodiscard]] double erf(double x) noexcept;

/// The complementary error function 1 - erf(x), accurate in the upper tail.
[[nodiscard]] double erfc(double x) noexcept;

/// Phi(z), the standard normal cumulative distribution: 0.5 * erfc(-z / sqrt 2).
[[nodiscard]] double norm_s_cdf(double z) noexcept;

/// Phi^-1(p), the standard normal quantile; NaN for p outside (0, 1).
[[nodiscard]] double norm_s_inv(double p) noexcept;

}  // namespace tabulon::functions
