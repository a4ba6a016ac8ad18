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

// Each file's rows, in listing order.
std::vector<CommandSpec> autosum_rows();               // autosum.cpp
std::vector<CommandSpec> catalogue_rows();             // catalogue.cpp
std::vector<CommandSpec> names_rows();                 // names_commands.cpp
std::vector<CommandSpec> names_from_selection_rows();  // names_from_selection.cpp
std::vector<CommandSpec> auditing_rows();              // auditing.cpp
std::vector<CommandSpec> evaluate_rows();              // evaluate.cpp
std::vector<CommandSpec> calculate_rows();             // calculate.cpp
std::vector<CommandSpec> calc_options_rows();          // calc_options.cpp

}  // namespace tabulon::engine::formulas
