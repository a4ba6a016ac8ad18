// The sheet module: commands on the sheets of a workbook (so far: switching the active one).
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

[[nodiscard]] std::vector<CommandSpec> sheet_command_table();

namespace sheet {
EngineResult<JsonValue> activate(Engine& engine, const JsonValue& params);
}  // namespace sheet

}  // namespace tabulon::engine
