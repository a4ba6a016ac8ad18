// The Solver module: "data.solver" (solve a model given as parameters or saved with the
// sheet, keep or restore the cells, save the model, write report sheets) and
// "data.solverReport" (report sheets for a solution without solving). Their rows sit beside
// their handlers in solver_commands.cpp.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::solver {

[[nodiscard]] std::vector<CommandSpec> solver_command_table();

}  // namespace tabulon::engine::solver
