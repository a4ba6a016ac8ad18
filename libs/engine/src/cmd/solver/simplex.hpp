// The linear method: the model measured through the evaluation core (one evaluation at the
// start, one per variable, one probe), then a dense two-phase tableau simplex, with branch
// and bound on top when variables must be integers.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "cmd/solver/solver_core.hpp"
#include "cmd/solver/solver_model.hpp"

namespace tabulon::engine::solver {

struct LinearRow {
  std::vector<double> coefficients;  ///< a missing coefficient is 0
  RowRelation relation = RowRelation::Le;
  double rhs = 0.0;
};

struct LinearModel {
  std::vector<double> objective;  ///< minimised: objective · x
  std::vector<LinearRow> rows;
  std::uint64_t* budget = nullptr;  ///< work shared by every simplex run of one solve
};

/// Outcome of the measuring step: a linear model, or the outcome that ends the solve.
struct LinearBuild {
  std::optional<LinearModel> model;
  SolveOutcome outcome;
  std::uint64_t budget = 0;
};

/// Measures the model at `start` (n + 2 evaluations) and builds the linear program.
[[nodiscard]] LinearBuild build_linear_model(SolverContext& context, SolverGoal goal, double target,
                                             std::span<const double> start);

[[nodiscard]] SolveOutcome simplex_lp(const LinearModel& model, std::span<const double> lower,
                                      std::span<const double> upper);

/// 0 optimal, 1 unbounded, 2 work budget spent.
int simplex_iterate(std::vector<std::vector<double>>& rows, std::vector<std::size_t>& basis,
                    std::vector<double>& objective, const std::vector<std::uint8_t>& allowed,
                    std::uint64_t& budget);
void simplex_pivot(std::vector<std::vector<double>>& rows, std::vector<double>& objective,
                   std::size_t pivot_row, std::size_t pivot_col);
/// Negates every row whose right-hand side is negative (or NaN), exchanging Le and Ge.
void collect_rows_with_nonnegative_rhs(std::vector<LinearRow>& rows);

using RelaxationSolver = std::function<SolveOutcome(const std::vector<double>&, const std::vector<double>&)>;

/// Depth-first branch and bound over the integer flags around a relaxation solver.
[[nodiscard]] SolveOutcome branch_and_bound(const std::vector<double>& lower, const std::vector<double>& upper,
                                            const std::vector<std::uint8_t>& integer, std::size_t node_limit,
                                            double optimality, const RelaxationSolver& relax);

/// Checks the bounds and runs the method: the linear one (branch and bound for integers),
/// GRG Nonlinear (branch and bound on top for integers) or the Evolutionary search.
[[nodiscard]] SolveOutcome solve(SolverContext& context, SolverGoal goal, double target, SolverMethod method,
                                 std::span<const double> start, const std::vector<double>& lower,
                                 const std::vector<double>& upper, const std::vector<std::uint8_t>& integer,
                                 double optimality, const EvolutionaryOptions& options = {});

}  // namespace tabulon::engine::solver
