// The file module: new, open, save, save as, encode, close, export, properties, options
// and switching windows. Each handler file holds its commands' rows; the module table
// gathers them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

/// The file module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> file_command_table();

namespace file {

// Each file's rows, in listing order: open_commands.cpp, save_commands.cpp, document_commands.cpp,
// get_data.cpp (get_data).
CommandRows open_rows, save_rows, document_rows, get_data_rows;

}  // namespace file

/// The message shown after an open with import warnings: the first five (the password note
/// left out), then how many more there were; nothing without warnings.
[[nodiscard]] std::optional<std::string> import_warning_message(const std::vector<std::string>& warnings);

}  // namespace tabulon::engine
