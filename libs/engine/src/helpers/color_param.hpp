// Colours given as command parameters: the one grammar every command that asks for a
// colour reads.
//
//   parse_color_param(JsonValue("#C00000"));                           // Rgb 0xC00000
//   parse_color_param(JsonValue::parse(R"({"theme":4,"tint":-0.25})"));  // Theme 4, tint -250
//   parse_color_param(JsonValue(16711680));                            // nothing
//   std::optional<ColorParam> color;   // a parameter: a string or a map, else a type error
#pragma once

#include <optional>

#include "tabulon/engine/json.hpp"
#include "tabulon/jsonbook/record.hpp"
#include "tabulon/model/color.hpp"

namespace tabulon::engine {

/// A colour parameter as given: a string or a map, read by `parse_color_param`.
struct ColorParam {
  JsonValue value;
};

/// A colour parameter: "none", "auto" or "automatic" in any letter case (the automatic
/// colour); a hex text "#RRGGBB" or "#AARRGGBB" (alpha ignored; surrounding white space and
/// any number of leading "#" allowed); or {"theme": 0.., "tint"?: -1..1} (index above 11
/// taken as 11, tint clamped, in thousandths toward zero). Nothing for anything else.
[[nodiscard]] std::optional<model::Color> parse_color_param(const JsonValue& value);
/// The colour of a parameter that may be left out: none when absent or unreadable.
[[nodiscard]] std::optional<model::Color> parse_color_param(const std::optional<ColorParam>& given);

}  // namespace tabulon::engine

namespace tabulon::jsonbook {

template <>
struct Codec<engine::ColorParam> {
  static ReadStatus read(Reader& reader, engine::ColorParam& out);
};
template <>
struct ShapeOf<engine::ColorParam> {
  static constexpr FieldShape shape{json_kind::kString | json_kind::kObject};
};

}  // namespace tabulon::jsonbook
