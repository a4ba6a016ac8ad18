// SORT and SORTBY: a stable sort of the rows (or columns) of an array by key cells, empty
// cells last in both directions, over the core sort keys (never the tolerant comparison).
#include <cmath>

#include "dynamic_common.hpp"
#include "dynamic_sort_keys.hpp"

namespace tabulon::functions::dynamic {
namespace {

// The rows of `array` in `order` as the result; with `transposed` the block is a transposed
// copy of the argument and the result is turned back, so sorted rows become columns.
FnResult rows_in_order(const Block& array, std::span<const std::size_t> order, bool transposed) {
  const std::size_t rows = array.rows();
  const std::size_t cols = array.cols();
  TB_TRY(const std::size_t count, checked_cells(rows, cols));
  std::vector<Value> cells;
  cells.reserve(count);
  if (!transposed) {
    for (const std::size_t row : order) {
      const auto line = array.row(row);
      cells.insert(cells.end(), line.begin(), line.end());
    }
    return array_result(rows, cols, std::move(cells));
  }
  for (std::size_t col = 0; col < cols; ++col) {
    for (const std::size_t row : order) cells.push_back(array.at(row, col));
  }
  return array_result(cols, rows, std::move(cells));
}

FnResult sort(std::span<const FunctionArg> args) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  TB_TRY(const bool by_col, arg_bool_or(args, 3, false));
  const Block array(args[0].value, by_col);
  std::vector<std::int64_t> indexes{1};
  if (arg_supplied(args, 1)) {
    TB_TRY(indexes, arg_index_list(args[1].value));
  }
  std::vector<std::int64_t> orders{1};
  if (arg_supplied(args, 2)) {
    TB_TRY(orders, arg_index_list(args[2].value));
  }
  const auto cols = static_cast<std::int64_t>(array.cols());
  for (const std::int64_t index : indexes) {
    if (index < 1 || index > cols) return std::unexpected(CellError::Value);
  }
  for (const std::int64_t order : orders) {
    if (order != 1 && order != -1) return std::unexpected(CellError::Value);
  }
  if (orders.size() != 1 && orders.size() != indexes.size()) return std::unexpected(CellError::Value);

  std::vector<int> directions;
  for (std::size_t key = 0; key < indexes.size(); ++key) {
    directions.push_back(static_cast<int>(key < orders.size() ? orders[key] : orders.front()));
  }
  // Bounded work: many repeated indexes would mean as many passes over the rows.
  if (!checked_cells(array.rows(), indexes.size())) return std::unexpected(CellError::Num);
  const std::vector<std::size_t> order =
      stable_sort_order(array.rows(), directions, [&](std::size_t row, std::size_t key) -> const Value& {
        return array.at(row, static_cast<std::size_t>(indexes[key] - 1));
      });
  return rows_in_order(array, order, by_col);
}

// SORTBY's sort keys: (by_array, sort_order) pairs, all read before any shape is checked.
struct SortBy {
  std::vector<Block> by;
  std::vector<int> directions;
};

ArgResult<SortBy> read_sort_by(std::span<const FunctionArg> args) {
  SortBy keys;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (args[i].value.is_error()) return std::unexpected(args[i].value.as_error());
    keys.by.emplace_back(args[i].value);
    int direction = 1;
    if (arg_supplied(args, i + 1)) {
      TB_TRY(const double x, arg_number(args, i + 1));
      const double order = std::trunc(x);
      if (order != 1 && order != -1) return std::unexpected(CellError::Value);
      direction = static_cast<int>(order);
    }
    keys.directions.push_back(direction);
  }
  return keys;
}

FnResult sort_by(std::span<const FunctionArg> args) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  if (args.size() < 2) return std::unexpected(CellError::Value);
  TB_TRY(const SortBy keys, read_sort_by(args));
  const Value& first = args[0].value;
  const std::size_t rows = first.is_array() ? first.as_array().rows() : 1;
  const std::size_t cols = first.is_array() ? first.as_array().cols() : 1;
  // The first by_array decides the direction: a column of `rows` cells sorts rows, a row
  // of `cols` cells sorts columns; every other by_array must have the same shape.
  const Block& lead = keys.by.front();
  const bool by_rows = lead.cols() == 1 && lead.rows() == rows;
  if (!by_rows && !(lead.rows() == 1 && lead.cols() == cols)) return std::unexpected(CellError::Value);
  for (const Block& by : keys.by) {
    const bool fits = by_rows ? (by.cols() == 1 && by.rows() == rows) : (by.rows() == 1 && by.cols() == cols);
    if (!fits) return std::unexpected(CellError::Value);
  }
  const Block array(first, !by_rows);
  const std::vector<std::size_t> order = stable_sort_order(
      array.rows(), keys.directions,
      [&](std::size_t entry, std::size_t key) -> const Value& { return keys.by[key].cells()[entry]; });
  return rows_in_order(array, order, !by_rows);
}

}  // namespace

Value fn_sort(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(sort(args));
}

Value fn_sortby(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(sort_by(args));
}

}  // namespace tabulon::functions::dynamic
