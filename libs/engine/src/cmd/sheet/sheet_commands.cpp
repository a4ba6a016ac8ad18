// The sheet module's command table: each handler file's rows, in listing order.
#include "cmd/sheet/sheet_commands.hpp"

namespace tabulon::engine::sheet {

std::vector<CommandSpec> sheet_command_table() {
  return gather_rows({line_rows, move_columns_rows, cell_rows, sheet_rows});
}

}  // namespace tabulon::engine::sheet
