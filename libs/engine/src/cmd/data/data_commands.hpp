// The data module: sorting, filters, removing duplicates, text to columns, data validation,
// outlines and subtotals. Each
// handler file holds its commands' rows; the module table gathers them.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::data {

/// The data module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> data_command_table();

// Each file's rows, in listing order: sort_commands.cpp, filter_commands.cpp,
// remove_duplicates.cpp, text_to_columns.cpp, validation_commands.cpp, outline_commands.cpp,
// subtotal_commands.cpp.
CommandRows sort_rows, filter_rows, remove_duplicates_rows, text_to_columns_rows, validation_rows, outline_rows,
    subtotal_rows;

}  // namespace tabulon::engine::data
