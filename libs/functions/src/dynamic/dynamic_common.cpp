// Blocks, row lists and the argument readers shared by the dynamic-array functions.
#include "dynamic_common.hpp"

#include <algorithm>
#include <cmath>

namespace tabulon::functions::dynamic {

Block::Block(const Value& value, bool transposed) {
  if (!value.is_array()) {
    owned_.emplace(core::Array::from_value(value));
    array_ = &*owned_;
    return;
  }
  if (transposed) {
    owned_.emplace(value.as_array().transpose());
    array_ = &*owned_;
    return;
  }
  array_ = &value.as_array();
}

void RowList::reserve(std::size_t rows, std::size_t cells) {
  ends_.reserve(rows);
  cells_.reserve(cells);
}

void RowList::add_row(std::span<const Value> cells) {
  cells_.insert(cells_.end(), cells.begin(), cells.end());
  end_row();
}

void RowList::end_row() {
  const std::size_t start = ends_.empty() ? 0 : ends_.back();
  const std::size_t length = cells_.size() - start;
  if (!ends_.empty() && length != width_) ragged_ = true;
  width_ = std::max(width_, length);
  ends_.push_back(cells_.size());
}

FnResult rows_to_array(RowList rows, const Value& pad) {
  if (rows.ends_.empty() || rows.width_ == 0) return std::unexpected(CellError::Calc);
  const std::size_t height = rows.ends_.size();
  TB_TRY(const std::size_t count, checked_cells(height, rows.width_));
  if (!rows.ragged_) return array_result(height, rows.width_, std::move(rows.cells_));

  std::vector<Value> cells;
  cells.reserve(count);
  std::size_t start = 0;
  for (const std::size_t end : rows.ends_) {
    for (std::size_t i = start; i < end; ++i) cells.push_back(std::move(rows.cells_[i]));
    cells.insert(cells.end(), rows.width_ - (end - start), pad);
    start = end;
  }
  return array_result(height, rows.width_, std::move(cells));
}

ArgResult<std::size_t> checked_cells(std::size_t rows, std::size_t cols) {
  std::size_t count = 0;
  if (__builtin_mul_overflow(rows, cols, &count) || count > kMaxResultCells) {
    return std::unexpected(CellError::Num);
  }
  return count;
}

ArgResult<double> arg_whole(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const double x, arg_number(args, i));
  if (!std::isfinite(x) || std::fabs(x) > kMaxWholeArg) return std::unexpected(CellError::Num);
  return std::trunc(x);
}

ArgResult<std::vector<std::int64_t>> arg_index_list(const Value& value) {
  const Block block(value);
  std::vector<std::int64_t> out;
  out.reserve(block.size());
  for (const Value& cell : block.cells()) {
    TB_TRY(const double x, cell.to_number_eval());
    if (!std::isfinite(x) || std::fabs(x) > kMaxWholeArg) return std::unexpected(CellError::Value);
    out.push_back(static_cast<std::int64_t>(std::trunc(x)));
  }
  return out;
}

Value pad_arg(std::span<const FunctionArg> args, std::size_t i) {
  if (!arg_supplied(args, i)) return Value::error(CellError::NA);
  return args[i].value.to_scalar();
}

}  // namespace tabulon::functions::dynamic
