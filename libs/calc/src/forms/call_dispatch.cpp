// Calls by name. Every call node comes through eval_call, the one place where the function's
// registry row is read: its argument count checked, volatility reported, and the call
// handed to the evaluator's own form or to call_registered, which builds the argument
// slots and calls the library.
#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>
#include <optional>
#include <utility>
#include <vector>

#include "eval/compiled_tree.hpp"
#include "eval/operators.hpp"
#include "eval_function_context.hpp"
#include "forms_internal.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;
using functions::FunctionArg;

namespace {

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

// The rows and columns of the first argument, the shape a widened argument takes (SUMIF).
struct Shape {
  std::uint64_t rows;
  std::uint64_t cols;
};

std::optional<Shape> shape_of(const EvalResult& r) {
  constexpr std::uint64_t kCap = 4'294'967'295ULL;
  if (r.is_lambda()) return std::nullopt;
  if (r.is_refs()) {
    if (r.as_refs().size() != 1) return std::nullopt;
    return Shape{r.as_refs().front().rows(), r.as_refs().front().cols()};
  }
  if (!r.as_value().is_array()) return Shape{1, 1};
  const core::Array& a = r.as_value().as_array();
  return Shape{std::min<std::uint64_t>(a.rows(), kCap), std::min<std::uint64_t>(a.cols(), kCap)};
}

Area resized(const Area& area, const Shape& shape) {
  const std::uint64_t end_row = std::min<std::uint64_t>(area.start_row + shape.rows - 1, core::kLastRow);
  const std::uint64_t end_col = std::min<std::uint64_t>(area.start_col + shape.cols - 1, core::kLastCol);
  Area out = area;
  out.end_row = static_cast<std::uint32_t>(end_row);
  out.end_col = static_cast<std::uint32_t>(end_col);
  if (out.end_row < out.start_row) std::swap(out.start_row, out.end_row);
  if (out.end_col < out.start_col) std::swap(out.start_col, out.end_col);
  return out;
}

bool is_one_area(const EvalResult& r) { return r.is_refs() && r.as_refs().size() == 1; }

// A reference to one sheet resolved without building its area list: its area, or the
// slot of its error. Nothing for any other argument.
struct DirectReference {
  std::optional<Area> area;
  FunctionArg error;
};

std::optional<DirectReference> direct_reference(Evaluator& ev, const formula::Expr& arg) {
  const auto* ref = arg.get_if<formula::Reference>();
  if (ref == nullptr || std::holds_alternative<formula::SheetSpan>(ref->sheet)) return std::nullopt;
  detail::DepthGuard guard(ev);
  if (!guard.entered()) return DirectReference{std::nullopt, {Value::error(ev.refusal()), false}};
  const auto sheets = detail::resolve_sheets(ev, ref->sheet);
  if (!sheets) return DirectReference{std::nullopt, {Value::error(sheets.error()), false}};
  const std::optional<core::RangeRef> rect = detail::reference_rect_at(ev, ref->area);
  if (!rect) return DirectReference{std::nullopt, {Value::error(CellError::Ref), false}};
  return DirectReference{Area::from_range(sheets->first, *rect), {}};
}

// The reference read straight to its slot: what eval_guarded and argument_slot give it,
// for the commonest argument there is.
std::optional<FunctionArg> direct_slot(Evaluator& ev, const formula::Expr& arg) {
  auto direct = direct_reference(ev, arg);
  if (!direct) return std::nullopt;
  if (!direct->area) return std::move(direct->error);
  return FunctionArg{area_value(ev, *direct->area), true};
}

// Argument slots on the stack for the usual few arguments.
class SlotBuffer {
 public:
  explicit SlotBuffer(std::size_t count) {
    if (count > kInline) heap_.reserve(count);
  }
  void push_back(FunctionArg arg) {
    if (heap_.capacity() > 0) {
      heap_.push_back(std::move(arg));
    } else {
      inline_[size_++] = std::move(arg);
    }
  }
  void set(std::size_t i, FunctionArg arg) {
    if (heap_.capacity() > 0) {
      heap_[i] = std::move(arg);
    } else {
      inline_[i] = std::move(arg);
    }
  }
  std::span<const FunctionArg> view() const noexcept {
    if (heap_.capacity() > 0) return heap_;
    return {inline_.data(), size_};
  }

 private:
  static constexpr std::size_t kInline = 6;
  std::array<FunctionArg, kInline> inline_;
  std::size_t size_ = 0;
  std::vector<FunctionArg> heap_;
};

// Whether argument 1 may stay an unread area until the other arguments are known: the row
// runs a sorted search over it and every later argument is inert.
bool defers_searched_range(const functions::FunctionSpec& spec, std::span<const formula::Expr> args) {
  if (spec.eval.sorted_search == functions::SortedSearch::None || args.size() < 2) return false;
  return std::all_of(args.begin() + 2, args.end(), detail::is_inert);
}

// The call itself once the slots are made: a searched range left unread is probed in
// place, else read into its slot.
Value call_with_slots(Evaluator& ev, const functions::FunctionSpec& spec, SlotBuffer& slots,
                      const std::optional<Area>& searched, const std::optional<Area>& criteria) {
  if (searched) {
    if (auto found = detail::probe_sorted_search(ev, spec.eval.sorted_search, *searched, slots.view())) {
      return std::move(*found);
    }
    slots.set(1, {area_value(ev, *searched), true});
  }
  detail::EvalFunctionContext fctx(ev, criteria);
  return spec.call(slots.view(), fctx);
}

// A registered function called through the library, its arguments evaluated into slots.
EvalResult call_registered(Evaluator& ev, const functions::FunctionSpec& spec,
                           std::span<const formula::Expr> args) {
  if (!spec.accepts_arg_count(args.size())) return EvalResult::error(CellError::Value);
  const functions::EvalTraits& traits = spec.eval;
  if (traits.streams) return detail::stream_sum_count(ev, spec.name, args);

  const bool widens = args.size() == 3 && traits.widened_arg != functions::kNoArg;
  std::optional<Shape> first_shape;
  std::optional<Area> criteria;
  const bool defers = defers_searched_range(spec, args);
  std::optional<Area> searched;
  SlotBuffer slots(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (defers && i == 1) {
      if (auto direct = direct_reference(ev, args[i])) {
        searched = direct->area;
        slots.push_back(searched ? FunctionArg{Value(), true} : std::move(direct->error));
        continue;
      }
      EvalResult r = eval_guarded(ev, args[i]);
      if (is_one_area(r)) {
        searched = r.as_refs().front();
        slots.push_back({Value(), true});
      } else {
        slots.push_back(detail::argument_slot(ev, std::move(r)));
      }
      continue;
    }
    if (!widens && !std::cmp_equal(i, traits.criteria_arg)) {
      if (auto direct = direct_slot(ev, args[i])) {
        slots.push_back(std::move(*direct));
        continue;
      }
    }
    EvalResult r = eval_guarded(ev, args[i]);
    if (widens && i == 0) first_shape = shape_of(r);
    if (widens && std::cmp_equal(i, traits.widened_arg) && first_shape && is_one_area(r)) {
      r.as_refs().front() = resized(r.as_refs().front(), *first_shape);
    }
    if (std::cmp_equal(i, traits.criteria_arg) && is_one_area(r)) criteria = r.as_refs().front();
    slots.push_back(detail::argument_slot(ev, std::move(r)));
  }
  return call_with_slots(ev, spec, slots, searched, criteria);
}

}  // namespace

bool detail::is_inert(const formula::Expr& arg) {
  switch (arg.kind()) {
    case formula::ExprKind::Number:
    case formula::ExprKind::Text:
    case formula::ExprKind::Bool:
    case formula::ExprKind::Error:
    case formula::ExprKind::Missing:
      return true;
    case formula::ExprKind::Unary:
      return is_inert(*arg.get_if<formula::Expr::Unary>()->operand);
    case formula::ExprKind::Paren:
      return is_inert(*arg.get_if<formula::Expr::Paren>()->inner);
    default:
      return false;
  }
}

FunctionArg detail::argument_slot(Evaluator& ev, EvalResult r) {
  if (r.is_value()) return {std::move(r.as_value()), false};
  if (r.is_lambda()) return {Value::error(CellError::Calc), false};
  const Refs& areas = r.as_refs();
  if (areas.empty()) return {Value::error(CellError::Value), true};
  if (areas.size() == 1) return {to_value(ev, r), true};
  return {union_value(ev, areas), true};
}

namespace {

// A call node's registry row and form, found once per node and thread: a slot remembers
// the node's name by address, and a hit still requires the row's name to equal the node's,
// so a node freed and another made at the same address can never borrow the wrong row.
struct ResolvedCall {
  const char* name = nullptr;
  const functions::FunctionSpec* spec = nullptr;
  detail::FormFn form = nullptr;
};

const ResolvedCall* resolve_call(const formula::Expr::Call& call) {
  constexpr std::size_t kSlots = 1024;
  thread_local std::array<ResolvedCall, kSlots> slots{};
  const auto key = reinterpret_cast<std::uintptr_t>(call.name.data());
  ResolvedCall& slot = slots[(key >> 4 ^ key >> 14) & (kSlots - 1)];
  if (slot.name == call.name.data() && slot.spec->name == call.name) return &slot;
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(call.name);
  if (spec == nullptr) return nullptr;
  detail::FormFn form = nullptr;
  if (spec->eval.by_form) {
    form = detail::find_form(spec->name);
    TB_DCHECK(form != nullptr, "a row evaluated by a form has no form");
  }
  // Only names as registered are remembered (a tree's names are stored that way).
  if (spec->name != call.name) return nullptr;
  slot = {call.name.data(), spec, form};
  return &slot;
}

}  // namespace

EvalResult eval_call(Evaluator& ev, const formula::Expr::Call& call) {
  const ResolvedCall* resolved = resolve_call(call);
  const functions::FunctionSpec* spec =
      resolved != nullptr ? resolved->spec : functions::FunctionSpec::lookup(call.name);
  if (spec == nullptr) return call_function(ev, call.name, call.args);
  // Volatile even when the call fails on its arguments.
  if (spec->is_volatile) ev.context.mark_volatile();
  if (!spec->accepts_arg_count(call.args.size())) return EvalResult::error(CellError::Value);
  if (spec->eval.by_form) {
    const detail::FormFn form = resolved != nullptr ? resolved->form : detail::find_form(spec->name);
    TB_DCHECK(form != nullptr, "a row evaluated by a form has no form");
    if (form != nullptr) return form(ev, call);
  }
  return call_registered(ev, *spec, call.args);
}

EvalResult call_function(Evaluator& ev, std::string_view name, std::span<const formula::Expr> args) {
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(name);
  if (spec != nullptr) return call_registered(ev, *spec, args);
  // A name bound to a lambda may be called like a function; anything else is unknown.
  EvalResult target = resolve_name(ev, name);
  // The nesting limit reached while resolving a recursive name stays #CALC!, not #NAME?.
  if (target.is_error() && target.as_value().as_error() == CellError::Calc) return target;
  if (!target.is_lambda()) return EvalResult::error(CellError::Name);
  const LambdaPtr fn = target.as_lambda();
  return apply_lambda(ev, *fn, args);
}

namespace {

// The sheet a prepared reference reads, and whether it exists, as resolve_sheets finds it.
bool prepare_sheet(const formula::SheetPrefix& prefix, const model::Workbook& workbook,
                   MemberProgram::CellRead& read) {
  if (std::holds_alternative<formula::NoSheet>(prefix)) return true;
  const auto* one = std::get_if<formula::SingleSheet>(&prefix);
  if (one == nullptr) return false;
  const auto index = workbook.sheet_index(one->name);
  if (!index) return false;  // #REF!, left to the evaluator
  read.own_sheet = false;
  read.sheet = *index;
  return true;
}

std::optional<PreparedCall::Arg> prepare_arg(const formula::Expr& arg, const model::Workbook& workbook) {
  using Kind = PreparedCall::Arg::Kind;
  switch (arg.kind()) {
    case formula::ExprKind::Number:
      return PreparedCall::Arg{Kind::Literal, finite_number(arg.get_if<formula::Expr::Number>()->value), {}};
    case formula::ExprKind::Text:
      return PreparedCall::Arg{Kind::Literal, arg.get_if<formula::Expr::Text>()->value, {}};
    case formula::ExprKind::Bool:
      return PreparedCall::Arg{Kind::Literal, Value::boolean(arg.get_if<formula::Expr::Bool>()->value), {}};
    case formula::ExprKind::Ref:
      break;
    default:
      return std::nullopt;
  }
  const auto& ref = *arg.get_if<formula::Reference>();
  PreparedCall::Arg out{Kind::Cell, Value(), {}};
  if (const auto* cell = std::get_if<formula::CellArea>(&ref.area)) {
    out.read = {cell->start.row, cell->start.col, cell->start.row_abs, cell->start.col_abs};
  } else if (const auto* range = std::get_if<formula::RangeArea>(&ref.area)) {
    // Only a rectangle that never moves: its area is the same for every member.
    if (!range->start.row_abs || !range->start.col_abs || !range->end.row_abs || !range->end.col_abs) {
      return std::nullopt;
    }
    out.kind = Kind::Rect;
    out.read = {std::min(range->start.row, range->end.row), std::min(range->start.col, range->end.col), true, true};
    out.read.end_row = std::max(range->start.row, range->end.row);
    out.read.end_col = std::max(range->start.col, range->end.col);
  } else {
    return std::nullopt;
  }
  if (!prepare_sheet(ref.sheet, workbook, out.read)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<PreparedCall> PreparedCall::prepare(const formula::Expr& tree, const model::Workbook& workbook) {
  const auto* call = tree.get_if<formula::Expr::Call>();
  if (call == nullptr) return std::nullopt;
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(call->name);
  if (spec == nullptr || spec->eval.by_form || !spec->accepts_arg_count(call->args.size())) return std::nullopt;
  const functions::EvalTraits& traits = spec->eval;
  if (traits.streams || traits.criteria_arg != functions::kNoArg ||
      (call->args.size() == 3 && traits.widened_arg != functions::kNoArg)) {
    return std::nullopt;
  }
  PreparedCall out;
  out.spec = spec;
  out.defers = defers_searched_range(*spec, call->args);
  out.args.reserve(call->args.size());
  for (const formula::Expr& arg : call->args) {
    auto prepared = prepare_arg(arg, workbook);
    if (!prepared) return std::nullopt;
    out.args.push_back(std::move(*prepared));
  }
  return out;
}

// As eval_call and call_registered go for such a tree: each argument one guarded step, a
// reference read straight to its slot (a searched one left for after the others).
Value eval_prepared_call(Evaluator& ev, const PreparedCall& call) {
  const functions::FunctionSpec& spec = *call.spec;
  if (spec.is_volatile) ev.context.mark_volatile();
  SlotBuffer slots(call.args.size());
  std::optional<Area> searched;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const PreparedCall::Arg& arg = call.args[i];
    std::optional<Area> area;
    {
      detail::DepthGuard guard(ev);
      if (!guard.entered()) {
        slots.push_back({Value::error(ev.refusal()), false});
        continue;
      }
      if (arg.kind == PreparedCall::Arg::Kind::Literal) {
        slots.push_back({arg.literal, false});
        continue;
      }
      const MemberProgram::CellRead& r = arg.read;
      const std::optional<core::CellRef> start = r.at(ev.ref_dr, ev.ref_dc);
      if (!start) {
        slots.push_back({Value::error(CellError::Ref), false});
        continue;
      }
      const std::size_t sheet = r.own_sheet ? ev.sheet : r.sheet;
      const core::CellRef end = arg.kind == PreparedCall::Arg::Kind::Rect ? core::CellRef{r.end_row, r.end_col} : *start;
      area = Area::from_range(sheet, core::RangeRef{*start, end});
    }
    if (call.defers && i == 1) {
      searched = area;
      slots.push_back({Value(), true});
      continue;
    }
    slots.push_back({area_value(ev, *area), true});
  }
  return call_with_slots(ev, spec, slots, searched, std::nullopt);
}

}  // namespace tabulon::calc
