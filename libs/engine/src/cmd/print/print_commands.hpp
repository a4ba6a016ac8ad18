// The print module: exporting as PDF, printing (the PDF handed to the system's spooler) and
// the print preview's page list, over one pipeline: options, pagination, the page renderer.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::print {

[[nodiscard]] std::vector<CommandSpec> print_command_table();

}  // namespace tabulon::engine::print
