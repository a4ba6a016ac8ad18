// The sheet module: rows, columns and cells inserted and deleted with everything that names
// them, and the commands on the sheets of a workbook. Each handler file holds its commands'
// rows; the module table gathers them.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::sheet {

/// The sheet module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> sheet_command_table();

// Each file's rows, in listing order.
std::vector<CommandSpec> line_rows();          // line_commands.cpp
std::vector<CommandSpec> move_columns_rows();  // move_columns.cpp
std::vector<CommandSpec> cell_rows();          // cell_commands.cpp
std::vector<CommandSpec> sheet_rows();         // sheet_manage.cpp

}  // namespace tabulon::engine::sheet
