// The formulas module: the function catalogue and Insert Function, AutoSum, one-off formula
// evaluation, Evaluate Formula, Calculate Now, the auditing commands, defined names and the
// calculation settings. Each handler file holds its commands' rows; the module table gathers
// them.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::formulas {

/// The formulas module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> formulas_command_table();

// Each file's rows, in listing order: autosum.cpp, catalogue.cpp, names_commands.cpp,
// names_from_selection.cpp, auditing.cpp, evaluate.cpp, calculate.cpp, calc_options.cpp.
CommandRows autosum_rows, catalogue_rows, names_rows, names_from_selection_rows, auditing_rows, evaluate_rows,
            calculate_rows, calc_options_rows;

}  // namespace tabulon::engine::formulas
