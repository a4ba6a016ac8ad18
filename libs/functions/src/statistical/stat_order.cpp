// MEDIAN, LARGE, SMALL, the percentiles and quartiles, and TRIMMEAN.
//
// All but MEDIAN read one data set (its first argument's number cells, whether or not it
// came from cells) and then one number; an error in the data set wins over one in the number.
#include <algorithm>
#include <cmath>

#include "stat_core.hpp"
#include "stat_impls.hpp"

namespace tabulon::functions::stat {
namespace {

using Picker = ArgResult<double> (*)(std::vector<double>, double);

// The data set of argument 0, then the number of argument 1, then the pick.
Value pick_from_data_set(std::span<const FunctionArg> args, Picker pick) {
  // The data set reads as SUM's arguments do: a single referenced text or logical is no number.
  TB_FN_TRY(std::vector<double> xs, collect_numbers(args.first(1)));
  TB_FN_TRY(const double k, arg_number(args, 1));
  return finish_number(pick(std::move(xs), k));
}

ArgResult<double> kth_largest(std::vector<double> xs, double k) {
  return kth_value(std::move(xs), k, true);
}
ArgResult<double> kth_smallest(std::vector<double> xs, double k) {
  return kth_value(std::move(xs), k, false);
}

ArgResult<double> trimmed_mean(std::vector<double> xs, double percent) {
  if (!(percent >= 0 && percent < 1) || xs.empty()) return std::unexpected(CellError::Num);
  const auto n = static_cast<double>(xs.size());
  const auto trim = static_cast<std::size_t>(std::floor(percent * n * 0.5));
  // The kept numbers are summed in ascending order, so the whole list is sorted.
  std::sort(xs.begin(), xs.end(), number_less);
  const std::span<const double> kept(xs.data() + trim, xs.size() - 2 * trim);
  return sum_of(kept) / static_cast<double>(kept.size());
}

}  // namespace

Value fn_median(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(std::vector<double> xs, collect_numbers(args));
  return finish_number(median_of(std::move(xs)));
}

Value fn_large(std::span<const FunctionArg> args, FunctionContext&) {
  return pick_from_data_set(args, kth_largest);
}
Value fn_small(std::span<const FunctionArg> args, FunctionContext&) {
  return pick_from_data_set(args, kth_smallest);
}
Value fn_percentile_inc(std::span<const FunctionArg> args, FunctionContext&) {
  return pick_from_data_set(args, percentile_inc);
}
Value fn_percentile_exc(std::span<const FunctionArg> args, FunctionContext&) {
  return pick_from_data_set(args, percentile_exc);
}
Value fn_quartile_inc(std::span<const FunctionArg> args, FunctionContext&) {
  return pick_from_data_set(args, quartile_inc);
}
Value fn_quartile_exc(std::span<const FunctionArg> args, FunctionContext&) {
  return pick_from_data_set(args, quartile_exc);
}
Value fn_trimmean(std::span<const FunctionArg> args, FunctionContext&) {
  return pick_from_data_set(args, trimmed_mean);
}

}  // namespace tabulon::functions::stat
