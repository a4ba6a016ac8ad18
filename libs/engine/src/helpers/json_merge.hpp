// Deep merge of JSON values: partial records (a style, a table, a chart) applied onto the
// JSON form of a whole one.
//
//   JsonValue base = JsonValue::parse(R"({"a": {"b": 1, "c": 2}})");
//   json_merge_deep(std::move(base), JsonValue::parse(R"({"a": {"c": 3}})"));
//   // {"a": {"b": 1, "c": 3}}
#pragma once

#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

/// Two objects merge key by key, recursively; otherwise the patch replaces the base whole
/// (arrays too). A null in the patch sets null; nothing is ever deleted.
[[nodiscard]] JsonValue json_merge_deep(JsonValue base, const JsonValue& patch);

}  // namespace tabulon::engine
