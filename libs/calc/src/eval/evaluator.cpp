// The node evaluator: one node kind per branch, the nesting guard, and reading a result
// as a single value.
#include "evaluator.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "eval_internal.hpp"
#include "compiled_tree.hpp"
#include "operators.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;
using formula::Expr;

bool Evaluator::uses_1904() const { return core::uses_1904(context.workbook().date_system); }

// The first stop found is kept in stop_ and later calls skip the tests, so a formula reports one
// reason even if, say, live cells fall again afterwards. The order of the tests decides the error:
// a cancelled formula that also holds too many live cells gives #CALC!, not #NUM!.
bool EvalMeter::check() noexcept {
  if (!stop_) {
    if (budget_.cancel != nullptr && budget_.cancel->load(std::memory_order_relaxed)) {
      stop_ = CellError::Calc;
    } else if (work_.live_cells > budget_.max_live_array_cells) {
      stop_ = CellError::Num;
    } else if (work_.work > budget_.max_work) {
      stop_ = CellError::Calc;
    } else if (budget_.deadline != nullptr && budget_.deadline->passed(work_.work > 1)) {
      stop_ = CellError::Calc;
      // Set only here, since cancellation and spent work also give #CALC! and the error alone
      // would not tell them from a passed deadline.
      out_of_time_ = true;
    }
  }
  if (stop_) {
    next_check_ = 0;
    return false;
  }
  // The work test above is strict, so spending exactly max_work is allowed and max_work + 1 is the
  // first count that fails. At UINT64_MAX the addition would wrap to 0, hence the guard.
  const std::uint64_t past_budget = budget_.max_work < UINT64_MAX ? budget_.max_work + 1 : UINT64_MAX;
  // The next check comes no later than the first overspend: with work at 100 and max_work at 150
  // it is due at 151 at the latest, however long the interval.
  next_check_ = std::min(work_.work + kCheckInterval, past_budget);
  return true;
}

// A limit of zero or less means unlimited. end_ is then already reached, so it says nothing
// without unlimited_.
RecalcDeadline::RecalcDeadline(std::chrono::milliseconds limit) noexcept
    : end_(std::chrono::steady_clock::now() + limit), unlimited_(limit <= std::chrono::milliseconds::zero()) {}

// Reaching end_ exactly counts as passed. The answer is stored in passed_, and relaxed order is
// enough because the flag publishes no other data.
bool RecalcDeadline::clock_passed() noexcept {
  if (std::chrono::steady_clock::now() < end_) return false;
  passed_.store(true, std::memory_order_relaxed);
  return true;
}

namespace {

Value number_literal(double x) {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  return Value::number(x == 0.0 ? 0.0 : x);  // -0 reads as 0
}

EvalResult eval_unary(Evaluator& ev, const Expr::Unary& node) {
  using formula::UnaryOp;
  // Trims, @ and # take the operand's expression rather than its value, because evaluating it
  // first would lose the reference they work on. The other unary operators get a plain value
  // below.
  if (formula::is_trim(node.op)) return trim_unary(ev, *node.operand, formula::trim_mode(node.op));
  switch (node.op) {
    case UnaryOp::Implicit:
      return implicit_intersection(ev, *node.operand);
    case UnaryOp::Spill:
      return spill_reference(ev, *node.operand);
    default:
      break;
  }
  const Value operand = eval_value(ev, *node.operand);
  return unary_op(operand, node.op, ev.uses_1904());
}

// A reference read straight to its value, without building an area list: the common
// operand of arithmetic (A1*2) takes this road.
std::optional<Value> direct_reference_value(Evaluator& ev, const formula::Reference& ref) {
  // A span of sheets may cover several areas, so it is left to the general path, where to_value
  // gives #VALUE! for more than one.
  if (std::holds_alternative<formula::SheetSpan>(ref.sheet)) return std::nullopt;
  auto sheets = detail::resolve_sheets(ev, ref.sheet);
  // Errors come back as values, not as nothing: nothing would make eval_value resolve the same
  // reference again.
  if (!sheets) return Value::error(sheets.error());
  const std::optional<core::RangeRef> moved = detail::reference_rect_at(ev, ref.area);
  if (!moved) return Value::error(CellError::Ref);
  const core::RangeRef rect = *moved;
  if (rect.start == rect.end) return ev.context.cell_value(sheets->first, rect.start.row, rect.start.col);
  return area_value(ev, Area::from_range(sheets->first, rect));
}

}  // namespace

// Opens no nesting level and counts no step itself; callers hold a DepthGuard, as eval_guarded and
// eval_value do.
EvalResult eval_node(Evaluator& ev, const Expr& node) {
  switch (node.kind()) {
    case formula::ExprKind::Number:
      return number_literal(node.get_if<Expr::Number>()->value);
    case formula::ExprKind::Text:
      return node.get_if<Expr::Text>()->value;
    case formula::ExprKind::Bool:
      return Value::boolean(node.get_if<Expr::Bool>()->value);
    case formula::ExprKind::Error:
      return Value::error(node.get_if<Expr::Error>()->error);
    case formula::ExprKind::Missing:
      return Value();
    case formula::ExprKind::Array:
      return detail::eval_array_constant(ev, *node.get_if<Expr::Array>());
    case formula::ExprKind::Ref: {
      // The reference is not read here, so that callers needing its position or shape still have
      // it; to_value reads it when a value is wanted.
      auto refs = resolve_reference(ev, *node.get_if<formula::Reference>());
      if (!refs) return EvalResult::error(refs.error());
      return EvalResult::refs(std::move(*refs));
    }
    case formula::ExprKind::Name:
      return resolve_name(ev, node.get_if<Expr::Name>()->text);
    case formula::ExprKind::StructuredRef:
      return resolve_structured(ev, *node.get_if<formula::StructuredRef>());
    case formula::ExprKind::Unary:
      return eval_unary(ev, *node.get_if<Expr::Unary>());
    case formula::ExprKind::Binary: {
      const auto& binary = *node.get_if<Expr::Binary>();
      // Relies on the enum's order: Range and the operators after it combine references, while
      // those before it compute values.
      if (binary.op >= formula::BinaryOp::Range) return detail::eval_reference_op(ev, binary);
      return detail::eval_binary_chain(ev, node);
    }
    case formula::ExprKind::Call:
      return eval_call(ev, *node.get_if<Expr::Call>());
    case formula::ExprKind::CallExpr:
      return eval_call_expr(ev, *node.get_if<Expr::CallExpr>());
    case formula::ExprKind::Paren:
      // Each pair of parentheses costs a nesting level and a step, and a reference inside stays a
      // reference.
      return eval_guarded(ev, *node.get_if<Expr::Paren>()->inner);
  }
  return EvalResult::error(CellError::Value);
}

std::optional<Value> eval_compiled(Evaluator& ev, const Expr& tree) {
  const CompiledTree& compiled = *ev.context.compiled_of(tree);
  // compiled_of prepares a call only when the tree gave no program, so at most one of the two is
  // set.
  if (compiled.call) return eval_prepared_call(ev, *compiled.call);
  const std::optional<MemberProgram>& program = compiled.program;
  // A program takes one step where the evaluator takes one per node: with a budget of at
  // least two checks' worth, no formula a program covers could run out between them.
  if (!program || program->reads_areas() || ev.context.budget().max_work < 2 * EvalMeter::kCheckInterval) {
    return std::nullopt;
  }
  // The evaluator's first step looks at the budget; so does this one.
  if (program->takes_steps() && !ev.meter->step()) return Value::error(ev.refusal());
  MemberProgram::Stack stack;
  // Reading through the context computes a still pending formula cell before its value is used.
  const auto read = [&ev](std::size_t sheet, std::uint32_t row, std::uint32_t col, MemberProgram::Operand& out) {
    out.set(ev.context.cell_value(sheet, row, col));
  };
  return program->run(ev.sheet, ev.ref_dr, ev.ref_dc, ev.uses_1904(), read, stack);
}

EvalResult eval_guarded(Evaluator& ev, const Expr& node) {
  detail::DepthGuard guard(ev);
  if (!guard.entered()) return EvalResult::error(ev.refusal());
  return eval_node(ev, node);
}

Value eval_value(Evaluator& ev, const Expr& node) {
  // A plain reference skips the area list but opens the guard itself, so it costs the same single
  // step as any node.
  if (const auto* ref = node.get_if<formula::Reference>()) {
    detail::DepthGuard guard(ev);
    if (!guard.entered()) return Value::error(ev.refusal());
    if (auto direct = direct_reference_value(ev, *ref)) return std::move(*direct);
    // Calls eval_node, not eval_guarded, because the guard is already open and a second one would
    // count the reference twice.
    return to_value(ev, eval_node(ev, node));
  }
  return to_value(ev, eval_guarded(ev, node));
}

Value to_value(Evaluator& ev, const EvalResult& result) {
  if (result.is_value()) return result.as_value();
  if (result.is_lambda()) return Value::error(CellError::Calc);
  const Refs& areas = result.as_refs();
  // A union such as (A1,B1) has two areas and no single value.
  if (areas.size() != 1) return Value::error(CellError::Value);
  const Area& area = areas.front();
  if (area.is_single_cell()) return ev.context.cell_value(area.sheet, area.start_row, area.start_col);
  return area_value(ev, area);
}

namespace detail {

EvalResult eval_array_constant(Evaluator& ev, const Expr::Array& node) {
  if (node.rows.empty() || node.rows.front().empty()) return EvalResult::error(CellError::Value);
  const std::size_t cols = node.rows.front().size();
  std::vector<Value> cells;
  cells.reserve(node.rows.size() * cols);
  for (const auto& row : node.rows) {
    // Each row must be as wide as the first: {1,2;3} gives #VALUE!.
    if (row.size() != cols) return EvalResult::error(CellError::Value);
    for (const Expr& element : row) {
      // An element past the nesting limit comes back as #CALC! from eval_guarded.
      EvalResult r = eval_guarded(ev, element);
      if (r.is_value()) {
        // An element's error is stored like any other value and does not end the array.
        cells.push_back(std::move(r.as_value()));
      } else if (r.is_lambda()) {
        cells.push_back(Value::error(CellError::Calc));
      } else if (r.as_refs().size() == 1) {
        cells.push_back(area_value(ev, r.as_refs().front()));
      } else {
        cells.push_back(Value::error(CellError::Value));
      }
    }
  }
  auto array = core::Array::create(node.rows.size(), cols, std::move(cells));
  if (!array) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

}  // namespace detail

EvalResult eval_call_expr(Evaluator& ev, const Expr::CallExpr& call) {
  EvalResult callee = eval_guarded(ev, *call.callee);
  if (callee.is_lambda()) {
    const LambdaPtr fn = callee.as_lambda();  // keeps the lambda alive through the call
    // The arguments go on unevaluated; apply_lambda evaluates them in the caller's scope.
    return apply_lambda(ev, *fn, call.args);
  }
  // An error from the callee passes through unchanged, so its cause stays visible. Any other
  // value, or a reference, cannot be called and gives #VALUE!.
  if (callee.is_error()) return callee;
  return EvalResult::error(CellError::Value);
}

}  // namespace tabulon::calc
