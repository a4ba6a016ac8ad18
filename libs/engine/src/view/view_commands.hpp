// The view module: how a sheet is shown (frozen panes, gridlines, headings, zeros,
// direction, zoom) and the formula-bar switch of the preferences.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

[[nodiscard]] std::vector<CommandSpec> view_command_table();

namespace view {
EngineResult<JsonValue> freeze_panes(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> freeze_top_row(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> freeze_first_column(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> unfreeze_panes(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> gridlines(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> headings(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> show_zeros(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> right_to_left(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> zoom(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> zoom100(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> zoom_to_selection(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> formula_bar(Engine& engine, const JsonValue& params);
}  // namespace view

}  // namespace tabulon::engine
