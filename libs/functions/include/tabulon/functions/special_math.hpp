// Special functions shared by the function families: pure functions of doubles that give
// NaN outside their domain (callers turn a non-finite result into #NUM! via finish_number).
//
//   ln_gamma(5.0);     // ln 24, from the exact product 2 * 3 * 4
//   ln_gamma(0.5);     // ln sqrt(pi)
//   ln_gamma(-3.0);    // NaN: a pole
#pragma once

namespace tabulon::functions {

/// ln |Gamma(x)|: exact products for the integers 1 to 14, reflection below 0.5, the
/// Lanczos approximation elsewhere. NaN for NaN, the infinities and the poles 0, -1, -2, ...
[[nodiscard]] double ln_gamma(double x) noexcept;

}  // namespace tabulon::functions
