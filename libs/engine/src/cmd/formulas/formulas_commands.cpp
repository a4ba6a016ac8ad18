// The formulas module's command table: each handler file's rows, in listing order.
#include "cmd/formulas/formulas_commands.hpp"

namespace tabulon::engine::formulas {

std::vector<CommandSpec> formulas_command_table() {
  return gather_rows({autosum_rows, catalogue_rows, names_rows, names_from_selection_rows, auditing_rows,
                      evaluate_rows, calculate_rows, calc_options_rows});
}

}  // namespace tabulon::engine::formulas
