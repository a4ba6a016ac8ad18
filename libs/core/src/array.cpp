/*
 * Builds rectangular blocks of values kept row by row in one flat vector, and reads them back with
 * one-row or one-column blocks stretched to fit. The factories refuse empty input or replace it
 * with a single error cell, so the blocks they make hold at least one cell.
 */
#include <utility>

#include "tabulon/core/value.hpp"

namespace tabulon::core {

std::optional<Array> Array::create(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  std::size_t count = 0;
  // The product is checked for overflow before the comparison, since a wrapped product could
  // happen to match cells.size().
  if (rows == 0 || cols == 0 || __builtin_mul_overflow(rows, cols, &count) || count != cells.size()) {
    return std::nullopt;
  }
  return Array(rows, cols, std::move(cells));
}

Array Array::row_from_vec(std::vector<Value> cells) {
  if (cells.empty()) return from_value(Value::error(CellError::Calc));
  const std::size_t count = cells.size();
  return Array(1, count, std::move(cells));
}

Array Array::column_from_vec(std::vector<Value> cells) {
  if (cells.empty()) return from_value(Value::error(CellError::Calc));
  const std::size_t count = cells.size();
  return Array(count, 1, std::move(cells));
}

Array Array::from_value(Value value) {
  std::vector<Value> cells;
  cells.push_back(std::move(value));
  return Array(1, 1, std::move(cells));
}

Value Array::get_broadcast(std::size_t row, std::size_t col) const {
  // A single row or column answers for every index along its axis: a 1x3 block asked for (5, 2)
  // gives its cell (0, 2), while (5, 3) gives NA.
  const std::size_t r = rows_ == 1 ? 0 : row;
  const std::size_t c = cols_ == 1 ? 0 : col;
  if (r >= rows_ || c >= cols_) return Value::error(CellError::NA);
  const std::size_t index = r * cols_ + c;
  if (index >= data_.size()) return Value::error(CellError::NA);
  return data_[index];
}

Array Array::transpose() const {
  std::vector<Value> cells;
  cells.reserve(rows_ * cols_);
  for (std::size_t c = 0; c < cols_; ++c) {
    for (std::size_t r = 0; r < rows_; ++r) {
      const std::size_t index = r * cols_ + c;
      cells.push_back(index < data_.size() ? data_[index] : Value());
    }
  }
  return Array(cols_, rows_, std::move(cells));
}

bool operator==(const Array& a, const Array& b) noexcept {
  return a.rows_ == b.rows_ && a.cols_ == b.cols_ && a.data_ == b.data_;
}

}  // namespace tabulon::core
