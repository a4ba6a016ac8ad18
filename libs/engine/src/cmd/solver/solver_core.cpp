/*
 * Turns a candidate point into numbers that solver methods can compare. evaluate_model writes the
 * coordinates into the variable cells, recalculates through the what-if snapshot and reads the
 * objective and constraint cells back; objective_as_minimum folds that into one quantity to
 * minimise and one violation. The context carries the evaluation count and limit from call to
 * call, so an evaluation can yield nothing and callers must handle that. clamp_point_to_bounds
 * stands apart and evaluates nothing.
 */
#include "cmd/solver/solver_core.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabulon::engine::solver {

namespace {

constexpr double kCoreInf = std::numeric_limits<double>::infinity();

}  // namespace

double value_as_number(const core::Value& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (v.is_empty()) return 0.0;
  return std::numeric_limits<double>::quiet_NaN();
}

core::Value point_cell_value(double x) {
  if (!std::isfinite(x)) return core::Value::error(core::CellError::Num);
  return core::Value::number(x == 0.0 ? 0.0 : x);  // never a negative zero
}

double round_half_away(double x) noexcept { return std::round(x); }

std::optional<ModelEvaluation> evaluate_model(SolverContext& context, std::span<const double> point) {
  if (context.evaluations >= context.evaluation_limit) return std::nullopt;
  ++context.evaluations;

  // Coordinates beyond the variable cells are not written to the sheet, though an objective that
  // is a coordinate of the point can still read them.
  const std::size_t n = std::min(point.size(), context.variables.size());
  std::vector<Substitution> edits;
  edits.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const core::CellRef cell = context.variables[i];
    edits.push_back({context.sheet, cell.row, cell.col, point_cell_value(point[i])});
  }

  const core::CellRef* objective_cell = std::get_if<core::CellRef>(&context.objective);
  const core::CellRef objective = objective_cell ? *objective_cell : core::CellRef{};
  std::vector<WhatIfCell> reads;
  reads.reserve(1 + 2 * context.rows.size());
  // Slot 0 is taken even when the objective is a coordinate and this cell is a mere placeholder,
  // so constraint values start at index 1 either way.
  reads.push_back({context.sheet, objective.row, objective.col});
  for (const ConstraintRow& row : context.rows) {
    reads.push_back({context.sheet, row.lhs.row, row.lhs.col});
    if (row.rhs_is_cell) reads.push_back({context.sheet, row.rhs_cell.row, row.rhs_cell.col});
  }

  const std::vector<core::Value> values = evaluate_with_edits(context.snapshot, edits, reads);
  // A recalculation that ran out of its time, or was cancelled, computed nothing usable and
  // spends the whole budget: the method ends at its limit instead of waiting that long for
  // every further point.
  const calc::EvalBudget& budget = context.snapshot.graph.budget;
  if (context.snapshot.graph.last_out_of_time_count > 0 || (budget.cancel != nullptr && budget.cancel->load())) {
    context.evaluation_limit = context.evaluations;
    return std::nullopt;
  }
  ModelEvaluation out;
  if (objective_cell) {
    out.objective = value_as_number(values[0]);
  } else {
    const std::size_t k = std::get<std::size_t>(context.objective);
    out.objective = k < point.size() ? point[k] : std::numeric_limits<double>::quiet_NaN();
  }
  // Once true this stays true; it remains unset while no evaluation has completed.
  context.objective_was_number = context.objective_was_number.value_or(false) || std::isfinite(out.objective);
  out.residuals.reserve(context.rows.size());
  std::size_t at = 1;
  // Walks the rows exactly as the reads were queued: one value for a constant right side, two for
  // a cell. A change to either loop must be made in both.
  for (const ConstraintRow& row : context.rows) {
    const double left = value_as_number(values[at++]);
    const double right = row.rhs_is_cell ? value_as_number(values[at++]) : row.rhs_constant;
    out.residuals.push_back(left - right);
  }
  return out;
}

std::optional<double> objective_at_point(SolverContext& context, std::span<const double> point) {
  // The largest value is left alone because adding one would wrap the limit to zero.
  if (context.evaluation_limit != std::numeric_limits<std::uint64_t>::max()) ++context.evaluation_limit;
  auto eval = evaluate_model(context, point);
  if (!eval) return std::nullopt;
  return eval->objective;
}

std::optional<EvaluatedPoint> objective_as_minimum(SolverProblem& problem, std::span<const double> point) {
  auto eval = evaluate_model(*problem.context, point);
  if (!eval) return std::nullopt;
  double f = eval->objective;
  switch (problem.goal) {
    case SolverGoal::Max: f = -f; break;
    case SolverGoal::Min: break;
    case SolverGoal::ValueOf: f = (f - problem.target) * (f - problem.target); break;
  }
  // Mapped after the goal is applied, so an infinite objective ranks worst for Max too, where
  // negation alone would make it the best.
  if (!std::isfinite(f)) f = kCoreInf;

  double violation = 0.0;
  bool finite = true;
  const std::size_t m = std::min(eval->residuals.size(), problem.relations.size());
  for (std::size_t i = 0; i < m; ++i) {
    double s = eval->residuals[i];
    // A residual of 3 violates a Le row by 3; in a Ge row it becomes -3 and counts as no
    // violation.
    if (problem.relations[i] == RowRelation::Ge) s = -s;
    if (!std::isfinite(s)) finite = false;
    const double v = problem.relations[i] == RowRelation::Eq ? std::fabs(s) : std::max(s, 0.0);
    if (!std::isnan(v)) violation = std::max(violation, v);
  }
  if (!finite || !std::isfinite(violation)) violation = kCoreInf;
  return EvaluatedPoint{std::vector<double>(point.begin(), point.end()), f, violation};
}

void clamp_point_to_bounds(const SolverProblem& problem, std::vector<double>& point) {
  for (std::size_t i = 0; i < point.size(); ++i) {
    const double lo = i < problem.lower.size() ? problem.lower[i] : -kCoreInf;
    const double hi = i < problem.upper.size() ? problem.upper[i] : kCoreInf;
    double x = point[i];
    if (!std::isfinite(x)) {
      x = lo;
    } else {
      x = std::min(std::max(x, lo), hi);
    }
    if (i < problem.integer.size() && problem.integer[i] != 0) {
      // Rounding can leave fractional bounds, so the result is held to the whole numbers inside
      // them: with bounds 0.5 and 3.7, 3.6 rounds to 4 and comes back to 3.
      x = std::min(std::max(round_half_away(x), std::ceil(lo)), std::floor(hi));
    }
    point[i] = x;
  }
}

}  // namespace tabulon::engine::solver
