// The calling convention: argument-count check, then element-wise lifting of Scalar-kind
// parameters over array arguments.
//
// Lifting example, ROUND({1.25, 2.5, 3.75}, {0; 1; 2}): the 1x3 and 3x1 arrays broadcast to
// 3x3; a side of length 1 repeats, a longer side shorter than the shape reads #N/A.
#include <algorithm>
#include <vector>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {
namespace {

// One lifted slot: its index and its array.
struct LiftedArg {
  std::size_t slot;
  const core::Array* array;
};

// An element that is itself an array stands for its first cell.
Value first_cell_of(const Value& v) {
  if (!v.is_array()) return v;
  const auto cells = v.as_array().data();
  return cells.empty() ? Value() : cells.front();
}

Value element_at(const core::Array& array, std::size_t row, std::size_t col) {
  const std::size_t r = array.rows() == 1 ? 0 : row;
  const std::size_t c = array.cols() == 1 ? 0 : col;
  if (r >= array.rows() || c >= array.cols()) return Value::error(CellError::NA);
  return first_cell_of(array.at(r, c));
}

// Whether a logical stands among the arguments before any error does (an error met first is
// the function's to report, in its own order); `allowed` is a logical parameter's position.
// Kept out of line so that the per-element call of a lifted function stays small.
[[gnu::noinline]] bool logical_before_error(std::span<const FunctionArg> args, std::int8_t allowed) noexcept {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Value& v = args[i].value;
    if (v.is_bool() && static_cast<std::int8_t>(i) != allowed) return true;
    if (v.is_error()) return false;
  }
  return false;
}

}  // namespace

bool FunctionSpec::accepts_arg_count(std::size_t nargs) const noexcept {
  return nargs <= kMaxCallArgs && nargs >= min_args && nargs <= max_args;
}

Value FunctionSpec::call(std::span<const FunctionArg> args, FunctionContext& ctx) const {
  if (!accepts_arg_count(args.size())) return Value::error(CellError::Value);
  if (func == nullptr) return Value::error(CellError::Name);
  // Read once: the slots written between calls cannot be taken to leave the row alone.
  const bool refuses_logicals = eval.refuses_logicals;
  const std::int8_t logical_arg = eval.logical_arg;
  const auto invoke = [&, refuses_logicals, logical_arg](std::span<const FunctionArg> slots) {
    if (refuses_logicals && logical_before_error(slots, logical_arg)) return Value::error(CellError::Value);
    return func(slots, ctx);
  };
  if (args.empty() || param_kinds.empty()) return invoke(args);

  std::vector<LiftedArg> lifted;
  std::size_t rows = 0;
  std::size_t cols = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (kind_of(i) != ParamKind::Scalar || !args[i].value.is_array()) continue;
    const core::Array& array = args[i].value.as_array();
    lifted.push_back({i, &array});
    rows = std::max(rows, array.rows());
    cols = std::max(cols, array.cols());
  }
  if (lifted.empty()) return invoke(args);

  std::size_t cells = 0;
  if (__builtin_mul_overflow(rows, cols, &cells) || cells > kMaxResultCells) {
    return Value::error(CellError::Num);
  }

  // One copy of the slots, reused for every element; only the lifted values change.
  std::vector<FunctionArg> slots(args.begin(), args.end());
  std::vector<Value> results;
  results.reserve(cells);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < cols; ++col) {
      for (const LiftedArg& arg : lifted) slots[arg.slot].value = element_at(*arg.array, row, col);
      results.push_back(first_cell_of(invoke(slots)));
    }
  }
  if (cells == 1) return std::move(results.front());
  auto array = core::Array::create(rows, cols, std::move(results));
  return array ? Value::from_array(std::move(*array)) : Value::error(CellError::Calc);
}

}  // namespace tabulon::functions
