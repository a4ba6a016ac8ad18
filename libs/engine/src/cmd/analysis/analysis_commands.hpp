// The analysis module's table: data.analysisToolPak.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::analysis {

[[nodiscard]] std::vector<CommandSpec> analysis_command_table();

}  // namespace tabulon::engine::analysis
