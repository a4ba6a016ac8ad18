/*
 * Gathers the rows of the module's six row functions into one table.
 */
#include "cmd/extra/extra_commands.hpp"

namespace tabulon::engine::extra {

std::vector<CommandSpec> extra_command_table() {
  return gather_rows({view_rows, window_rows, ruler_rows, macro_rows, script_rows, function_library_rows});
}

}  // namespace tabulon::engine::extra
