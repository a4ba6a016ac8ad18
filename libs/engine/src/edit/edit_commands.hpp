// The edit module: its command table and the handlers the table's rows point to.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

/// The edit module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> edit_command_table();

// Cell entry.
EngineResult<JsonValue> run_cell_set(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_range_set_values(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_range_fill(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& cell_set_params();
const jsonbook::RecordSpec& range_set_values_params();

// History and the interface.
EngineResult<JsonValue> run_undo(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_redo(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_clear_clipboard(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_begin_edit(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& history_steps_params();

}  // namespace tabulon::engine
