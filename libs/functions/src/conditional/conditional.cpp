// Conditional aggregates: SUMIF, COUNTIF, AVERAGEIF and the multi-criteria SUMIFS,
// COUNTIFS, AVERAGEIFS, MAXIFS and MINIFS. Their rows close the math and statistical
// catalogue; the table registers right after the math family.
//
// Ranges are taken whole and never reshaped: a value range smaller than the criteria range
// simply has no cell at the outer positions. Criteria are lifted by the registry, so an
// array of criteria gives an array of results.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/criteria.hpp"
#include "tabulon/functions/function_context.hpp"

namespace tabulon::functions {
namespace {

// Collects a selected cell: a number is kept, an error ends the collection with it, other
// kinds are passed over. False when it was an error.
bool collect_cell(const Value& v, std::vector<double>& numbers, std::optional<CellError>& error) {
  if (v.is_number()) numbers.push_back(v.as_number());
  if (v.is_error()) error = v.as_error();
  return !error;
}

// Walks the positions row by row where `selected(row, col)` holds and collects the numbers
// of `values` there; the first error met is the result.
template <class Selected>
ArgResult<std::vector<double>> collect_selected(const ArrayView& values, std::size_t rows,
                                                std::size_t cols, Selected selected) {
  std::vector<double> numbers;
  std::optional<CellError> error;
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < cols; ++col) {
      if (!selected(row, col) || row >= values.rows() || col >= values.cols()) continue;
      if (!collect_cell(values.at(row, col), numbers, error)) return std::unexpected(*error);
    }
  }
  return numbers;
}

// SUMIF and AVERAGEIF: one range, one criterion, an optional value range.
ArgResult<std::vector<double>> collect_if_numbers(std::span<const FunctionArg> args, FunctionContext& ctx) {
  if (args.size() < 2) return std::unexpected(CellError::Value);
  const ArrayView range(args[0].value);
  TB_TRY(const Criterion criterion, try_parse_criterion(args[1].value));
  // A gap between commas leaves the value range out; an empty cell does not.
  const bool has_values = args.size() > 2 && (!args[2].value.is_empty() || args[2].from_ref);
  const ArrayView values(has_values ? args[2].value : args[0].value);
  if (const CriteriaIndex* index = ctx.criteria_index(args[0].value)) {
    const std::size_t cols = range.cols();
    if (const auto few = index->few_matching(criterion)) {
      // The same row-major walk over the few positions alone.
      std::vector<double> numbers;
      std::optional<CellError> error;
      for (const std::uint32_t i : *few) {
        if (i / cols >= values.rows() || i % cols >= values.cols()) continue;
        if (!collect_cell(values.at(i / cols, i % cols), numbers, error)) return std::unexpected(*error);
      }
      return numbers;
    }
    std::vector<std::uint8_t> mask(index->size(), 1);
    index->narrow(criterion, mask);
    return collect_selected(values, range.rows(), cols,
                            [&](std::size_t row, std::size_t col) { return mask[row * cols + col] != 0; });
  }
  return collect_selected(values, range.rows(), range.cols(), [&](std::size_t row, std::size_t col) {
    return criterion.matches(range.at(row, col));
  });
}

// The positions of a rows x cols shape where every criteria pair holds: a sorted list once an
// index shows few cells meet a criterion, else a mask (none yet: every position).
struct Selection {
  std::optional<std::vector<std::uint32_t>> positions;
  std::vector<std::uint8_t> mask;

  [[nodiscard]] std::size_t count(std::size_t size) const {
    if (positions) return positions->size();
    return mask.empty() ? size : static_cast<std::size_t>(std::count(mask.begin(), mask.end(), 1));
  }
  // Calls fn(i) for each selected position, ascending, until fn returns false.
  template <class Fn>
  void for_each(std::size_t size, Fn fn) const {
    if (positions) {
      for (const std::uint32_t i : *positions) {
        if (!fn(i)) return;
      }
      return;
    }
    for (std::size_t i = 0; i < size; ++i) {
      if ((mask.empty() || mask[i] != 0) && !fn(i)) return;
    }
  }
};

// Every criteria pair from argument `first` on; each criteria range must have exactly the
// rows x cols shape.
ArgResult<Selection> ifs_select(std::span<const FunctionArg> args, std::size_t first, std::size_t rows,
                                std::size_t cols, FunctionContext& ctx) {
  const std::size_t k = args.size() - first;
  if (k == 0 || k % 2 == 1) return std::unexpected(CellError::Value);
  Selection selection;
  for (std::size_t pair = first; pair < args.size(); pair += 2) {
    const ArrayView range(args[pair].value);
    if (range.rows() != rows || range.cols() != cols) return std::unexpected(CellError::Value);
    // A single pair refuses an over-long criterion text; with more pairs it is cut.
    const Value& given = args[pair + 1].value;
    TB_TRY(const Criterion criterion,
           k == 2 ? try_parse_criterion(given) : ArgResult<Criterion>(parse_criterion(given)));
    const std::span<const Value> cells = range.cells();
    if (selection.positions) {
      // Few positions left: testing them beats building or reading this range's index.
      std::erase_if(*selection.positions, [&](std::uint32_t i) { return !criterion.matches(cells[i]); });
      continue;
    }
    const CriteriaIndex* index = ctx.criteria_index(args[pair].value);
    if (index != nullptr && selection.mask.empty()) {
      if (auto few = index->few_matching(criterion)) {
        selection.positions = std::move(few);
        continue;
      }
    }
    if (selection.mask.empty()) selection.mask.assign(rows * cols, 1);
    if (index != nullptr) {
      index->narrow(criterion, selection.mask);
      continue;
    }
    for (std::size_t i = 0; i < selection.mask.size(); ++i) {
      if (selection.mask[i] != 0) selection.mask[i] = criterion.matches(cells[i]) ? 1 : 0;
    }
  }
  return selection;
}

ArgResult<std::vector<double>> collect_ifs_numbers(std::span<const FunctionArg> args, FunctionContext& ctx) {
  if (args.empty()) return std::unexpected(CellError::Value);
  const ArrayView values(args[0].value);
  TB_TRY(const Selection selected, ifs_select(args, 1, values.rows(), values.cols(), ctx));
  // The selection has the value range's own shape: one flat pass in row order.
  const std::span<const Value> cells = values.cells();
  std::vector<double> numbers;
  std::optional<CellError> error;
  selected.for_each(cells.size(), [&](std::size_t i) { return collect_cell(cells[i], numbers, error); });
  if (error) return std::unexpected(*error);
  return numbers;
}

double sum_of(const std::vector<double>& xs) {
  double total = -0.0;
  for (const double x : xs) total += x;
  return total;
}

Value sum_result(const ArgResult<std::vector<double>>& numbers) {
  if (!numbers) return Value::error(numbers.error());
  return finish_number(ArgResult<double>(sum_of(*numbers)));
}

Value average_result(const ArgResult<std::vector<double>>& numbers) {
  if (!numbers) return Value::error(numbers.error());
  if (numbers->empty()) return Value::error(CellError::Div0);
  return finish_number(ArgResult<double>(sum_of(*numbers) / static_cast<double>(numbers->size())));
}

Value fn_sumif(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return sum_result(collect_if_numbers(args, ctx));
}

Value fn_averageif(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return average_result(collect_if_numbers(args, ctx));
}

Value fn_countif(std::span<const FunctionArg> args, FunctionContext& ctx) {
  if (args.size() < 2) return Value::error(CellError::Value);
  const ArrayView range(args[0].value);
  TB_FN_TRY(const Criterion criterion, try_parse_criterion(args[1].value));
  if (const CriteriaIndex* index = ctx.criteria_index(args[0].value)) {
    return Value::number(static_cast<double>(index->count(criterion)));
  }
  const auto cells = range.cells();
  const auto count = std::count_if(cells.begin(), cells.end(),
                                   [&](const Value& v) { return criterion.matches(v); });
  return Value::number(static_cast<double>(count));
}

Value fn_sumifs(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return sum_result(collect_ifs_numbers(args, ctx));
}

Value fn_averageifs(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return average_result(collect_ifs_numbers(args, ctx));
}

Value fn_maxifs(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_FN_TRY(const auto numbers, collect_ifs_numbers(args, ctx));
  if (numbers.empty()) return Value::number(0);
  return finish_number(ArgResult<double>(*std::max_element(numbers.begin(), numbers.end())));
}

Value fn_minifs(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_FN_TRY(const auto numbers, collect_ifs_numbers(args, ctx));
  if (numbers.empty()) return Value::number(0);
  return finish_number(ArgResult<double>(*std::min_element(numbers.begin(), numbers.end())));
}

Value fn_countifs(std::span<const FunctionArg> args, FunctionContext& ctx) {
  if (args.empty()) return Value::error(CellError::Value);
  const ArrayView first(args[0].value);
  TB_FN_TRY(const Selection selected, ifs_select(args, 0, first.rows(), first.cols(), ctx));
  return Value::number(static_cast<double>(selected.count(first.rows() * first.cols())));
}

// Kinds of 256 parameters: criteria ranges whole, criteria lifted. `offset` is 1 when a
// value range comes first.
constexpr std::array<ParamKind, kMaxCallArgs + 1> pair_kinds(std::size_t offset) {
  std::array<ParamKind, kMaxCallArgs + 1> kinds{};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const bool criterion = i >= offset && (i - offset) % 2 == 1;
    kinds[i] = criterion ? ParamKind::Scalar : ParamKind::Array;
  }
  return kinds;
}

constexpr auto kValueRangeThenPairs = pair_kinds(1);
constexpr auto kPairs = pair_kinds(0);
constexpr ParamKind kRangeCriterionRange[] = {ParamKind::Array, ParamKind::Scalar, ParamKind::Array};

using C = FunctionCategory;

// name, param_kinds, signature, description, min_args, max_args, func, category
constexpr FunctionSpec kConditionalFunctions[] = {
    {"SUMIF", kRangeCriterionRange, "SUMIF(range, criteria, [sum_range])", "Adds the cells that meet a condition.", 2, 3, fn_sumif, C::MathTrig, false, {.widened_arg = 2}, {.array_args = ArrayArgs::AllButSecond}},
    {"SUMIFS", kValueRangeThenPairs, "SUMIFS(sum_range, criteria_range1, criteria1, ...)", "Adds the cells that meet every condition.", 3, kUnbounded, fn_sumifs, C::MathTrig, false, {}, {.array_args = ArrayArgs::FirstAndOdd}},
    {"COUNTIF", kArrayThenScalarKinds, "COUNTIF(range, criteria)", "Counts the cells that meet a condition.", 2, 2, fn_countif, C::Statistical, false, {.by_form = true}, {.array_args = ArrayArgs::First}},
    {"COUNTIFS", kPairs, "COUNTIFS(criteria_range1, criteria1, ...)", "Counts the cells that meet every condition.", 2, kUnbounded, fn_countifs, C::Statistical, false, {.by_form = true}, {.array_args = ArrayArgs::Even}},
    {"AVERAGEIF", kRangeCriterionRange, "AVERAGEIF(range, criteria, [average_range])", "Average of the cells that meet a condition.", 2, 3, fn_averageif, C::Statistical, false, {.widened_arg = 2}, {.array_args = ArrayArgs::AllButSecond}},
    {"AVERAGEIFS", kValueRangeThenPairs, "AVERAGEIFS(average_range, criteria_range1, criteria1, ...)", "Average of the cells that meet every condition.", 3, kUnbounded, fn_averageifs, C::Statistical, false, {}, {.array_args = ArrayArgs::FirstAndOdd}},
    {"MAXIFS", kValueRangeThenPairs, "MAXIFS(max_range, criteria_range1, criteria1, ...)", "Largest value among cells that meet every condition.", 3, kUnbounded, fn_maxifs, C::Statistical, false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::FirstAndOdd}},
    {"MINIFS", kValueRangeThenPairs, "MINIFS(min_range, criteria_range1, criteria1, ...)", "Smallest value among cells that meet every condition.", 3, kUnbounded, fn_minifs, C::Statistical, false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::FirstAndOdd}},
};

}  // namespace

std::span<const FunctionSpec> conditional_functions() { return kConditionalFunctions; }

}  // namespace tabulon::functions
