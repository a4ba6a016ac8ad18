// Colours given as command parameters: the one grammar every command that asks for a
// colour reads.
//
//   parse_color_param(JsonValue("#C00000"));                           // Rgb 0xC00000
//   parse_color_param(JsonValue::parse(R"({"theme":4,"tint":-0.25})"));  // Theme 4, tint -250
//   parse_color_param(JsonValue(16711680));                            // nothing
#pragma once

#include <optional>

#include "tabulon/engine/json.hpp"
#include "tabulon/model/color.hpp"

namespace tabulon::engine {

/// A colour parameter: "none", "auto" or "automatic" in any letter case (the automatic
/// colour); a hex text "#RRGGBB" or "#AARRGGBB" (alpha ignored; surrounding white space and
/// any number of leading "#" allowed); or {"theme": 0.., "tint"?: -1..1} (index above 11
/// taken as 11, tint clamped, in thousandths toward zero). Nothing for anything else.
[[nodiscard]] std::optional<model::Color> parse_color_param(const JsonValue& value);

}  // namespace tabulon::engine
