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

// Selection and go-to.
EngineResult<JsonValue> run_selection_set(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_move(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_next(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_row(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_column(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_current_region(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_select_all(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_go_to(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_go_to_special(Engine& engine, const JsonValue& params);

// Find and replace.
EngineResult<JsonValue> run_find(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_replace(Engine& engine, const JsonValue& params);

// History and the interface.
EngineResult<JsonValue> run_undo(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_redo(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_clear_clipboard(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_begin_edit(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& history_steps_params();
const jsonbook::RecordSpec& selection_set_params();

}  // namespace tabulon::engine
