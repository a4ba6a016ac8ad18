/*
 * Builds the charts command table by handing seven groups of rows to gather_rows.
 */
#include "cmd/charts/charts_commands.hpp"

namespace tabulon::engine::charts {

std::vector<CommandSpec> charts_command_table() {
  return gather_rows({create_rows, edit_rows, sparkline_rows, design_rows, data_rows, design_type_rows, format_rows});
}

}  // namespace tabulon::engine::charts
