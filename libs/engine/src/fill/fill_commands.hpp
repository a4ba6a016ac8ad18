// The fill commands of the edit module: fill down, right, up and left, Series…, AutoFill and
// Flash Fill. Their rows sit in the edit module's table; the work is done by the AutoFill,
// series and Flash Fill bodies beside this file.
#pragma once

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

EngineResult<JsonValue> run_fill_down(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_fill_right(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_fill_up(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_fill_left(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_auto_fill(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_fill_series(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_flash_fill(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& fill_range_params();
const jsonbook::RecordSpec& auto_fill_params();
const jsonbook::RecordSpec& fill_series_params();

}  // namespace tabulon::engine
