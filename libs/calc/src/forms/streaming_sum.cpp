// SUM, COUNT and AVERAGE without slots: multi-cell areas stream through the context's
// stored cells with a running sum and count, so SUM(A:A) builds no array. Everything
// that is not a cell range is judged by the registered SUM and COUNT, so both roads agree
// on every argument kind.
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include "eval_function_context.hpp"
#include "forms_internal.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;

namespace {

struct SumCount {
  double sum = 0.0;
  std::uint64_t count = 0;

  void add_count(std::uint64_t n) noexcept {
    count = n > std::numeric_limits<std::uint64_t>::max() - count ? std::numeric_limits<std::uint64_t>::max()
                                                                  : count + n;
  }
};

std::uint64_t count_of(double x) noexcept {
  if (!(x > 0.0)) return 0;
  if (x >= 1.8446744073709552e19) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

// One value fed to the registered functions; the flag says it came from cells.
std::optional<Value> accumulate_sum_count(Evaluator& ev, StreamMode mode, Value value, bool from_ref,
                                          SumCount& state) {
  static const functions::FunctionSpec& sum = library_row("SUM");
  static const functions::FunctionSpec& count = library_row("COUNT");
  const functions::FunctionArg slot[] = {{std::move(value), from_ref}};
  EvalFunctionContext fctx(ev, std::nullopt);
  if (mode != StreamMode::Count) {
    const Value r = sum.call(slot, fctx);
    if (!r.is_number()) return r;
    state.sum += r.as_number();
  }
  if (mode != StreamMode::Sum) {
    const Value r = count.call(slot, fctx);
    if (!r.is_number()) return r;
    state.add_count(count_of(r.as_number()));
  }
  return std::nullopt;
}

std::optional<Value> fast_aggregate_area(Evaluator& ev, StreamMode mode, const Area& area, SumCount& state) {
  if (!area.is_single_cell()) {
    // Gathered apart: a walk the context gives up on must leave `state` untouched.
    SumCount walked;
    std::optional<CellError> error;
    auto visit = [&](const Value& v) {
      if (v.is_number()) {
        walked.sum += v.as_number();
        ++walked.count;
      } else if (v.is_error() && mode != StreamMode::Count) {
        error = v.as_error();
        return false;
      }
      return true;
    };
    auto add_run = [&walked](std::span<const double> run) {
      for (const double x : run) walked.sum += x;
      walked.count += run.size();
      return true;
    };
    bool walked_all = ev.context.for_each_run(area.sheet, area.range(), add_run, visit);
    if (!walked_all) {
      walked = SumCount{};
      error.reset();
      walked_all = ev.context.for_each_cell(area.sheet, area.range(), visit);
    }
    if (walked_all) {
      if (error) return Value::error(*error);
      state.sum += walked.sum;
      state.add_count(walked.count);
      return std::nullopt;
    }
  }
  return accumulate_sum_count(ev, mode, area_value(ev, area), true, state);
}

}  // namespace

Value stream_sum_count(Evaluator& ev, std::string_view name, Args args) {
  if (name == "MIN" || name == "MAX") return stream_extreme(ev, name == "MAX", args);
  if (name == "SUMPRODUCT") return stream_sumproduct(ev, args);
  const StreamMode mode = name == "COUNT" ? StreamMode::Count
                          : name == "AVERAGE" ? StreamMode::Average
                                              : StreamMode::Sum;
  TB_DCHECK(name == "SUM" || mode != StreamMode::Sum, "a streamed function without a mode");
  SumCount state;
  std::optional<Value> first_error;
  const auto note = [&first_error](std::optional<Value> error) {
    if (error && !first_error) first_error = std::move(error);
  };
  for (const formula::Expr& arg : args) {
    // A reference to one sheet, the commonest argument, is read without a list of areas;
    // anything else it may give (an error) comes as the evaluator gives it.
    std::optional<EvalResult> given;
    std::optional<Area> plain;
    if (const auto* ref = arg.get_if<formula::Reference>()) {
      const DepthGuard guard(ev);
      if (!guard.entered()) {
        given = EvalResult::error(ev.refusal());
      } else if (!std::holds_alternative<formula::SheetSpan>(ref->sheet)) {
        const auto sheets = resolve_sheets(ev, ref->sheet);
        const auto moved = sheets ? reference_rect_at(ev, ref->area) : std::nullopt;
        if (moved) plain = Area::from_range(sheets->first, *moved);
      }
      if (!given && !plain) given = eval_node(ev, arg);
    }
    if (plain) {
      note(fast_aggregate_area(ev, mode, *plain, state));
      continue;
    }
    const EvalResult r = given ? std::move(*given) : eval_guarded(ev, arg);
    if (r.is_refs()) {
      for (const Area& area : r.as_refs()) note(fast_aggregate_area(ev, mode, area, state));
    } else {
      note(accumulate_sum_count(ev, mode, to_value(ev, r), false, state));
    }
  }
  if (first_error) return *first_error;
  if (mode == StreamMode::Count) return Value::number(static_cast<double>(state.count));
  double result = state.sum;
  if (mode == StreamMode::Average) {
    if (state.count == 0) return Value::error(CellError::Div0);
    result /= static_cast<double>(state.count);
  }
  if (!std::isfinite(result)) return Value::error(CellError::Num);
  return Value::number(result == 0.0 ? 0.0 : result);
}

}  // namespace tabulon::calc::detail
