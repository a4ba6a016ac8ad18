// One-off evaluation of a formula outside any recalculation: stored values only, a fixed
// random sequence and the clock read once.
#include <string_view>

#include "eval/evaluator.hpp"
#include "recalc_context.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;

double clock_serial() noexcept { return core::now_serial().value_or(kClockBefore1970Serial); }

Value evaluate_in_context(const model::Workbook& workbook, std::size_t sheet, std::uint32_t row,
                          std::uint32_t col, const formula::Expr& tree, const CalcGraph* kept,
                          const std::atomic<bool>* cancel) {
  std::uint64_t rng = kOneOffRngState;
  RecalcContext ctx(workbook, {}, rng, clock_serial());
  if (cancel != nullptr) {
    EvalBudget budget;
    budget.cancel = cancel;
    ctx.set_budget(budget);
  }
  // Read only: what a one-off evaluation reads is not kept for later ones.
  if (kept != nullptr) ctx.set_range_cache(kept->range_cache.get(), false);
  const auto evaluate = [&](bool reads_in_full, bool& again) {
    Evaluator ev(ctx, sheet, row, col);
    ev.depth = 1;  // the root counts as one level of the nesting limit
    ev.reads_in_full = reads_in_full;
    Value value = to_value(ev, eval_node(ev, tree));
    again = ev.needs_reads_in_full() && !ev.meter->stop();
    if (const auto stop = ev.meter->stop()) return Value::error(*stop);
    return value;
  };
  bool again = false;
  Value value = evaluate(false, again);
  if (again) value = evaluate(true, again);
  return value;
}

Value evaluate_formula_text(const model::Workbook& workbook, std::size_t sheet, std::uint32_t row,
                            std::uint32_t col, std::string_view text, const CalcGraph* kept) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return Value::error(CellError::Name);
  return evaluate_in_context(workbook, sheet, row, col, *tree, kept);
}

}  // namespace tabulon::calc
