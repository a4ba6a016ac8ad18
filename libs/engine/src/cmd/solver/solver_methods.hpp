// The two methods that need no linear model: GRG Nonlinear (an augmented Lagrangian around a
// projected-gradient search, every derivative a finite difference) and the seeded
// Evolutionary search. Both see the workbook only through the evaluation core.
//
//   SolveOutcome o = grg_nonlinear(context, start, lower, upper, SolverGoal::Min, 0.0);
//   SolveOutcome e = evolutionary(context, start, lower, upper, integer, SolverGoal::Max, 0.0, options);
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "cmd/solver/solver_core.hpp"
#include "cmd/solver/solver_model.hpp"

namespace tabulon::engine::solver {

/// A local optimum from `start` within the bounds; `stop_reason` none, `not_linear` false.
[[nodiscard]] SolveOutcome grg_nonlinear(SolverContext& context, std::span<const double> start,
                                         std::span<const double> lower, std::span<const double> upper,
                                         SolverGoal goal, double target);

/// What the penalised objective of GRG Nonlinear is made of at one point.
struct PenaltyPoint {
  double f = 0.0;               ///< the objective in minimisation form (not mapped to infinity)
  std::vector<double> s;        ///< residuals, negated for >= rows
};

/// The rows' relations and the goal the penalised objective is built from.
struct PenaltyEnvironment {
  SolverGoal goal = SolverGoal::Min;
  double target = 0.0;
  std::vector<RowRelation> relations;
  std::span<const double> lower, upper;
};

/// The gradient of the penalised objective by central (or one-sided, at a bound)
/// differences: two evaluations per variable with room to move; nothing once the budget is spent.
[[nodiscard]] std::optional<std::vector<double>> finite_difference_gradient(const PenaltyEnvironment& env,
                                                                            SolverContext& context,
                                                                            std::span<const double> point,
                                                                            std::span<const double> multipliers,
                                                                            double mu);

/// The genetic search with a compass polish; every random number comes from `options.random_seed`.
[[nodiscard]] SolveOutcome evolutionary(SolverContext& context, std::span<const double> start,
                                        std::span<const double> lower, std::span<const double> upper,
                                        std::span<const std::uint8_t> integer, SolverGoal goal, double target,
                                        const EvolutionaryOptions& options);

/// The child of parents `a` and `b`: a blend reaching a quarter beyond either parent, then a
/// Gaussian step of a tenth of the width with probability `mutation_rate`, coordinate by coordinate.
[[nodiscard]] std::vector<double> fold_random_points_in_bounds(std::span<const double> a, std::span<const double> b,
                                                               std::span<const double> widths, std::uint64_t& state,
                                                               double mutation_rate);
/// One uniform number in [0, 1) from the SplitMix64 state.
[[nodiscard]] double next_uniform(std::uint64_t& state) noexcept;

}  // namespace tabulon::engine::solver
