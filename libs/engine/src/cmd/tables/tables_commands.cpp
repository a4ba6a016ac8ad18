/*
 * Joins the create, option and edit rows into one list.
 */
#include "cmd/tables/tables_commands.hpp"

namespace tabulon::engine::tables {

std::vector<CommandSpec> tables_command_table() { return gather_rows({create_rows, option_rows, edit_rows}); }

}  // namespace tabulon::engine::tables
