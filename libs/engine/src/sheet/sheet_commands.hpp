// The sheet module: rows, columns and cells inserted and deleted with everything that names
// them, and the commands on the sheets of a workbook.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

// Returns a newly built vector by value on each call, so the caller owns its rows and may change
// them without affecting a later call.
[[nodiscard]] std::vector<CommandSpec> sheet_command_table();

namespace sheet {
// The handlers share one signature because the table stores them as interchangeable function
// pointers; a different parameter list here breaks the row that names it.
EngineResult<JsonValue> insert_rows(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> insert_columns(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> delete_rows(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> delete_columns(Engine& engine, const JsonValue& params);
// The table's parameter text mixes two notations: `cols` takes letters but `before` a zero-based
// index, so placing B:C in front of column E is before = 4.
EngineResult<JsonValue> move_columns(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> insert_cells(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> insert_copied_cells(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> delete_cells(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> insert_sheet(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> delete_sheet(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> rename(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> move(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> tab_color(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> hide(Engine& engine, const JsonValue& params);
// Unlike hide, its parameter text marks `sheet` as required.
EngineResult<JsonValue> unhide(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> activate(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> next(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> previous(Engine& engine, const JsonValue& params);
}  // namespace sheet

}  // namespace tabulon::engine
