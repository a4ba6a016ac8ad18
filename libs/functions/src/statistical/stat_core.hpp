// The arithmetic shared by the statistical functions and by SUBTOTAL and AGGREGATE: sums and
// moments over a number list, the order statistics and the modes.
//
//   std::vector<double> xs = {3, 1, 2};
//   ArgResult<double> mid = stat::median_of(std::move(xs));   // 2
//   std::vector<double> modes = stat::modes_of(ys);           // most frequent, first seen first
#pragma once

#include <span>
#include <vector>

#include "tabulon/functions/args.hpp"

namespace tabulon::functions::stat {

/// The ascending order of the order statistics: a strict weak ordering on all doubles,
/// numeric order with every NaN above every number. A function object, so sorts inline it.
struct NumberLess {
  [[nodiscard]] bool operator()(double a, double b) const noexcept {
    return a < b || (b != b && a == a);
  }
};
inline constexpr NumberLess number_less{};

// Moments. Sums run left to right from -0.0; deviations take a second pass from the mean.

/// Sum of the numbers in order, starting from -0.0.
[[nodiscard]] double sum_of(std::span<const double> xs) noexcept;
/// Sum of squared deviations from `mean`, in order.
[[nodiscard]] double squared_deviations(std::span<const double> xs, double mean) noexcept;
/// The mean; #DIV/0! without numbers.
[[nodiscard]] ArgResult<double> mean_of(std::span<const double> xs);
/// Sample (n - 1) or population (n) variance; #DIV/0! below 2 numbers (sample) or without any.
[[nodiscard]] ArgResult<double> variance_of(std::span<const double> xs, bool sample);
/// The product of the numbers in order, from 1.
[[nodiscard]] double product_of(std::span<const double> xs) noexcept;
/// The smallest or largest number; 0 without numbers.
[[nodiscard]] double min_of(std::span<const double> xs) noexcept;
[[nodiscard]] double max_of(std::span<const double> xs) noexcept;

// Order statistics. Each takes its list and reorders it; #NUM! for an empty list or an
// argument out of range.

/// The middle number, or the midpoint of the two middle numbers.
[[nodiscard]] ArgResult<double> median_of(std::vector<double> xs);
/// The k-th largest or smallest number, k rounded up; k must lie in 1..n.
[[nodiscard]] ArgResult<double> kth_value(std::vector<double> xs, double k, bool largest);
/// The p-quantile interpolated over positions 0..n-1, p in [0, 1].
[[nodiscard]] ArgResult<double> percentile_inc(std::vector<double> xs, double p);
/// The p-quantile interpolated over positions 1..n of n + 1, p strictly inside (0, 1).
[[nodiscard]] ArgResult<double> percentile_exc(std::vector<double> xs, double p);
/// percentile_inc at quart / 4, quart truncated and in 0..4.
[[nodiscard]] ArgResult<double> quartile_inc(std::vector<double> xs, double quart);
/// percentile_exc at quart / 4, quart truncated and in 1..3.
[[nodiscard]] ArgResult<double> quartile_exc(std::vector<double> xs, double quart);

// Modes.

/// The numbers that occur most often (at least twice), in order of first appearance; equal
/// means numerically equal (-0 and 0 are one value, a NaN equals nothing). Empty when no
/// number repeats.
[[nodiscard]] std::vector<double> modes_of(std::span<const double> xs);

}  // namespace tabulon::functions::stat
