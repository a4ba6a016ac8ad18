// The Solver's view of the workbook: a point (one number per variable cell) written into a
// throw-away clone of the what-if snapshot, recalculated, and the objective and constraint
// cells read back. Every method sees the workbook only through `evaluate_model`, and every
// evaluation counts against the context's one limit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "core/whatif_snapshot.hpp"
#include "tabulon/core/cell_ref.hpp"

namespace tabulon::engine::solver {

enum class SolverGoal : std::uint8_t { Max, Min, ValueOf };
enum class SolverMethod : std::uint8_t { Simplex, Grg, Evolutionary };
enum class RowRelation : std::uint8_t { Le, Ge, Eq };

/// A constraint that is not a plain bound of a variable: lhs compared with a constant or a cell.
struct ConstraintRow {
  core::CellRef lhs;
  double rhs_constant = 0.0;
  bool rhs_is_cell = false;
  core::CellRef rhs_cell;
  RowRelation relation = RowRelation::Le;
};

/// The objective comes from a cell, or is the k-th coordinate of the point itself.
using ObjectiveSource = std::variant<core::CellRef, std::size_t>;

struct SolverContext {
  WhatIfSnapshot snapshot;
  std::vector<core::CellRef> variables;
  std::vector<ConstraintRow> rows;
  std::size_t sheet = 0;
  ObjectiveSource objective = core::CellRef{};
  std::uint64_t evaluations = 0;
  std::uint64_t evaluation_limit = 20000;
  /// Whether some evaluation gave the objective as a finite number; none until one read it.
  std::optional<bool> objective_was_number;
};

struct ModelEvaluation {
  std::vector<double> residuals;  ///< left minus right, one per row
  double objective = 0.0;
};

struct EvaluatedPoint {
  std::vector<double> point;
  double objective = 0.0;  ///< minimisation form; +infinity when not finite
  double violation = 0.0;  ///< largest row violation; +infinity when a residual is not finite
};

enum class StopReason : std::uint8_t { None, Converged, NoImprovement, Limit };

struct SolveOutcome {
  enum class Result : std::uint8_t { Solved, Infeasible, Unbounded, LimitWithoutFeasible };
  Result result = Result::Infeasible;
  std::vector<double> point;  ///< Solved only
  double objective = 0.0;     ///< the method's own objective value; Solved only
  bool completed = false;     ///< Solved only: false when a limit stopped the method
  bool not_linear = false;    ///< the linear method refused the model
  StopReason stop_reason = StopReason::None;

  [[nodiscard]] static SolveOutcome of(Result r) {
    SolveOutcome o;
    o.result = r;
    return o;
  }
  [[nodiscard]] static SolveOutcome solved(std::vector<double> x, double value, bool completed) {
    SolveOutcome o;
    o.result = Result::Solved;
    o.point = std::move(x);
    o.objective = value;
    o.completed = completed;
    return o;
  }
};

/// What a method works on: the goal, the rows' relations, the bounds, integer flags and the
/// context to evaluate through.
struct SolverProblem {
  SolverGoal goal = SolverGoal::Min;
  double target = 0.0;
  std::vector<RowRelation> relations;
  std::vector<double> lower, upper;
  std::vector<std::uint8_t> integer;
  SolverContext* context = nullptr;
};

/// One evaluation; nothing once the evaluation limit is spent.
[[nodiscard]] std::optional<ModelEvaluation> evaluate_model(SolverContext& context, std::span<const double> point);
/// Makes room for exactly one more evaluation and gives the raw objective at the point.
[[nodiscard]] std::optional<double> objective_at_point(SolverContext& context, std::span<const double> point);
/// The objective as a quantity to minimise and the largest violation at the point.
[[nodiscard]] std::optional<EvaluatedPoint> objective_as_minimum(SolverProblem& problem, std::span<const double> point);
/// Projects the point into the bounds (integer variables rounded half away from zero).
void clamp_point_to_bounds(const SolverProblem& problem, std::vector<double>& point);

/// A value read back as a number: logicals 1 or 0, empty 0; text, errors and arrays NaN.
[[nodiscard]] double value_as_number(const core::Value& v);
/// A coordinate as written into a variable cell: #NUM! when not finite, never -0.
[[nodiscard]] core::Value point_cell_value(double x);
/// Rounding half away from zero.
[[nodiscard]] double round_half_away(double x) noexcept;

}  // namespace tabulon::engine::solver
