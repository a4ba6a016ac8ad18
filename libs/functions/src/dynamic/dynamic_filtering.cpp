// FILTER (rows or columns whose include flag is TRUE) and UNIQUE (distinct rows or columns
// in first-seen order, under the key equality of the grouping core).
#include "dynamic_common.hpp"
#include "groupby_core.hpp"

namespace tabulon::functions::dynamic {
namespace {

// One include cell: empty FALSE, a number TRUE unless 0, a logical itself; a text (even
// "TRUE") is #VALUE! and an error is returned.
ArgResult<bool> include_flag(const Value& cell) {
  const Value* v = &cell;
  while (v->is_array()) v = &v->as_array().data().front();  // arrays are never empty
  switch (v->kind()) {
    case core::ValueKind::Empty: return false;
    case core::ValueKind::Number: return v->as_number() != 0;
    case core::ValueKind::Bool: return v->as_bool();
    case core::ValueKind::Error: return std::unexpected(v->as_error());
    default: return std::unexpected(CellError::Value);
  }
}

// FILTER's result when nothing is kept: a given if_empty value as it is, an empty value
// for a reference to an empty cell, else #CALC!.
FnResult nothing_kept(std::span<const FunctionArg> args) {
  if (args.size() < 3) return std::unexpected(CellError::Calc);
  if (!args[2].value.is_empty()) return args[2].value;
  if (args[2].from_ref) return Value();
  return std::unexpected(CellError::Calc);
}

FnResult filter(std::span<const FunctionArg> args) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  if (args.size() < 2) return std::unexpected(CellError::Value);
  if (args[1].value.is_error()) return std::unexpected(args[1].value.as_error());
  const Block array(args[0].value);
  const Block include(args[1].value);
  const bool by_rows = include.cols() == 1 && include.rows() == array.rows();
  if (!by_rows && !(include.rows() == 1 && include.cols() == array.cols())) {
    return std::unexpected(CellError::Value);
  }
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < include.size(); ++i) {
    TB_TRY(const bool flag, include_flag(include.cells()[i]));
    if (flag) kept.push_back(i);
  }
  if (kept.empty()) return nothing_kept(args);

  const std::size_t rows = by_rows ? kept.size() : array.rows();
  const std::size_t cols = by_rows ? array.cols() : kept.size();
  TB_TRY(const std::size_t count, checked_cells(rows, cols));
  std::vector<Value> cells;
  cells.reserve(count);
  if (by_rows) {
    for (const std::size_t row : kept) {
      const auto line = array.row(row);
      cells.insert(cells.end(), line.begin(), line.end());
    }
  } else {
    for (std::size_t row = 0; row < array.rows(); ++row) {
      for (const std::size_t col : kept) cells.push_back(array.at(row, col));
    }
  }
  return array_result(rows, cols, std::move(cells));
}

FnResult unique(std::span<const FunctionArg> args) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  TB_TRY(const bool by_col, arg_bool_or(args, 1, false));
  TB_TRY(const bool exactly_once, arg_bool_or(args, 2, false));
  const Block array(args[0].value, by_col);

  grouping::KeyGroups groups(array);
  std::vector<std::size_t> group_of(array.rows());
  for (std::size_t row = 0; row < array.rows(); ++row) group_of[row] = groups.add(row);
  std::vector<std::size_t> emitted;
  if (exactly_once) {
    std::vector<std::size_t> counts(groups.count(), 0);
    for (const std::size_t group : group_of) ++counts[group];
    for (std::size_t group = 0; group < groups.count(); ++group) {
      if (counts[group] == 1) emitted.push_back(groups.first_row(group));
    }
  } else {
    for (std::size_t group = 0; group < groups.count(); ++group) emitted.push_back(groups.first_row(group));
  }
  if (emitted.empty()) return std::unexpected(CellError::Calc);

  const std::size_t width = array.cols();
  TB_TRY(const std::size_t count, checked_cells(emitted.size(), width));
  std::vector<Value> cells;
  cells.reserve(count);
  if (!by_col) {
    for (const std::size_t row : emitted) {
      const auto line = array.row(row);
      cells.insert(cells.end(), line.begin(), line.end());
    }
    return array_result(emitted.size(), width, std::move(cells));
  }
  for (std::size_t col = 0; col < width; ++col) {
    for (const std::size_t row : emitted) cells.push_back(array.at(row, col));
  }
  return array_result(width, emitted.size(), std::move(cells));
}

}  // namespace

Value fn_filter(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(filter(args));
}

Value fn_unique(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(unique(args));
}

}  // namespace tabulon::functions::dynamic
