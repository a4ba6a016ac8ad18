// The JSON value of command parameters, results and the action log, and the JSON form of
// cell values in command results.
//
//   JsonValue params = JsonValue::parse(R"({"range": "A1:B2"})");
//   params["on"] = true;                      // dump(): {"on":true,"range":"A1:B2"}
//   value_to_json(core::Value::error(core::CellError::Div0));   // {"error":"#DIV/0!"}
#pragma once

#include "tabulon/core/value.hpp"
#include "tabulon/jsonbook/json_value.hpp"

namespace tabulon::engine {

/// The program's one JSON value type, which lives with the JSON readers below the engine.
using JsonValue = jsonbook::JsonValue;

/// Empty and non-finite numbers null, texts strings, logicals booleans, errors
/// {"error": name}, arrays arrays of rows.
[[nodiscard]] JsonValue value_to_json(const core::Value& value);

}  // namespace tabulon::engine
