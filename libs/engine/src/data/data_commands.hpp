// The data module: sorting, removing duplicates, text to columns and data validation.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

// Returns a newly built vector on each call.
[[nodiscard]] std::vector<CommandSpec> data_command_table();

namespace data {
// The handlers share one signature, engine and JSON parameters in, JSON value or error out, so the
// command table can name them directly in its rows. Changing the signature of one means changing
// what a table row accepts.
EngineResult<JsonValue> sort_ascending(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> sort_descending(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> sort(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> remove_duplicates(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> text_to_columns(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> validation(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> validate(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> circle_invalid(Engine& engine, const JsonValue& params);
}  // namespace data

}  // namespace tabulon::engine
