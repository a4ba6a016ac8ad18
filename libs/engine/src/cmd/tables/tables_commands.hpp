// The tables module: creating tables, their style options and totals row, renaming,
// resizing and converting them, and the edit hook that keeps every table's column names
// equal to its header cells. Rows sit beside their handlers: table_create.cpp,
// table_options.cpp, table_edit.cpp.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::tables {

[[nodiscard]] std::vector<CommandSpec> tables_command_table();

// Rows of table_create.cpp, table_options.cpp and table_edit.cpp.
CommandRows create_rows, option_rows, edit_rows;

/// The edit hook: renames the columns whose header cells the edit touched (every header
/// after a structural edit), writes the unique names back into the cells and makes the
/// workbook's structured references follow.
void sync_table_headers_after_edit(Txn& txn, const model::Workbook& old_workbook);

}  // namespace tabulon::engine::tables
