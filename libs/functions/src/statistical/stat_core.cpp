// Moments and order statistics over number lists.
//
// The order statistics pick their elements with nth_element instead of sorting the whole
// list: the element at a position of the ascending order is the same either way, and a
// neighbour needed for interpolation is the extreme of the part beside it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "stat_core.hpp"

namespace tabulon::functions::stat {
namespace {

// Half the largest double: below it the sum of two numbers cannot overflow.
constexpr double kHalfMax = 8.988465674311579e307;

// The element at `pos` of the ascending order.
double select_at(std::vector<double>& xs, std::size_t pos) {
  const auto at = xs.begin() + static_cast<std::ptrdiff_t>(pos);
  std::nth_element(xs.begin(), at, xs.end(), number_less);
  return *at;
}

// The value at fractional position h (0 <= h <= n - 1) of the ascending order, linear
// between neighbours.
double interpolate_at(std::vector<double>& xs, double h) {
  const double whole = std::floor(h);
  const double frac = h - whole;
  const auto pos = static_cast<std::size_t>(whole);
  const double lower = select_at(xs, pos);
  if (!(frac > 0) || pos + 1 >= xs.size()) return lower;
  const auto after = xs.begin() + static_cast<std::ptrdiff_t>(pos + 1);
  const double upper = *std::min_element(after, xs.end(), number_less);
  return lower + frac * (upper - lower);
}

}  // namespace

double sum_of(std::span<const double> xs) noexcept {
  double total = -0.0;
  for (double x : xs) total += x;
  return total;
}

double squared_deviations(std::span<const double> xs, double mean) noexcept {
  double total = -0.0;
  for (double x : xs) total += (x - mean) * (x - mean);
  return total;
}

ArgResult<double> mean_of(std::span<const double> xs) {
  if (xs.empty()) return std::unexpected(CellError::Div0);
  return sum_of(xs) / static_cast<double>(xs.size());
}

ArgResult<double> variance_of(std::span<const double> xs, bool sample) {
  const std::size_t n = xs.size();
  if (n == 0 || (sample && n < 2)) return std::unexpected(CellError::Div0);
  const double mean = sum_of(xs) / static_cast<double>(n);
  return squared_deviations(xs, mean) / static_cast<double>(sample ? n - 1 : n);
}

double product_of(std::span<const double> xs) noexcept {
  double product = 1.0;
  for (double x : xs) product *= x;
  return product;
}

double min_of(std::span<const double> xs) noexcept {
  if (xs.empty()) return 0.0;
  double lowest = std::numeric_limits<double>::infinity();
  for (double x : xs) {
    if (x < lowest) lowest = x;
  }
  return lowest;
}

double max_of(std::span<const double> xs) noexcept {
  if (xs.empty()) return 0.0;
  double highest = -std::numeric_limits<double>::infinity();
  for (double x : xs) {
    if (x > highest) highest = x;
  }
  return highest;
}

ArgResult<double> median_of(std::vector<double> xs) {
  const std::size_t n = xs.size();
  if (n == 0) return std::unexpected(CellError::Num);
  if (n == 1) return xs.front();
  const std::size_t mid = n / 2;
  const double upper = select_at(xs, mid);
  if (n % 2 == 1) return upper;
  const auto mid_it = xs.begin() + static_cast<std::ptrdiff_t>(mid);
  const double lower = *std::max_element(xs.begin(), mid_it, number_less);
  if (std::fabs(lower) <= kHalfMax && std::fabs(upper) <= kHalfMax) {
    return (lower + upper) * 0.5;
  }
  return lower * 0.5 + upper * 0.5;
}

ArgResult<double> kth_value(std::vector<double> xs, double k, bool largest) {
  const double rank = std::ceil(k);
  const auto n = static_cast<double>(xs.size());
  if (!(rank >= 1 && rank <= n)) return std::unexpected(CellError::Num);  // also NaN
  const auto pos = static_cast<std::size_t>(rank);
  return select_at(xs, largest ? xs.size() - pos : pos - 1);
}

ArgResult<double> percentile_inc(std::vector<double> xs, double p) {
  if (xs.empty() || !(p >= 0 && p <= 1)) return std::unexpected(CellError::Num);
  return interpolate_at(xs, p * static_cast<double>(xs.size() - 1));
}

ArgResult<double> percentile_exc(std::vector<double> xs, double p) {
  if (!(p > 0 && p < 1) || xs.empty()) return std::unexpected(CellError::Num);
  const auto n = static_cast<double>(xs.size());
  const double h = p * (n + 1);
  if (h < 1 || h > n) return std::unexpected(CellError::Num);
  return interpolate_at(xs, h - 1);
}

ArgResult<double> quartile_inc(std::vector<double> xs, double quart) {
  const double q = std::trunc(quart);
  if (!(q >= 0 && q <= 4)) return std::unexpected(CellError::Num);
  return percentile_inc(std::move(xs), q * 0.25);
}

ArgResult<double> quartile_exc(std::vector<double> xs, double quart) {
  const double q = std::trunc(quart);
  if (!(q >= 1 && q <= 3)) return std::unexpected(CellError::Num);
  return percentile_exc(std::move(xs), q * 0.25);
}

}  // namespace tabulon::functions::stat
