// SEQUENCE and RANDARRAY: arrays generated from a size. A cell whose number overflows is
// #NUM! on its own; the rest of the array stands.
#include <algorithm>
#include <cmath>

#include "dynamic_common.hpp"

namespace tabulon::functions::dynamic {
namespace {

struct Shape {
  std::size_t rows = 1;
  std::size_t cols = 1;
};

// Rows and columns, each truncated toward zero: the signs are checked before the zeros,
// then the sheet bounds, then the cell limit. A zero side (SEQUENCE(0.3) too) is an empty
// array, #CALC!.
ArgResult<Shape> sequence_shape(std::span<const FunctionArg> args) {
  double rows = 1;
  double cols = 1;
  if (arg_supplied(args, 0)) {
    TB_TRY(const double x, arg_number(args, 0));
    rows = std::trunc(x);
  }
  if (args.size() >= 2 && arg_supplied(args, 1)) {
    TB_TRY(const double x, arg_number(args, 1));
    cols = std::trunc(x);
  }
  if (!std::isfinite(rows) || rows < 0) return std::unexpected(CellError::Value);
  if (!std::isfinite(cols) || cols < 0) return std::unexpected(CellError::Value);
  if (rows == 0 || cols == 0) return std::unexpected(CellError::Calc);
  if (rows > static_cast<double>(kMaxSheetRows) || cols > static_cast<double>(kMaxSheetCols)) {
    return std::unexpected(CellError::Num);
  }
  const Shape shape{static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)};
  if (!checked_cells(shape.rows, shape.cols)) return std::unexpected(CellError::Num);
  return shape;
}

Value number_cell(double x) {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  return Value::number(x == 0.0 ? 0.0 : x);
}

// An optional number argument at position i, when the call has it and it is supplied.
ArgResult<double> number_or(std::span<const FunctionArg> args, std::size_t i, double fallback) {
  if (!arg_supplied(args, i)) return fallback;
  return arg_number(args, i);
}

FnResult sequence(std::span<const FunctionArg> args) {
  TB_TRY(const Shape shape, sequence_shape(args));
  TB_TRY(const double start, number_or(args, 2, 1.0));
  TB_TRY(const double step, number_or(args, 3, 1.0));
  const std::size_t count = shape.rows * shape.cols;
  std::vector<Value> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    cells.push_back(number_cell(static_cast<double>(i) * step + start));
  }
  return array_result(shape.rows, shape.cols, std::move(cells));
}

FnResult randarray(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_TRY(const Shape shape, sequence_shape(args));
  TB_TRY(const double min, number_or(args, 2, 0.0));
  TB_TRY(const double max, number_or(args, 3, 1.0));
  bool whole = false;
  if (arg_supplied(args, 4)) {
    TB_TRY(whole, arg_bool_or(args, 4, false));
  }
  if (min > max) return std::unexpected(CellError::Value);
  const double lo = std::ceil(min);
  const double hi = std::floor(max);
  if (whole && lo > hi) return std::unexpected(CellError::Value);

  const std::size_t count = shape.rows * shape.cols;
  std::vector<Value> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double r = ctx.random();
    const double x = whole ? std::min(std::floor(r * (hi - lo + 1)) + lo, hi) : r * (max - min) + min;
    cells.push_back(number_cell(x));
  }
  return array_result(shape.rows, shape.cols, std::move(cells));
}

}  // namespace

Value fn_sequence(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(sequence(args));
}

Value fn_randarray(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(randarray(args, ctx));
}

}  // namespace tabulon::functions::dynamic
