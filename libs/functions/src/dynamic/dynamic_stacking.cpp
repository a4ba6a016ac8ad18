// VSTACK and HSTACK (joining arrays), TOROW and TOCOL (flattening), WRAPROWS and WRAPCOLS
// (folding a vector). Stacking sizes the result from the argument shapes first, so an
// oversized stack fails before any cell is copied, and fills one buffer.
#include <algorithm>
#include <cmath>

#include "dynamic_common.hpp"

namespace tabulon::functions::dynamic {
namespace {

struct StackShape {
  std::size_t rows = 1;
  std::size_t cols = 1;
};

StackShape shape_of(const Value& value) {
  if (!value.is_array()) return {};
  return {value.as_array().rows(), value.as_array().cols()};
}

// The cells of row `row` of a stacked argument (a scalar is its own single row).
std::span<const Value> row_of(const Value& value, std::size_t row) {
  if (!value.is_array()) return {&value, 1};
  const core::Array& array = value.as_array();
  return array.data().subspan(row * array.cols(), array.cols());
}

// The arguments' shapes, failing on the first error argument or when the running total of
// their cells passes the result limit.
ArgResult<std::vector<StackShape>> stacked_shapes(std::span<const FunctionArg> args) {
  std::vector<StackShape> shapes;
  shapes.reserve(args.size());
  std::size_t total = 0;
  for (const FunctionArg& arg : args) {
    if (arg.value.is_error()) return std::unexpected(arg.value.as_error());
    const StackShape shape = shape_of(arg.value);
    total += shape.rows * shape.cols;  // each argument is below 2^63 cells, so no overflow
    if (total > kMaxResultCells) return std::unexpected(CellError::Num);
    shapes.push_back(shape);
  }
  return shapes;
}

FnResult vstack(std::span<const FunctionArg> args) {
  TB_TRY(const std::vector<StackShape> shapes, stacked_shapes(args));
  std::size_t height = 0;
  std::size_t width = 0;
  for (const StackShape& shape : shapes) {
    height += shape.rows;
    width = std::max(width, shape.cols);
  }
  TB_TRY(const std::size_t count, checked_cells(height, width));
  const Value pad = Value::error(CellError::NA);
  std::vector<Value> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < args.size(); ++i) {
    for (std::size_t row = 0; row < shapes[i].rows; ++row) {
      const auto line = row_of(args[i].value, row);
      cells.insert(cells.end(), line.begin(), line.end());
      cells.insert(cells.end(), width - line.size(), pad);
    }
  }
  return array_result(height, width, std::move(cells));
}

FnResult hstack(std::span<const FunctionArg> args) {
  TB_TRY(const std::vector<StackShape> shapes, stacked_shapes(args));
  std::size_t height = 0;
  std::size_t width = 0;
  for (const StackShape& shape : shapes) {
    height = std::max(height, shape.rows);
    width += shape.cols;
  }
  TB_TRY(const std::size_t count, checked_cells(height, width));
  const Value pad = Value::error(CellError::NA);
  std::vector<Value> cells;
  cells.reserve(count);
  for (std::size_t row = 0; row < height; ++row) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (row < shapes[i].rows) {
        const auto line = row_of(args[i].value, row);
        cells.insert(cells.end(), line.begin(), line.end());
      } else {
        cells.insert(cells.end(), shapes[i].cols, pad);
      }
    }
  }
  return array_result(height, width, std::move(cells));
}

// What TOROW and TOCOL leave out: bit 1 empty cells, bit 2 error cells.
constexpr int kSkipEmpty = 1;
constexpr int kSkipErrors = 2;

FnResult flatten_cells(std::span<const FunctionArg> args, bool as_row) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  int ignore = 0;
  if (arg_supplied(args, 1)) {
    TB_TRY(const double x, arg_number(args, 1));
    const double mode = std::trunc(x);
    if (!(mode >= 0 && mode <= 3)) return std::unexpected(CellError::Value);
    ignore = static_cast<int>(mode);
  }
  TB_TRY(const bool by_column, arg_bool_or(args, 2, false));
  const Block array(args[0].value);
  std::vector<Value> kept;
  kept.reserve(array.size());
  const auto keep = [&](const Value& cell) {
    if ((ignore & kSkipEmpty) != 0 && cell.is_empty()) return;
    if ((ignore & kSkipErrors) != 0 && cell.is_error()) return;
    kept.push_back(cell);
  };
  if (by_column) {
    for (std::size_t col = 0; col < array.cols(); ++col) {
      for (std::size_t row = 0; row < array.rows(); ++row) keep(array.at(row, col));
    }
  } else {
    for (const Value& cell : array.cells()) keep(cell);
  }
  if (kept.empty()) return std::unexpected(CellError::Calc);
  const std::size_t count = kept.size();
  return as_row ? array_result(1, count, std::move(kept)) : array_result(count, 1, std::move(kept));
}

FnResult wrap_vector(std::span<const FunctionArg> args, bool rows) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  const Block vector(args[0].value);
  if (vector.rows() != 1 && vector.cols() != 1) return std::unexpected(CellError::Value);
  TB_TRY(const double wrap, arg_number(args, 1));
  if (!std::isfinite(wrap) || std::trunc(wrap) < 1) return std::unexpected(CellError::Num);
  const Value pad = pad_arg(args, 2);

  const std::size_t n = vector.size();
  const std::size_t length =
      wrap >= static_cast<double>(n) ? n : static_cast<std::size_t>(std::trunc(wrap));
  const std::size_t pieces = (n + length - 1) / length;
  TB_TRY(const std::size_t count, checked_cells(pieces, length));
  const auto cell_at = [&](std::size_t idx) -> const Value& {
    return idx < n ? vector.cells()[idx] : pad;
  };
  std::vector<Value> cells;
  cells.reserve(count);
  if (rows) {
    for (std::size_t idx = 0; idx < count; ++idx) cells.push_back(cell_at(idx));
    return array_result(pieces, length, std::move(cells));
  }
  for (std::size_t row = 0; row < length; ++row) {
    for (std::size_t piece = 0; piece < pieces; ++piece) cells.push_back(cell_at(piece * length + row));
  }
  return array_result(length, pieces, std::move(cells));
}

}  // namespace

Value fn_vstack(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(vstack(args));
}

Value fn_hstack(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(hstack(args));
}

Value fn_torow(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(flatten_cells(args, true));
}

Value fn_tocol(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(flatten_cells(args, false));
}

Value fn_wraprows(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(wrap_vector(args, true));
}

Value fn_wrapcols(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(wrap_vector(args, false));
}

}  // namespace tabulon::functions::dynamic
