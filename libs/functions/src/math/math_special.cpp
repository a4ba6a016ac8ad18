// The logarithm of the gamma function (see special_math.hpp).
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

constexpr double kLnSqrtTwoPi = 0.9189385332046727;

// Lanczos coefficients for g = 7, nine terms.
constexpr std::array<double, 9> kLanczos = {
    0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
    771.32342877765313,   -176.61502916214059,   12.507343278686905,
    -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7,
};

double lanczos(double x) noexcept {
  const double c = x - 1.0;
  double a = kLanczos[0];
  for (std::size_t k = 1; k < kLanczos.size(); ++k) a += kLanczos[k] / (c + static_cast<double>(k));
  const double t = c + 7.5;
  return (c + 0.5) * std::log(t) + kLnSqrtTwoPi - t + std::log(a);
}

}  // namespace

double ln_gamma(double x) noexcept {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (!std::isfinite(x)) return kNaN;
  const bool is_integer = std::trunc(x) == x;
  if (x <= 0.0 && is_integer) return kNaN;
  // One reflection at most: 1 - x is at least 0.5 here.
  if (x < 0.5) return std::log(std::numbers::pi / std::fabs(std::sin(std::numbers::pi * x))) - ln_gamma(1.0 - x);
  if (x < 15.0 && is_integer) {
    // (x - 1)! exactly; ln of 1 is 0 for x = 1 and x = 2.
    double product = 1.0;
    for (double c = 2.0; x > c; c += 1.0) product *= c;
    return std::log(product);
  }
  return lanczos(x);
}

}  // namespace tabulon::functions
