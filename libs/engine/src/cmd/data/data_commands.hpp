// The data module: sorting, removing duplicates, text to columns and data validation. Each
// handler file holds its commands' rows; the module table gathers them.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::data {

/// The data module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> data_command_table();

// Each file's rows, in listing order: sort_commands.cpp, remove_duplicates.cpp,
// text_to_columns.cpp, validation_commands.cpp.
CommandRows sort_rows, remove_duplicates_rows, text_to_columns_rows, validation_rows;

}  // namespace tabulon::engine::data
