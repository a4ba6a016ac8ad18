// The sheet module: rows, columns and cells inserted and deleted with everything that names
// them, and the commands on the sheets of a workbook. Each handler file holds its commands'
// rows; the module table gathers them.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::sheet {

/// The sheet module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> sheet_command_table();

// Each file's rows, in listing order: line_commands.cpp, move_columns.cpp, cell_commands.cpp,
// sheet_manage.cpp.
CommandRows line_rows, move_columns_rows, cell_rows, sheet_rows;

}  // namespace tabulon::engine::sheet
