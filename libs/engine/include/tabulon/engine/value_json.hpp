// The JSON form of cell values in command results.
//
//   value_to_json(core::Value::number(2));                          // 2.0
//   value_to_json(core::Value::error(core::CellError::Div0));       // {"error":"#DIV/0!"}
//   value_to_json(core::Value());                                    // null
#pragma once

#include "tabulon/core/value.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

/// Empty and non-finite numbers null, texts strings, logicals booleans, errors
/// {"error": name}, arrays arrays of rows.
[[nodiscard]] JsonValue value_to_json(const core::Value& value);

}  // namespace tabulon::engine
