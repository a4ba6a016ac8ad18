// TAKE, DROP, CHOOSEROWS, CHOOSECOLS and EXPAND: cutting, picking and growing an array.
// Each checks the size of its result before building a cell of it.
#include <algorithm>
#include <cmath>

#include "dynamic_common.hpp"

namespace tabulon::functions::dynamic {
namespace {

// A run of rows or columns, end excluded.
struct Extent {
  std::size_t from = 0;
  std::size_t to = 0;
};

// The part of `extent` rows (or columns) that TAKE (keep) or DROP leaves for the count n:
// a positive n counts from the start, a negative one from the end. Leaving nothing is an
// empty array, #CALC! (saved workbooks hold it as a #VALUE! whose value metadata names it).
ArgResult<Extent> cut(double n, std::size_t extent, bool keep) {
  const auto m = std::min(static_cast<std::size_t>(std::fabs(n)), extent);
  if (keep) {
    if (n == 0) return std::unexpected(CellError::Calc);
    return n > 0 ? Extent{0, m} : Extent{extent - m, extent};
  }
  const Extent left = n >= 0 ? Extent{m, extent} : Extent{0, extent - m};
  if (left.from == left.to) return std::unexpected(CellError::Calc);
  return left;
}

FnResult take_drop(std::span<const FunctionArg> args, bool keep) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  const Block array(args[0].value);
  Extent rows{0, array.rows()};
  Extent cols{0, array.cols()};
  if (arg_supplied(args, 1)) {
    TB_TRY(const double n, arg_whole(args, 1));
    TB_TRY(rows, cut(n, array.rows(), keep));
  }
  if (args.size() == 3 && arg_supplied(args, 2)) {
    TB_TRY(const double n, arg_whole(args, 2));
    TB_TRY(cols, cut(n, array.cols(), keep));
  }
  const std::size_t height = rows.to - rows.from;
  const std::size_t width = cols.to - cols.from;
  TB_TRY(const std::size_t count, checked_cells(height, width));
  std::vector<Value> cells;
  cells.reserve(count);
  for (std::size_t row = rows.from; row < rows.to; ++row) {
    const auto cut_row = array.row(row).subspan(cols.from, width);
    cells.insert(cells.end(), cut_row.begin(), cut_row.end());
  }
  return array_result(height, width, std::move(cells));
}

// The positions CHOOSEROWS (or CHOOSECOLS) picks among `extent`, each line `width` cells
// long; the size is checked after every pick so that a runaway list stops early.
ArgResult<std::vector<std::size_t>> picked_positions(std::span<const FunctionArg> args,
                                                     std::size_t extent, std::size_t width) {
  std::vector<std::size_t> picked;
  const auto signed_extent = static_cast<std::int64_t>(extent);
  for (std::size_t i = 1; i < args.size(); ++i) {
    TB_TRY(const std::vector<std::int64_t> list, arg_index_list(args[i].value));
    for (const std::int64_t k : list) {
      if (k >= 1 && k <= signed_extent) {
        picked.push_back(static_cast<std::size_t>(k - 1));
      } else if (k <= -1 && k >= -signed_extent) {
        picked.push_back(static_cast<std::size_t>(signed_extent + k));
      } else {
        return std::unexpected(CellError::Value);
      }
      if (!checked_cells(picked.size(), width)) return std::unexpected(CellError::Num);
    }
  }
  return picked;
}

FnResult choose_rows_cols(std::span<const FunctionArg> args, bool rows) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  const Block array(args[0].value);
  const std::size_t extent = rows ? array.rows() : array.cols();
  const std::size_t width = rows ? array.cols() : array.rows();
  TB_TRY(const std::vector<std::size_t> picked, picked_positions(args, extent, width));
  if (picked.empty()) return std::unexpected(CellError::Calc);
  std::vector<Value> cells;
  cells.reserve(picked.size() * width);
  if (rows) {
    for (const std::size_t row : picked) {
      const auto line = array.row(row);
      cells.insert(cells.end(), line.begin(), line.end());
    }
    return array_result(picked.size(), width, std::move(cells));
  }
  for (std::size_t row = 0; row < array.rows(); ++row) {
    for (const std::size_t col : picked) cells.push_back(array.at(row, col));
  }
  return array_result(array.rows(), picked.size(), std::move(cells));
}

FnResult expand(std::span<const FunctionArg> args) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  const Block array(args[0].value);
  double rows = static_cast<double>(array.rows());
  double cols = static_cast<double>(array.cols());
  if (arg_supplied(args, 1)) {
    TB_TRY(rows, arg_whole(args, 1));
  }
  if (args.size() >= 3 && arg_supplied(args, 2)) {
    TB_TRY(cols, arg_whole(args, 2));
  }
  if (cols < static_cast<double>(array.cols())) return std::unexpected(CellError::Value);
  if (rows < static_cast<double>(array.rows())) return std::unexpected(CellError::Value);
  if (rows > static_cast<double>(kMaxSheetRows) || cols > static_cast<double>(kMaxSheetCols)) {
    return std::unexpected(CellError::Num);
  }
  const auto height = static_cast<std::size_t>(rows);
  const auto width = static_cast<std::size_t>(cols);
  TB_TRY(const std::size_t count, checked_cells(height, width));
  const Value pad = pad_arg(args, 3);
  std::vector<Value> cells;
  cells.reserve(count);
  for (std::size_t row = 0; row < height; ++row) {
    if (row < array.rows()) {
      const auto line = array.row(row);
      cells.insert(cells.end(), line.begin(), line.end());
      cells.insert(cells.end(), width - line.size(), pad);
    } else {
      cells.insert(cells.end(), width, pad);
    }
  }
  return array_result(height, width, std::move(cells));
}

}  // namespace

Value fn_take(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(take_drop(args, true));
}

Value fn_drop(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(take_drop(args, false));
}

Value fn_chooserows(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(choose_rows_cols(args, true));
}

Value fn_choosecols(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(choose_rows_cols(args, false));
}

Value fn_expand(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(expand(args));
}

}  // namespace tabulon::functions::dynamic
