// data.goalSeek: the value of a constant cell that makes a formula cell reach a target.
#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "cmd/whatif/whatif_commands.hpp"
#include "core/whatif_snapshot.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::whatif {

/// The target of a goal seek: a number, or a text that reads as one.
using TargetParam = NumberOrText;

namespace {

// Marks a trial for which the set cell gave no number. `offer_best` never accepts it, so it cannot
// replace a usable answer.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Bounds the work when the workbook's own iteration limit is larger.
constexpr std::uint32_t kStepCap = 10'000;

struct GoalSeekParams {
  std::optional<std::string> set;
  std::optional<TargetParam> to;
  std::optional<std::string> changing;
  static const jsonbook::RecordSpec& record_spec() {
    using P = GoalSeekParams;
    return describe_params<P>("GoalSeekParams", std::array{param<&P::set>("set"), param<&P::to>("to"),
                                                 param<&P::changing>("changing")});
  }
};

bool finite(double v) { return std::isfinite(v); }

// What goes into the changing cell for a trial or the answer: no negative zero, and a value
// that is no number shows as #NUM!.
core::Value trial_value(double x) {
  // The objective and the final write both go through here, so the cell ends up holding what the
  // best trial was evaluated with. The comparison also holds for -0.0, which therefore turns into
  // plain zero.
  if (!finite(x)) return core::Value::error(core::CellError::Num);
  return core::Value::number(x == 0.0 ? 0.0 : x);
}

// Gives nullopt for a missing target, for text that does not parse and for an infinite or NaN
// number, so the caller needs one check.
std::optional<double> target_of(const std::optional<TargetParam>& to) {
  if (!to) return std::nullopt;
  std::optional<double> x;
  if (const double* number = std::get_if<double>(&to->given)) {
    x = *number;
  } else if (auto parsed = core::parse_number_text(core::trim_white_space(std::get<std::string>(to->given)), false)) {
    x = parsed->number;
  }
  if (!x || !finite(*x)) return std::nullopt;
  return x;
}

// Replaces the changing cell as a single edit. The whole cell is overwritten, so its present style
// index is read and passed back in to keep the formatting.
EngineStatus commit_data_goal_seek(Engine& engine, const SheetCell& changing, double x) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (changing.sheet >= txn.workbook.sheet_count()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[changing.sheet]);
    const core::CellRef c = changing.cell;
    sheet.set_cell(c.row, c.col, model::Cell{trial_value(x), nullptr, sheet.style_index_at(c.row, c.col)});
    txn.changed.push_back({changing.sheet, c.row, c.col});
    txn.recalc_dependents = true;  // the result is read from the set cell
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

// Checks both cells, searches on a snapshot, then writes the answer once and reads the result back
// from the document.
EngineResult<JsonValue> run_data_goal_seek(Engine& engine, const JsonValue& params) {
  TB_TRY(const GoalSeekParams p, read_params<GoalSeekParams>(params));
  TB_TRY(const SheetCell set, param_cell_ref(engine, p.set, "set"));
  TB_TRY(const SheetCell changing, param_cell_ref(engine, p.changing, "changing"));
  const std::optional<double> target = target_of(p.to);
  if (!target) return std::unexpected(EngineError::invalid_params_here("`to` must be a number"));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;

  const auto set_cell = workbook.sheets[set.sheet]->cell(set.cell.row, set.cell.col);
  // Only the set cell must exist. A blank changing cell passes the next check and starts the
  // search from 0. As one must hold a formula and the other must not, the two can never be the
  // same cell.
  if (!set_cell || !set_cell->formula) return std::unexpected(failed_error_from_str("Cell must contain a formula."));
  const model::Sheet& changing_sheet = *workbook.sheets[changing.sheet];
  const auto changing_cell = changing_sheet.cell(changing.cell.row, changing.cell.col);
  if (changing_cell && changing_cell->formula) return std::unexpected(failed_error_from_str("Cell must contain a value."));

  const core::Value start = changing_sheet.value_at(changing.cell.row, changing.cell.col);
  WhatIfSnapshot snapshot = WhatIfSnapshot::from_document(*doc);
  const WhatIfCell read{set.sheet, set.cell.row, set.cell.col};
  // Distance of the set cell from the target with `x` in the changing cell; the search looks for
  // its zero. Text, an error or a blank in the set cell gives NaN.
  const auto objective = [&](double x) {
    const Substitution edit{changing.sheet, changing.cell.row, changing.cell.col, trial_value(x)};
    const std::vector<core::Value> got = evaluate_with_edits(snapshot, {&edit, 1}, {&read, 1});
    return got.front().is_number() ? got.front().as_number() - *target : kNaN;
  };
  const GoalSeekOutcome outcome = goal_seek_search(start.is_number() ? start.as_number() : 0.0, objective,
                                                   workbook.calc.max_iterations, workbook.calc.max_change);

  // The best value found is written even when the search did not converge; `converged` in the
  // reply tells the caller which it was.
  TB_TRY_STATUS(commit_data_goal_seek(engine, changing, outcome.x));
  // The document is fetched again because the result has to come from the state after the edit,
  // not from the one the search started with.
  TB_TRY(const Document* after, std::as_const(engine).active_document());
  const model::Sheet* set_sheet = after->workbook->sheet(set.sheet);
  const core::Value result = set_sheet ? set_sheet->value_at(set.cell.row, set.cell.col) : core::Value{};
  return JsonValue{{"value", finite(outcome.x) ? JsonValue(outcome.x == 0.0 ? 0.0 : outcome.x) : JsonValue(nullptr)},
                   {"result", value_to_json_recursive(result)},
                   {"iterations", outcome.iterations},
                   {"converged", outcome.converged}};
}

}  // namespace

// Secant search that switches to a guarded bracket once two successive trials differ in sign. For
// 2x - 10 from 0 the trials are 0, 0.01, 2.01 (the step is capped) and 5, which returns 3
// iterations. The starting evaluation is not counted.
GoalSeekOutcome goal_seek_search(double start, const std::function<double(double)>& objective,
                                 std::uint32_t max_iterations, double max_change) {
  // A zero, negative or non-finite setting would make the test unreachable or meaningless, so
  // 0.001 takes its place.
  const double tolerance = finite(max_change) && max_change > 0.0 ? max_change : 0.001;
  const std::uint32_t cap = std::min(max_iterations, kStepCap);
  const auto within = [&](double y) { return finite(y) && std::abs(y) <= tolerance; };
  const auto negative = [](double y) { return y < 0.0; };

  const double x0 = finite(start) ? start : 0.0;
  const double y0 = objective(x0);
  if (within(y0)) return {x0, y0, 0, true};
  // The second point lies 1% of the start's size above it: 200 gives 202 and -200 gives -198. Zero
  // has no size to scale, hence the fixed 0.01.
  const double x1 = x0 == 0.0 ? x0 + 0.01 : x0 + 0.01 * std::abs(x0);
  const double y1 = objective(x1);

  double xbest = x0, ybest = y0;
  // Keeps the trial closest to zero. A finite result beats a non-finite one, and on a tie the
  // earlier trial stays.
  const auto offer_best = [&](double x, double y) {
    if (finite(y) && (!finite(ybest) || std::abs(y) < std::abs(ybest))) {
      xbest = x;
      ybest = y;
    }
  };
  offer_best(x1, y1);
  std::uint32_t iterations = 1;
  double xp = x0, yp = y0, xc = x1, yc = y1;
  bool bracketed = false;
  double a = 0.0, ya = 0.0, b = 0.0, yb = 0.0;
  int stall = 0;
  const auto finish = [&] { return GoalSeekOutcome{xbest, ybest, iterations, within(ybest)}; };
  // Both starting points have been evaluated by now, so even a limit of 0 reports one iteration.
  if (max_iterations < 2) return finish();

  for (;;) {
    if (within(yc)) return finish();
    std::optional<double> next;
    if (!bracketed && finite(yp)) {
      if (!finite(yc)) {
        // The last step ran into a failing region, so go halfway back towards the point that
        // worked.
        next = (xp + xc) / 2.0;
      } else if (negative(yp) != negative(yc)) {
        // The sign changes between the last two trials. From here on a and b enclose the change,
        // and ya and yb keep opposite signs.
        bracketed = true;
        a = xp, ya = yp, b = xc, yb = yc;
      }
    }
    if (!next) {
      // Zero of the line through the last two trials. It is NaN when either failed or when both
      // gave the same result, which would divide by zero.
      const double s = finite(yp) && finite(yc) && yc != yp ? xc - (xc - xp) * yc / (yc - yp) : kNaN;
      if (bracketed) {
        // The secant point counts only strictly inside the bracket, and only until two trials in a
        // row have failed to halve it. Then the midpoint is used, which guarantees progress.
        next = stall <= 1 && std::min(a, b) < s && s < std::max(a, b) ? s : (a + b) / 2.0;
      } else {
        const double d = xc - xp;
        if (!finite(yc)) {
          next = (xp + xc) / 2.0;
        } else if (!finite(s)) {
          // No slope to follow, so move on in the same direction with twice the step: 0 and 0.01
          // lead to 0.03, then 0.07.
          next = xc + 2.0 * d;
        } else {
          const double step = s - xc;
          // A nearly flat line would throw the next trial far away. The step is held to 100 times
          // the last one plus 1, so 0 and 0.01 allow a move of 2.
          const double jump = 100.0 * std::max(std::abs(d), std::numeric_limits<double>::min()) + 1.0;
          next = std::abs(step) > jump ? xc + std::copysign(jump, step) : s;
        }
      }
    }
    const double xn = *next;
    if (!finite(xn)) return finish();
    const double yn = objective(xn);
    if (!bracketed) {
      offer_best(xn, yn);
      ++iterations;
      xp = xc, yp = yc, xc = xn, yc = yn;
      // A hit on the last permitted trial still counts as converged, because `finish` tests the
      // best result and not the loop condition.
      if (iterations >= cap) return finish();
      continue;
    }
    const double old_width = std::abs(b - a);
    if (finite(yn)) {
      offer_best(xn, yn);
      // The new point replaces the end that has its sign, so the sign change stays inside.
      if (negative(yn) == negative(ya)) {
        a = xn, ya = yn;
      } else {
        b = xn, yb = yn;
      }
    } else if (std::abs(ya) < std::abs(yb)) {
      b = xn;
    } else {
      a = xn;
    }
    const double width = std::abs(b - a);
    stall = width > old_width / 2.0 ? stall + 1 : 0;
    ++iterations;
    // The ends are now about as close as doubles of this size allow, some 2e-13 near 1000. A jump
    // across the target ends here without converging.
    if (width <= (std::max(std::abs(a), std::abs(b)) + 1.0) * std::numeric_limits<double>::epsilon()) return finish();
    xp = xc, yp = yc, xc = xn, yc = yn;
    if (iterations >= cap) return finish();
  }
}

std::vector<CommandSpec> goal_seek_rows() {
  return {
      {.id = "data.goalSeek",
       .label = "Goal Seek…",
       .menu = {"Data", "Forecast", "What-If Analysis"},
       .params = "{set: \"B5\" (formula cell), to: number, changing: \"B2\" (constant cell)} → {value, result, "
                 "iterations, converged}. Secant search with bisection once the answer is bracketed; stops within "
                 "Maximum Change (0.001) or after Maximum Iterations (100) from File › Options › Formulas. Writes "
                 "the found value into `changing`.",
       .enabled = enabled_when_workbook_open,
       .run = run_data_goal_seek,
       .params_spec = &GoalSeekParams::record_spec},
  };
}

}  // namespace tabulon::engine::whatif
