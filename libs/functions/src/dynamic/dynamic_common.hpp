// What the dynamic-array functions share: the implementations the family table registers,
// arguments seen as blocks of cells, row lists squared into results, and the readers of
// counts and index lists.
//
//   const Block array(args[0].value);                  // in place, or a 1 x 1 of a scalar
//   RowList out;  out.add_row(array.row(2));
//   return finish_number(rows_to_array(std::move(out), Value::error(CellError::NA)));
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::dynamic {

// Shaping and stacking (dynamic_shaping.cpp, dynamic_stacking.cpp).
TB_FUNCTION_IMPL(fn_take);
TB_FUNCTION_IMPL(fn_drop);
TB_FUNCTION_IMPL(fn_chooserows);
TB_FUNCTION_IMPL(fn_choosecols);
TB_FUNCTION_IMPL(fn_expand);
TB_FUNCTION_IMPL(fn_vstack);
TB_FUNCTION_IMPL(fn_hstack);
TB_FUNCTION_IMPL(fn_torow);
TB_FUNCTION_IMPL(fn_tocol);
TB_FUNCTION_IMPL(fn_wraprows);
TB_FUNCTION_IMPL(fn_wrapcols);
// Sorting, filtering and distinct values (dynamic_sorting.cpp, dynamic_filtering.cpp).
TB_FUNCTION_IMPL(fn_sort);
TB_FUNCTION_IMPL(fn_sortby);
TB_FUNCTION_IMPL(fn_filter);
TB_FUNCTION_IMPL(fn_unique);
// Generated arrays (sequence.cpp).
TB_FUNCTION_IMPL(fn_sequence);
TB_FUNCTION_IMPL(fn_randarray);
// Summaries (groupby.cpp, pivotby.cpp).
TB_FUNCTION_IMPL(fn_groupby);
TB_FUNCTION_IMPL(fn_pivotby);
/// Largest magnitude a count or index argument may have.
inline constexpr double kMaxWholeArg = 1e15;
/// The sheet's size, the bound of EXPAND and SEQUENCE.
inline constexpr std::uint64_t kMaxSheetRows = 1'048'576;
inline constexpr std::uint64_t kMaxSheetCols = 16'384;

/// A value seen as a rectangle of cells: an Array read in place, a scalar as an owned 1 x 1,
/// or, when asked, a transposed copy. The viewed value must outlive the block.
class Block {
 public:
  explicit Block(const Value& value, bool transposed = false);
  Block(Block&& other) noexcept
      : owned_(std::move(other.owned_)), array_(owned_ ? &*owned_ : other.array_) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  Block& operator=(Block&&) = delete;

  [[nodiscard]] std::size_t rows() const noexcept { return array_->rows(); }
  [[nodiscard]] std::size_t cols() const noexcept { return array_->cols(); }
  [[nodiscard]] std::size_t size() const noexcept { return array_->data().size(); }
  [[nodiscard]] const Value& at(std::size_t row, std::size_t col) const noexcept {
    return array_->at(row, col);
  }
  /// The cells of one row.
  [[nodiscard]] std::span<const Value> row(std::size_t row) const noexcept {
    return array_->data().subspan(row * cols(), cols());
  }
  [[nodiscard]] std::span<const Value> cells() const noexcept { return array_->data(); }
  [[nodiscard]] const core::Array& array() const noexcept { return *array_; }

 private:
  std::optional<core::Array> owned_;
  const core::Array* array_;
};

/// Rows collected for a result, cells kept in one buffer; rows may differ in length until
/// rows_to_array squares them (without copying when they do not).
class RowList {
 public:
  void reserve(std::size_t rows, std::size_t cells);
  /// Appends a row of clones of the cells.
  void add_row(std::span<const Value> cells);
  /// Appends cells to the row being built; end_row closes it.
  void push(Value cell) { cells_.push_back(std::move(cell)); }
  void end_row();

  [[nodiscard]] std::size_t row_count() const noexcept { return ends_.size(); }
  [[nodiscard]] std::size_t cell_count() const noexcept { return cells_.size(); }

 private:
  friend FnResult rows_to_array(RowList rows, const Value& pad);
  std::vector<Value> cells_;
  std::vector<std::size_t> ends_;  // one past each row's last cell
  std::size_t width_ = 0;
  bool ragged_ = false;
};

/// The rows as one array, shorter rows padded with clones of `pad`: #CALC! without rows or
/// cells, #NUM! above 10,000,000 cells (checked before the padded copy is made).
[[nodiscard]] FnResult rows_to_array(RowList rows, const Value& pad);

/// #NUM! when rows x cols overflows or exceeds the result cell limit.
[[nodiscard]] ArgResult<std::size_t> checked_cells(std::size_t rows, std::size_t cols);

/// A count argument: arg_number, #NUM! when not finite or above 1e15 in magnitude, then
/// truncated toward zero.
[[nodiscard]] ArgResult<double> arg_whole(std::span<const FunctionArg> args, std::size_t i);

/// Every cell of a value, row by row, as a whole number: texts read in the 1900 system, the
/// first error returned, #VALUE! for a non-finite number or one above 1e15 in magnitude.
[[nodiscard]] ArgResult<std::vector<std::int64_t>> arg_index_list(const Value& value);

/// The pad of EXPAND and WRAPROWS: argument i reduced to one value when supplied, else #N/A.
[[nodiscard]] Value pad_arg(std::span<const FunctionArg> args, std::size_t i);

}  // namespace tabulon::functions::dynamic
