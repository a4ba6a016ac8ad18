// Calls by name. Every call node comes through eval_call, the one place where forms the
// evaluator handles itself are told apart from registered worksheet functions; everything
// else goes to call_function, which builds the argument slots and calls the registry.
#include <optional>
#include <utility>
#include <vector>

#include "eval_internal.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;
using functions::FunctionArg;

namespace {

// What a worksheet function may ask of the evaluation it runs in.
class EvalFunctionContext final : public functions::FunctionContext {
 public:
  explicit EvalFunctionContext(Evaluator& ev) noexcept : ev_(ev) {}

  bool date1904() const override { return ev_.uses_1904(); }
  double now() const override { return ev_.context.now(); }
  double random() override { return ev_.context.random(); }
  std::optional<bool> eval_criterion(std::size_t, std::size_t, const core::Array&, std::size_t) override {
    return std::nullopt;
  }

 private:
  Evaluator& ev_;  // the caller's evaluator outlives the call
};

// A reference of several areas: all their cells, area by area, as one row.
Value union_value(Evaluator& ev, const Refs& areas) {
  std::vector<Value> cells;
  for (const Area& area : areas) {
    Value v = area_value(ev, area);
    if (v.is_array()) {
      const auto data = v.as_array().data();
      cells.insert(cells.end(), data.begin(), data.end());
    } else {
      cells.push_back(std::move(v));
    }
  }
  return Value::from_array(core::Array::row_from_vec(std::move(cells)));
}

FunctionArg eval_slot(Evaluator& ev, const formula::Expr& arg) {
  EvalResult r = eval_guarded(ev, arg);
  if (r.is_value()) return {std::move(r.as_value()), false};
  if (r.is_lambda()) return {Value::error(CellError::Calc), false};
  const Refs& areas = r.as_refs();
  if (areas.empty()) return {Value::error(CellError::Value), true};
  if (areas.size() == 1) return {to_value(ev, r), true};
  return {union_value(ev, areas), true};
}

}  // namespace

EvalResult eval_call(Evaluator& ev, const formula::Expr::Call& call) {
  return call_function(ev, call.name, call.args);
}

EvalResult call_function(Evaluator& ev, std::string_view name, std::span<const formula::Expr> args) {
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(name);
  if (spec == nullptr) {
    // A name bound to a lambda may be called like a function; anything else is unknown.
    EvalResult target = resolve_name(ev, name);
    if (!target.is_lambda()) return EvalResult::error(CellError::Name);
    const LambdaPtr fn = target.as_lambda();
    return apply_lambda(ev, *fn, args);
  }
  if (!spec->accepts_arg_count(args.size())) return EvalResult::error(CellError::Value);
  std::vector<FunctionArg> slots;
  slots.reserve(args.size());
  for (const formula::Expr& arg : args) slots.push_back(eval_slot(ev, arg));
  EvalFunctionContext fctx(ev);
  return spec->call(slots, fctx);
}

}  // namespace tabulon::calc
