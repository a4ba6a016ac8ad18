// Applying a lambda value: arguments evaluated in the caller's scope, the body in the scope
// where the lambda was written plus its parameters.
#include <utility>
#include <vector>

#include "eval_internal.hpp"

namespace tabulon::calc {

using core::CellError;

namespace {

// A call may leave out trailing parameters written in brackets, and the only parameter of a
// one-parameter lambda; every other parameter needs its argument (an empty one counts).
bool argument_count_fits(const Lambda& fn, std::size_t given) {
  if (given > fn.params.size()) return false;
  if (given == 0 && fn.params.size() == 1) return true;
  for (std::size_t i = given; i < fn.params.size(); ++i) {
    if (i >= fn.optional.size() || !fn.optional[i]) return false;
  }
  return true;
}

}  // namespace

EvalResult apply_lambda(Evaluator& ev, const Lambda& fn, std::span<const formula::Expr> args) {
  if (!argument_count_fits(fn, args.size())) return EvalResult::error(CellError::Value);
  std::vector<Binding> params;
  params.reserve(fn.params.size());
  for (std::size_t i = 0; i < fn.params.size(); ++i) {
    const bool absent = i >= args.size() || args[i].is<formula::Expr::Missing>();
    params.push_back({fn.params[i], absent ? EvalResult() : eval_guarded(ev, args[i])});
  }
  return call_lambda(ev, fn, std::move(params));
}

EvalResult call_lambda(Evaluator& ev, const Lambda& fn, std::vector<Binding> params) {
  std::vector<Binding> scope = fn.captured;
  scope.insert(scope.end(), std::make_move_iterator(params.begin()), std::make_move_iterator(params.end()));
  std::swap(ev.bindings, scope);
  EvalResult result;
  {
    detail::RefOffsetScope made_at(ev, fn.ref_dr, fn.ref_dc);
    result = eval_guarded(ev, fn.body);
  }
  std::swap(ev.bindings, scope);
  return result;
}

}  // namespace tabulon::calc
