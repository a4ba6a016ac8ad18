// The file module: new, open, save, save as, encode, close, export, properties, options
// and switching windows.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

/// The file module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> file_command_table();

}  // namespace tabulon::engine
