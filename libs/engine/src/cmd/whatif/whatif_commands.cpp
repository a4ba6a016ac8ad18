// The what-if module's command table: each handler file's rows, in listing order.
#include "cmd/whatif/whatif_commands.hpp"

namespace tabulon::engine::whatif {

std::vector<CommandSpec> whatif_command_table() {
  return gather_rows({advanced_filter_rows, consolidate_rows, goal_seek_rows, scenario_rows, data_table_rows,
                      forecast_sheet_rows});
}

}  // namespace tabulon::engine::whatif
