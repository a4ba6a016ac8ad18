// The what-if module: goal seek, data tables and scenarios, each computed on a private
// what-if snapshot and written to the document in one edit at the end; the advanced filter
// and consolidation, which read the snapshot and write static values; the forecast sheet.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::whatif {

// advanced_filter.cpp, consolidate.cpp, goal_seek.cpp, scenarios.cpp, data_table.cpp, forecast_sheet.cpp
CommandRows advanced_filter_rows, consolidate_rows, goal_seek_rows, scenario_rows, data_table_rows,
    forecast_sheet_rows;

[[nodiscard]] std::vector<CommandSpec> whatif_command_table();

/// Where a goal seek ended: the best trial value, its distance from the target (NaN when
/// the formula gave no number), the steps taken and whether the distance is within tolerance.
struct GoalSeekOutcome {
  double x = 0.0;
  double f = 0.0;
  std::uint32_t iterations = 0;
  bool converged = false;
};

/// Secant steps with a cap on each jump, bisection once the target is bracketed; at most
/// 10,000 steps whatever `max_iterations` says.
[[nodiscard]] GoalSeekOutcome goal_seek_search(double start, const std::function<double(double)>& objective,
                                               std::uint32_t max_iterations, double max_change);

}  // namespace tabulon::engine::whatif
