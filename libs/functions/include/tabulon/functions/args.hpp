// Reading worksheet-function arguments and finishing results, the same way in every family.
//
//   TB_FN_TRY(double x, arg_number(args, 0));
//   TB_FN_TRY(std::int64_t digits, arg_int_or(args, 1, 0));
//   return finish_number(round_decimal(x, static_cast<std::int32_t>(digits)));
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tabulon/core/result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {

/// A value read from an argument, or the formula error met on the way.
template <class T>
using ArgResult = std::expected<T, CellError>;
/// What most implementations compute before finish_number: a value or an error.
using FnResult = ArgResult<Value>;

/// Largest magnitude arg_int accepts (2^53).
inline constexpr double kMaxArgInt = 9007199254740992.0;

// Single arguments. Missing means i >= args.size(); an argument left empty between commas
// is present and is the empty value. An array reads as its first cell; from_ref plays no part.

/// Empty 0, number, text trimmed and read as a number (1900 dates) or #VALUE!, logical 1/0.
[[nodiscard]] ArgResult<double> arg_number(std::span<const FunctionArg> args, std::size_t i);
/// arg_number, or `fallback` when the argument is missing (not when it is empty).
[[nodiscard]] ArgResult<double> arg_number_or(std::span<const FunctionArg> args, std::size_t i,
                                              double fallback);
/// arg_number truncated toward zero; #NUM! when not finite or beyond 2^53 in magnitude.
[[nodiscard]] ArgResult<std::int64_t> arg_int(std::span<const FunctionArg> args, std::size_t i);
/// arg_int, or `fallback` when the argument is missing.
[[nodiscard]] ArgResult<std::int64_t> arg_int_or(std::span<const FunctionArg> args, std::size_t i,
                                                 std::int64_t fallback);
/// Empty FALSE, number non-zero, text exactly "TRUE"/"FALSE" in any case (no trimming).
[[nodiscard]] ArgResult<bool> arg_bool(std::span<const FunctionArg> args, std::size_t i);
/// arg_bool, or `fallback` when the argument is missing.
[[nodiscard]] ArgResult<bool> arg_bool_or(std::span<const FunctionArg> args, std::size_t i,
                                          bool fallback);
/// Empty "", number in General form, the text, logical "TRUE"/"FALSE".
[[nodiscard]] ArgResult<std::string> arg_text(std::span<const FunctionArg> args, std::size_t i);

/// True when argument i counts as supplied: the call has it and it is not empty, or it was
/// read from a cell (a reference to an empty cell is supplied, a gap between commas is not).
[[nodiscard]] bool arg_supplied(std::span<const FunctionArg> args, std::size_t i) noexcept;

// Collectors: numbers in argument order, array cells row by row; the first error met ends
// the walk and is the result.

/// The numbers behind SUM, AVERAGE, MIN and kin: texts and logicals typed into the formula
/// count (a text must read as a number), those from cells are skipped; in arrays only numbers.
[[nodiscard]] ArgResult<std::vector<double>> collect_numbers(std::span<const FunctionArg> args);
/// The A-variants: texts from cells count 0, logicals 1/0; in arrays texts 0 and logicals 1/0.
[[nodiscard]] ArgResult<std::vector<double>> collect_numbers_a(std::span<const FunctionArg> args);
/// One data-set value: a scalar read as a number, an array's number cells (others skipped).
[[nodiscard]] ArgResult<std::vector<double>> collect_numbers_in_value(const Value& value);
/// Every cell must be a number: an error cell gives its error, any other non-number #VALUE!.
[[nodiscard]] ArgResult<std::vector<double>> collect_numbers_until_error(
    std::span<const Value> cells);
/// Every slot's value in order, arrays contributing their cells row by row. Never fails.
[[nodiscard]] std::vector<Value> flatten_arg_values(std::span<const FunctionArg> args);

/// A value seen as a rectangle: an Array read in place, any other value as an owned 1 x 1.
/// Reading outside the shape gives the empty value. Valid while the viewed value lives.
class ArrayView {
 public:
  explicit ArrayView(const Value& value);

  [[nodiscard]] std::size_t rows() const noexcept { return rows_; }
  [[nodiscard]] std::size_t cols() const noexcept { return cols_; }
  /// All cells row by row. A scalar's one cell lives in the view, so the span must not
  /// outlive it: a temporary view has no cells to give.
  [[nodiscard]] std::span<const Value> cells() const& noexcept {
    return is_scalar_ ? std::span<const Value>(&single_, 1) : cells_;
  }
  std::span<const Value> cells() const&& = delete;
  /// The cell at (row, col); the empty value outside the shape.
  [[nodiscard]] const Value& at(std::size_t row, std::size_t col) const noexcept;

 private:
  Value single_;                  // the scalar, when the viewed value is not an array
  std::span<const Value> cells_;  // the array's cells, when it is one
  bool is_scalar_ = true;
  std::size_t rows_ = 1;
  std::size_t cols_ = 1;
};

/// The view of a value (an Array unchanged, a scalar as 1 x 1).
[[nodiscard]] inline ArrayView as_array_view(const Value& value) { return ArrayView(value); }

/// The numbers of one row: every cell must be a number (errors as collect_numbers_until_error).
[[nodiscard]] ArgResult<std::vector<double>> collect_row_numbers(const ArrayView& view,
                                                                 std::size_t row);
/// The numbers of one column, with the same rule.
[[nodiscard]] ArgResult<std::vector<double>> collect_column_numbers(const ArrayView& view,
                                                                    std::size_t col);

// Results.

/// A new rows x cols Array of the cells: #NUM! above 10,000,000 cells or on overflow,
/// #CALC! for a zero side or a cell count that does not match.
[[nodiscard]] FnResult array_result(std::size_t rows, std::size_t cols, std::vector<Value> cells);
/// The value an implementation returns: an error as its error value, a non-finite number
/// #NUM!, -0 as 0, a text over 32,767 characters #VALUE!; anything else unchanged.
[[nodiscard]] Value finish_number(FnResult result);
/// finish_number for a plain number or error.
[[nodiscard]] Value finish_number(ArgResult<double> result);

/// The longest text a result may hold, in characters.
inline constexpr std::size_t kMaxTextChars = 32'767;

}  // namespace tabulon::functions

/// Inside an implementation returning Value: reads an ArgResult, or returns its error value.
/// (In a helper returning an ArgResult or FnResult, TB_TRY does the same.)
#define TB_FN_TRY_IMPL(tmp, lhs, expr)                                          \
  auto&& tmp = (expr);                                                          \
  if (!tmp) return ::tabulon::core::Value::error(tmp.error());                  \
  lhs = *std::move(tmp)
#define TB_FN_TRY(lhs, expr) TB_FN_TRY_IMPL(TB_CAT(tb_fn_try_, __COUNTER__), lhs, expr)
