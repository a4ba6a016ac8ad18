// The slicer module: inserting slicers on tables, toggling their items, clearing and
// deleting them. Its rows sit beside their handlers in slicer_commands.cpp.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::slicer {

[[nodiscard]] std::vector<CommandSpec> slicer_command_table();

}  // namespace tabulon::engine::slicer
