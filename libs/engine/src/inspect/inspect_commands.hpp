// The inspection module: read-only commands that report workbooks, ranges, cells, the
// selection, the history and the command list as JSON.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

/// The inspection module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> inspect_command_table();

namespace inspect {
EngineResult<JsonValue> inspect_workbook(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> read_range(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> get_cell(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> selection_stats(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> history_list(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> list_commands(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& read_range_params();
const jsonbook::RecordSpec& get_cell_params();
}  // namespace inspect

}  // namespace tabulon::engine
