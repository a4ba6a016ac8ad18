// The lazy choosers: IF, IFS, IFERROR, IFNA, CHOOSE and SWITCH evaluate only the branch
// they pick, and the branch's result stays a reference when it is one.
#include <algorithm>
#include <utility>
#include <vector>

#include "eval_function_context.hpp"
#include "forms_internal.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

// IF over an array condition: every branch is evaluated and picked cell by cell.
EvalResult if_over_array(const Value& condition, const Value& then_v, const Value& else_v) {
  // The truth test runs per cell, so a condition cell that is an error or has no truth value puts
  // its own error in that one result cell and leaves its neighbours alone.
  return over_broadcast({&condition, &then_v, &else_v}, [&](std::size_t row, std::size_t col) {
    const auto truth = cell_at(condition, row, col).to_bool();
    if (!truth) return Value::error(truth.error());
    return cell_at(*truth ? then_v : else_v, row, col);
  });
}

// A branch that is taken: written as nothing it is 0, otherwise evaluated as it stands.
EvalResult branch(Evaluator& ev, const Expr& arg) {
  // IF(A1,,5) with a true A1 lands here and gives 0. A branch left out altogether, as in IF(A1),
  // doesn't get this far, because form_if answers TRUE or FALSE itself.
  if (arg.is<Expr::Missing>()) return Value::number(0.0);
  return eval_guarded(ev, arg);
}

// Shared body of IFERROR and IFNA. The value v is made only to look for errors; when nothing
// reacts, the untouched `first` goes back, which is what lets a reference survive.
EvalResult iferror_like(Evaluator& ev, Args args, bool na_only) {
  if (args.size() != 2) return EvalResult::error(CellError::Value);
  EvalResult first = eval_guarded(ev, args[0]);
  if (first.is_lambda()) return first;
  const Value v = to_value(ev, first);
  const auto reacts = [na_only](const Value& cell) {
    return cell.is_error() && (!na_only || cell.as_error() == CellError::NA);
  };
  // A single error value: the fallback is evaluated only now and returned whole, so here it may
  // itself be an array or a reference.
  if (reacts(v)) return eval_guarded(ev, args[1]);
  if (!v.is_array()) return first;
  const auto data = v.as_array().data();
  if (std::none_of(data.begin(), data.end(), reacts)) return first;
  // Some cells of an array react. The fallback is evaluated once and cut down to its first
  // element, so {1,#N/A,3} with a fallback of 0 becomes {1,0,3}.
  const Value fallback = first_element(eval_value(ev, args[1]));
  std::vector<Value> cells;
  cells.reserve(data.size());
  for (const Value& cell : data) cells.push_back(reacts(cell) ? fallback : cell);
  auto array = core::Array::create(v.as_array().rows(), v.as_array().cols(), std::move(cells));
  if (!array) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

// Comparing as equal is not enough: both sides must also be of the same kind, unless one of them
// is empty, in which case the comparison alone decides.
bool switch_matches(const Value& expression, const Value& candidate) {
  if (Value::compare(expression, candidate) != core::Ordering::Equal) return false;
  return expression.is_empty() || candidate.is_empty() || expression.kind() == candidate.kind();
}

}  // namespace

EvalResult form_if(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.empty() || args.size() > 3) return EvalResult::error(CellError::Value);
  const Value condition = eval_value(ev, args[0]);
  if (condition.is_array()) {
    const Value then_v = args.size() < 2 ? Value::boolean(true) : eval_value(ev, args[1]);
    const Value else_v = args.size() < 3 ? Value::boolean(false) : eval_value(ev, args[2]);
    return if_over_array(condition, then_v, else_v);
  }
  // Reached with a single condition only. If it cannot be read as a truth value, its error is the
  // result and neither branch is evaluated.
  const auto truth = condition.to_bool();
  if (!truth) return EvalResult::error(truth.error());
  if (*truth) return args.size() < 2 ? Value::boolean(true) : branch(ev, args[1]);
  return args.size() < 3 ? Value::boolean(false) : branch(ev, args[2]);
}

EvalResult form_ifs(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 2 || args.size() % 2 != 0) return EvalResult::error(CellError::Value);
  for (std::size_t i = 0; i < args.size(); i += 2) {
    // An array condition counts by its first element only; unlike IF, nothing is picked cell by
    // cell. An error met here ends the search, while conditions after the first true one are not
    // evaluated at all.
    const auto truth = first_element(eval_value(ev, args[i])).to_bool();
    if (!truth) return EvalResult::error(truth.error());
    if (*truth) return eval_guarded(ev, args[i + 1]);
  }
  return EvalResult::error(CellError::NA);
}

EvalResult form_iferror(Evaluator& ev, const Expr::Call& call) { return iferror_like(ev, call.args, false); }
EvalResult form_ifna(Evaluator& ev, const Expr::Call& call) { return iferror_like(ev, call.args, true); }

EvalResult form_choose(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 2) return EvalResult::error(CellError::Value);
  Value index = eval_value(ev, args[0]);
  if (index.is_array()) {
    // Picked cell by cell by the library's CHOOSE, over every choice evaluated.
    static const functions::FunctionSpec& spec = library_row("CHOOSE");
    std::vector<functions::FunctionArg> slots;
    slots.reserve(args.size());
    slots.push_back({std::move(index), false});
    for (std::size_t i = 1; i < args.size(); ++i) slots.push_back({eval_value(ev, args[i]), false});
    EvalFunctionContext fctx(ev, std::nullopt);
    return spec.call(slots, fctx);
  }
  const auto number = index.to_number(ev.uses_1904());
  if (!number) return EvalResult::error(number.error());
  const std::int64_t i = truncate_index(*number);
  // args[0] is the index itself, so choice i sits at args[i] and the size is one past the last
  // choice: CHOOSE(2.9,a,b) has size 3, truncates to 2 and picks b, while 3 gives #VALUE!. Testing
  // i <= 0 first keeps a negative index out of the unsigned cast.
  if (i <= 0 || static_cast<std::uint64_t>(i) >= args.size()) return EvalResult::error(CellError::Value);
  return eval_guarded(ev, args[static_cast<std::size_t>(i)]);
}

EvalResult form_switch(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 3) return EvalResult::error(CellError::Value);
  const Value expression = first_element(eval_value(ev, args[0]));
  if (expression.is_error()) return expression;
  std::size_t i = 1;
  for (; i + 1 < args.size(); i += 2) {
    const Value candidate = first_element(eval_value(ev, args[i]));
    // A candidate that is an error is passed over and the search goes on, whereas an error in the
    // expression was already returned above.
    if (candidate.is_error()) continue;
    if (switch_matches(expression, candidate)) return eval_guarded(ev, args[i + 1]);
  }
  // The loop stops with i on an unpaired last argument, if there is one. SWITCH(x,1,"a","z") has 4
  // arguments, so i ends at 3 and "z" is the default; with 5 arguments i ends at 5 and the result
  // is #N/A.
  if (i < args.size()) return eval_guarded(ev, args[i]);
  return EvalResult::error(CellError::NA);
}

}  // namespace tabulon::calc::detail
