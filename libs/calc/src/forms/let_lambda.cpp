// LET scopes, LAMBDA values, ISOMITTED, and turning a function argument into a callable.
#include <string>
#include <utility>
#include <vector>

#include "forms_internal.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

// Searches from the newest binding back, so an inner name hides an outer one of the same spelling,
// ignoring ASCII case. The pointer aims into ev.bindings: use it before bindings are added or
// removed.
const Binding* find_binding(const Evaluator& ev, std::string_view name) {
  for (auto it = ev.bindings.rbegin(); it != ev.bindings.rend(); ++it) {
    if (core::eq_ignore_ascii_case(it->name, name)) return &*it;
  }
  return nullptr;
}

// The result is a view into the caller's text, so that text must outlive it; "[x]" gives "x".
std::string_view strip_brackets(std::string_view name) {
  while (!name.empty() && name.front() == '[') name.remove_prefix(1);
  while (!name.empty() && name.back() == ']') name.remove_suffix(1);
  return name;
}

}  // namespace

EvalResult form_let(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  // Name and value pairs plus one final body make the count odd, and 3 is the smallest that holds
  // a pair.
  if (args.size() < 3 || args.size() % 2 == 0) return EvalResult::error(CellError::Value);
  // Each way out after this point must cut the bindings back to this size, or names of this LET
  // would leak into whatever is evaluated next.
  const std::size_t saved = ev.bindings.size();
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const auto* name = args[i].get_if<Expr::Name>();
    if (name == nullptr) {
      ev.bindings.resize(saved);
      return EvalResult::error(CellError::Value);
    }
    // The value is evaluated before its name is pushed, so it sees only earlier names: in
    // LET(x,1,x,x+1,x) the second value reads the first x and the body gets 2.
    EvalResult value = eval_guarded(ev, args[i + 1]);
    ev.bindings.push_back({name->text, std::move(value)});
  }
  EvalResult result = eval_guarded(ev, args.back());
  ev.bindings.resize(saved);
  return result;
}

EvalResult form_lambda(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.empty()) return EvalResult::error(CellError::Value);
  auto fn = std::make_shared<Lambda>();
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (const auto* name = args[i].get_if<Expr::Name>()) {
      fn->params.emplace_back(strip_brackets(name->text));
      // `params` and `optional` run in parallel: each parameter adds one entry to both, at the
      // same index.
      fn->optional.push_back(name->text.starts_with('['));
      continue;
    }
    // An optional parameter [x] reads as a one-column reference to the current table.
    const auto* bracketed = args[i].get_if<formula::StructuredRef>();
    const bool optional_param = bracketed != nullptr && bracketed->table.empty() &&
                                bracketed->specifiers.empty() && bracketed->first_column &&
                                !bracketed->last_column;
    if (!optional_param) return EvalResult::error(CellError::Value);
    fn->params.emplace_back(strip_brackets(*bracketed->first_column));
    fn->optional.push_back(true);
  }
  // The bindings in force are stored with the lambda because an enclosing LET removes its own from
  // the evaluator when it ends, while the lambda may be called later.
  fn->captured = ev.bindings;
  fn->ref_dr = ev.ref_dr;
  fn->ref_dc = ev.ref_dc;
  fn->body = args.back().clone();
  return EvalResult::lambda(std::move(fn));
}

EvalResult form_isomitted(Evaluator& ev, const Expr::Call& call) {
  if (call.args.empty()) return Value::boolean(false);
  const auto* name = call.args.front().get_if<Expr::Name>();
  if (name == nullptr) return Value::boolean(false);
  const Binding* b = find_binding(ev, name->text);
  // TRUE takes a name bound to an empty value. An unbound name, or one bound to a reference, gives
  // FALSE, even if the referenced cell is blank.
  return Value::boolean(b != nullptr && b->value.is_value() && b->value.as_value().is_empty());
}

std::optional<std::string> function_name_of(Evaluator& ev, const Expr& expr) {
  const auto* name = expr.get_if<Expr::Name>();
  // Local bindings and then the workbook's defined names take precedence over functions, so a LET
  // variable called SUM is not mistaken for the function.
  if (name == nullptr || find_binding(ev, name->text) != nullptr) return std::nullopt;
  if (ev.context.workbook().defined_name(name->text, ev.sheet) != nullptr) return std::nullopt;
  std::string upper = core::ascii_upper(name->text);
  // Only functions the library implements: a form's name (LET, ROW) is no callable.
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(upper);
  if (spec == nullptr || spec->func == nullptr) return std::nullopt;
  return upper;
}

// Returns null when the expression is neither a function name nor a lambda, so callers must test
// for it. `arity` shapes only the wrapper built around a function name; a lambda comes back with
// its own parameter count unchecked.
LambdaPtr get_callable(Evaluator& ev, const Expr& expr, std::size_t arity) {
  if (auto name = function_name_of(ev, expr)) {
    // BYROW(A1:C3,SUM): a lambda whose body calls the function with its parameters.
    auto fn = std::make_shared<Lambda>();
    std::vector<Expr> call_args;
    for (std::size_t i = 0; i < arity; ++i) {
      fn->params.push_back("_xleta." + std::to_string(i));
      call_args.push_back(Expr::name(fn->params.back()));
    }
    fn->body = Expr::call(std::move(*name), std::move(call_args));
    return fn;
  }
  EvalResult r = eval_guarded(ev, expr);
  if (!r.is_lambda()) return nullptr;
  return r.as_lambda();
}

}  // namespace tabulon::calc::detail
