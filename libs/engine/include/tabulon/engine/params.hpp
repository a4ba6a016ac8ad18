// Small facts about parameter texts shared by the command readers: how a JSON value is named
// in a type error, and a reference's sheet prefix. Commands read their parameters as a struct
// (command_params.hpp).
//
//   SheetPrefix prefix = split_sheet_prefix("'Q3 Plan'!B2");   // {"Q3 Plan", "B2"}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

/// How a JSON value is named in a type error, in the words of the JSON readers: integer `5`,
/// string "x", boolean `true`, null, floating point `1.5`, sequence, map.
[[nodiscard]] std::string json_found_text(const JsonValue& value);

/// A sheet prefix cut at the last "!": the unquoted name (if any) and the rest.
struct SheetPrefix {
  std::optional<std::string> sheet;
  std::string_view rest;
};
[[nodiscard]] SheetPrefix split_sheet_prefix(std::string_view text);

}  // namespace tabulon::engine
