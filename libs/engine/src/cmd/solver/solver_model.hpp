// The Solver model as the user wrote it, and what the methods read of it: per-variable
// bounds and integer flags plus the constraint rows that are not plain bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cmd/solver/solver_core.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::solver {

enum class ConstraintRelation : std::uint8_t { Le, Eq, Ge, Int, Bin };

struct RhsAbsent {
  friend bool operator==(RhsAbsent, RhsAbsent) = default;
};
using ConstraintRhs = std::variant<RhsAbsent, double, std::vector<core::CellRef>>;

struct SolverConstraint {
  std::vector<core::CellRef> lhs;  ///< row-major, repeats kept
  std::string lhs_text;
  std::string rhs_text;
  ConstraintRhs rhs;  ///< absent exactly for int and bin
  ConstraintRelation relation = ConstraintRelation::Le;
};

struct EvolutionaryOptions {
  std::uint64_t population_size = 100;
  double mutation_rate = 0.075;
  std::uint64_t random_seed = 0;
  double convergence = 0.0001;
  std::uint64_t generations_without_improvement = 50;
  bool require_bounds = true;
};

struct SolverModel {
  SolverGoal goal = SolverGoal::Max;
  double target = 0.0;
  std::vector<core::CellRef> variables;  ///< as written, repeats removed
  std::string variables_text;
  std::vector<SolverConstraint> constraints;
  EvolutionaryOptions evolutionary;
  std::size_t sheet = 0;
  core::CellRef objective;
  bool non_negative = true;
  SolverMethod method = SolverMethod::Grg;
};

struct SolverBounds {
  std::vector<double> lower, upper;
  std::vector<std::uint8_t> integer;
  std::vector<ConstraintRow> rows;
};

/// Constant constraints on variable cells become bounds (only ever tightened); everything
/// else becomes rows, a range split cell by cell.
[[nodiscard]] SolverBounds derive_bounds(const SolverModel& model);

/// The formula text of the first name, in list order, called `name` (ASCII case ignored)
/// and scoped to the sheet or the workbook; trimmed, leading "=" removed.
[[nodiscard]] std::optional<std::string> named_text(std::span<const model::DefinedName> names, std::size_t sheet,
                                                    std::string_view name);

/// The numbers the listed cells of the model's sheet show with the point in the variables.
[[nodiscard]] std::vector<double> values_at_point(WhatIfSnapshot& snapshot, const SolverModel& m,
                                                  std::span<const double> point, std::span<const core::CellRef> cells);

/// "$B$5" for row 4, column 1.
[[nodiscard]] std::string absolute_a1_ref(std::uint32_t row, std::uint32_t col);

}  // namespace tabulon::engine::solver
