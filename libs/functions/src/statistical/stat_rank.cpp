// RANK, PERCENTRANK, the modes and FREQUENCY: counting where values stand in a data set.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "stat_core.hpp"
#include "stat_impls.hpp"
#include "tabulon/core/numeric.hpp"

namespace tabulon::functions::stat {
namespace {

// RANK.EQ gives the best rank of the ties, RANK.AVG the mean of the ranks they occupy.
// Order 0 ranks the largest first, any other order the smallest.
Value rank_of(std::span<const FunctionArg> args, bool average) {
  TB_FN_TRY(const double number, arg_number(args, 0));
  if (args.size() < 2) return Value::error(CellError::Value);
  TB_FN_TRY(const std::vector<double> xs, collect_numbers_in_value(args[1].value));
  TB_FN_TRY(const double order, arg_number_or(args, 2, 0));
  double ties = 0;
  double better = 0;
  for (double x : xs) {
    if (x == number) ++ties;
    if (order == 0 ? x > number : x < number) ++better;
  }
  if (ties == 0) return Value::error(CellError::NA);
  return finish_number(average ? better + 1 + (ties - 1) * 0.5 : better + 1);
}

// The standing of v in the sorted list: how many numbers lie strictly below it, scaled.
double rank_fraction(std::span<const double> sorted, bool exclusive, double v) {
  const auto below = std::lower_bound(sorted.begin(), sorted.end(), v, number_less);
  const auto less = static_cast<double>(below - sorted.begin());
  const auto n = static_cast<double>(sorted.size());
  if (exclusive) return (less + 1) / (n + 1);
  return sorted.size() <= 1 ? 1.0 : less / (n - 1);
}

// The standing of x, interpolated between its neighbours when no number equals it, kept to
// `digits` decimals by truncation (the 1e-9 keeps 0.3, stored just below, from losing a digit).
Value percent_rank(std::span<const FunctionArg> args, bool exclusive) {
  TB_FN_TRY(std::vector<double> xs, collect_numbers_in_value(args[0].value));
  TB_FN_TRY(const double x, arg_number(args, 1));
  TB_FN_TRY(const double significance, arg_number_or(args, 2, 3));
  const double digits_wanted = std::trunc(significance);
  if (!(digits_wanted >= 1) || xs.empty()) return Value::error(CellError::Num);
  std::sort(xs.begin(), xs.end(), number_less);
  if (!(x >= xs.front() && x <= xs.back())) return Value::error(CellError::NA);

  const auto above = std::upper_bound(xs.begin(), xs.end(), x, number_less);
  double r = 0;
  if (above != xs.begin() && *(above - 1) == x) {
    r = rank_fraction(xs, exclusive, x);
  } else {
    // Both neighbours exist: x lies strictly inside the data's range. A repeated lower
    // neighbour stands where its last copy stands.
    const double lo = *(above - 1);
    const double hi = *above;
    const auto lo_copies = static_cast<double>(std::count(xs.begin(), above, lo));
    const double n = static_cast<double>(xs.size());
    const double r_lo = rank_fraction(xs, exclusive, lo) + (lo_copies - 1) / (exclusive ? n + 1 : n - 1);
    const double r_hi = rank_fraction(xs, exclusive, hi);
    r = r_lo + (r_hi - r_lo) * (x - lo) / (hi - lo);
  }
  const double scale = std::pow(10.0, core::saturating_cast<std::int32_t>(digits_wanted));
  return finish_number(std::floor(r * scale + 1e-9) / scale);
}

// The numbers of the mode functions: an empty argument and a text typed into the formula
// fail the call, other texts and logicals never count, an array gives its number cells.
ArgResult<std::vector<double>> collect_mode_numbers(std::span<const FunctionArg> args) {
  std::vector<double> xs;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    if (v.is_empty() || (v.is_text() && !arg.from_ref)) return std::unexpected(CellError::Value);
    if (v.is_error()) return std::unexpected(v.as_error());
    if (v.is_number()) xs.push_back(v.as_number());
    if (!v.is_array()) continue;
    for (const Value& cell : v.as_array().data()) {
      if (cell.is_error()) return std::unexpected(cell.as_error());
      if (cell.is_number()) xs.push_back(cell.as_number());
    }
  }
  return xs;
}

// Bins in ascending order, equal bins in their given order, NaN bins last.
std::vector<std::size_t> sorted_bin_order(std::span<const double> bins) {
  std::vector<std::size_t> order(bins.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return number_less(bins[a], bins[b]);
  });
  return order;
}

}  // namespace

Value fn_rank_eq(std::span<const FunctionArg> args, FunctionContext&) {
  return rank_of(args, false);
}
Value fn_rank_avg(std::span<const FunctionArg> args, FunctionContext&) {
  return rank_of(args, true);
}
Value fn_percentrank_inc(std::span<const FunctionArg> args, FunctionContext&) {
  return percent_rank(args, false);
}
Value fn_percentrank_exc(std::span<const FunctionArg> args, FunctionContext&) {
  return percent_rank(args, true);
}

Value fn_mode_sngl(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<double> xs, collect_mode_numbers(args));
  const std::vector<double> modes = modes_of(xs);
  if (modes.empty()) return Value::error(CellError::NA);
  return finish_number(modes.front());
}

Value fn_mode_mult(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<double> xs, collect_mode_numbers(args));
  const std::vector<double> modes = modes_of(xs);
  if (modes.empty()) return Value::error(CellError::NA);
  std::vector<Value> cells;
  cells.reserve(modes.size());
  for (double mode : modes) cells.push_back(finish_number(mode));
  return finish_number(array_result(modes.size(), 1, std::move(cells)));
}

// Each number goes to the smallest bin at or above it (the first given of equal bins);
// numbers above every bin go to the extra last row.
Value fn_frequency(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<double> data, collect_numbers_in_value(args[0].value));
  TB_FN_TRY(const std::vector<double> bins, collect_numbers_in_value(args[1].value));
  if (bins.empty()) {
    return finish_number(array_result(1, 1, {Value::number(static_cast<double>(data.size()))}));
  }
  const std::vector<std::size_t> order = sorted_bin_order(bins);
  std::vector<double> counts(bins.size() + 1, 0.0);
  for (double x : data) {
    const auto bin_below = [&](std::size_t bin, double v) { return number_less(bins[bin], v); };
    const auto slot = std::lower_bound(order.begin(), order.end(), x, bin_below);
    // A NaN is at or below no bin; a NaN bin holds nothing.
    if (slot == order.end() || std::isnan(x) || std::isnan(bins[*slot])) {
      ++counts.back();
    } else {
      ++counts[*slot];
    }
  }
  std::vector<Value> cells;
  cells.reserve(counts.size());
  for (double count : counts) cells.push_back(Value::number(count));
  return finish_number(array_result(counts.size(), 1, std::move(cells)));
}

}  // namespace tabulon::functions::stat
