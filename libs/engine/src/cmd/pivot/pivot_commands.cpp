/*
 * Gathers the rows returned by the pivot command groups into the module's one command table.
 */
#include "cmd/pivot/pivot_commands.hpp"

namespace tabulon::engine::pivot {

std::vector<CommandSpec> pivot_command_table() {
  return gather_rows({create_rows, calculated_field_rows, field_rows, value_settings_rows, item_rows, layout_rows, describe_rows, chart_rows});
}

}  // namespace tabulon::engine::pivot
