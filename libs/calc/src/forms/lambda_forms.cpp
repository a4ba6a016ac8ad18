// MAP, REDUCE, SCAN, MAKEARRAY, BYROW and BYCOL: the forms that apply a callable over the
// cells, rows or columns of an array. Every cell a lambda produces is its result's first
// element, so a lambda answering an array still fills one cell.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "forms_internal.hpp"

namespace tabulon::calc::detail {

using core::Array;
using core::CellError;
using core::Value;
using formula::Expr;

namespace {

constexpr std::uint64_t kMaxCells = 16'000'000;

Array array_arg(Evaluator& ev, const Expr& expr) {
  Value value = eval_value(ev, expr);
  if (value.is_array()) return value.as_array();
  return Array::from_value(std::move(value));
}

Value first_of(Evaluator& ev, const EvalResult& result) { return first_element(to_value(ev, result)); }

EvalResult array_or_calc(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  auto array = Array::create(rows, cols, std::move(cells));
  if (!array) return EvalResult::error(CellError::Calc);
  return Value::from_array(std::move(*array));
}

Binding bind(const std::string& name, Value value) { return {name, EvalResult::value(std::move(value))}; }

// Once the formula's budget has stopped it (a cancel, its work, its time) every call left is
// refused at once, but a walk of millions of cells would still bind and call each: the walk
// ends instead, and the formula gives the stop's error as it would anyway.
bool stopped(const Evaluator& ev) { return ev.meter->stop().has_value(); }

// REDUCE and SCAN share the walk; SCAN also keeps each step's first cell.
EvalResult fold(Evaluator& ev, const Expr::Call& call, bool keep_steps) {
  const Args args = call.args;
  if (args.size() != 3) return EvalResult::error(CellError::Value);
  Value acc = is_absent(args, 0) ? Value() : eval_value(ev, args[0]);
  const Array source = array_arg(ev, args[1]);
  const LambdaPtr fn = get_callable(ev, args[2], 2);
  if (fn == nullptr || fn->params.size() != 2) return EvalResult::error(CellError::Value);
  std::vector<Value> steps;
  if (keep_steps) steps.reserve(source.data().size());
  for (const Value& cell : source.data()) {
    if (stopped(ev)) return EvalResult::error(ev.refusal());
    std::vector<Binding> params;
    params.push_back(bind(fn->params[0], std::move(acc)));
    params.push_back(bind(fn->params[1], cell));
    acc = to_value(ev, call_lambda(ev, *fn, std::move(params)));
    if (keep_steps) steps.push_back(first_element(acc));
  }
  if (!keep_steps) return acc;
  return array_or_calc(source.rows(), source.cols(), std::move(steps));
}

// BYROW and BYCOL: each slice is a one-row or one-column array.
EvalResult by_slices(Evaluator& ev, const Expr::Call& call, bool rows) {
  const Args args = call.args;
  if (args.size() != 2) return EvalResult::error(CellError::Value);
  const Array source = array_arg(ev, args[0]);
  const LambdaPtr fn = get_callable(ev, args[1], 1);
  if (fn == nullptr || fn->params.empty()) return EvalResult::error(CellError::Value);
  const std::size_t count = rows ? source.rows() : source.cols();
  std::vector<Value> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (stopped(ev)) return EvalResult::error(ev.refusal());
    const std::size_t length = rows ? source.cols() : source.rows();
    std::vector<Value> slice;
    slice.reserve(length);
    for (std::size_t k = 0; k < length; ++k) slice.push_back(rows ? source.at(i, k) : source.at(k, i));
    Array part = rows ? Array::row_from_vec(std::move(slice)) : Array::column_from_vec(std::move(slice));
    std::vector<Binding> params;
    params.push_back(bind(fn->params[0], Value::from_array(std::move(part))));
    out.push_back(first_of(ev, call_lambda(ev, *fn, std::move(params))));
  }
  return rows ? array_or_calc(count, 1, std::move(out)) : array_or_calc(1, count, std::move(out));
}

}  // namespace

EvalResult form_map(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 2) return EvalResult::error(CellError::Value);
  std::vector<Array> arrays;
  arrays.reserve(args.size() - 1);
  for (std::size_t i = 0; i + 1 < args.size(); ++i) arrays.push_back(array_arg(ev, args[i]));
  const LambdaPtr fn = get_callable(ev, args.back(), arrays.size());
  if (fn == nullptr) return EvalResult::error(CellError::Value);
  std::size_t rows = 1;
  std::size_t cols = 1;
  for (const Array& a : arrays) {
    rows = std::max(rows, a.rows());
    cols = std::max(cols, a.cols());
  }
  if (static_cast<std::uint64_t>(rows) * cols > kMaxCells) return EvalResult::error(CellError::Num);
  const std::size_t pairs = std::min(fn->params.size(), arrays.size());
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      if (stopped(ev)) return EvalResult::error(ev.refusal());
      std::vector<Binding> params;
      params.reserve(pairs);
      for (std::size_t p = 0; p < pairs; ++p) params.push_back(bind(fn->params[p], arrays[p].get_broadcast(r, c)));
      out.push_back(first_of(ev, call_lambda(ev, *fn, std::move(params))));
    }
  }
  return array_or_calc(rows, cols, std::move(out));
}

EvalResult form_reduce(Evaluator& ev, const Expr::Call& call) { return fold(ev, call, false); }

EvalResult form_scan(Evaluator& ev, const Expr::Call& call) { return fold(ev, call, true); }

EvalResult form_makearray(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() != 3) return EvalResult::error(CellError::Value);
  const auto rows_arg = number_arg(ev, args, 0, 0.0);
  const auto cols_arg = number_arg(ev, args, 1, 0.0);
  if (!rows_arg) return EvalResult::error(rows_arg.error());
  if (!cols_arg) return EvalResult::error(cols_arg.error());
  const std::int64_t rows = truncate_index(*rows_arg);
  const std::int64_t cols = truncate_index(*cols_arg);
  if (rows < 1 || cols < 1 || static_cast<std::uint64_t>(rows) > kMaxCells ||
      static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) > kMaxCells) {
    return EvalResult::error(CellError::Value);
  }
  const LambdaPtr fn = get_callable(ev, args[2], 2);
  if (fn == nullptr || fn->params.size() != 2) return EvalResult::error(CellError::Value);
  std::vector<Value> out;
  out.reserve(static_cast<std::size_t>(rows * cols));
  for (std::int64_t r = 1; r <= rows; ++r) {
    for (std::int64_t c = 1; c <= cols; ++c) {
      if (stopped(ev)) return EvalResult::error(ev.refusal());
      std::vector<Binding> params;
      params.push_back(bind(fn->params[0], Value::number(static_cast<double>(r))));
      params.push_back(bind(fn->params[1], Value::number(static_cast<double>(c))));
      out.push_back(first_of(ev, call_lambda(ev, *fn, std::move(params))));
    }
  }
  return array_or_calc(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols), std::move(out));
}

EvalResult form_byrow(Evaluator& ev, const Expr::Call& call) { return by_slices(ev, call, true); }

EvalResult form_bycol(Evaluator& ev, const Expr::Call& call) { return by_slices(ev, call, false); }

}  // namespace tabulon::calc::detail
