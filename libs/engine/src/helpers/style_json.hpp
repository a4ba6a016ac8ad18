// The JSON form of a style and its colours, as the workbook form reads them back
// (`jsonbook::read_parsed<model::Style>`): inspection results show it, Format Cells merges
// partial styles into it.
//
//   JsonValue json = style_json(workbook.styles.get(id));
//   json["font"]["bold"] = true;
//   auto bold = jsonbook::read_parsed<model::Style>(json);   // the same style, bold
#pragma once

#include "tabulon/engine/json.hpp"
#include "tabulon/model/style.hpp"

namespace tabulon::engine {

/// "Auto", {"Rgb": n} or {"Theme": [index, tint]} (tint in thousandths).
[[nodiscard]] JsonValue color_json(const model::Color& color);
/// {align, borders, fill, font, num_fmt, protection}, every field present; enumerations by
/// their variant names.
[[nodiscard]] JsonValue style_json(const model::Style& style);

}  // namespace tabulon::engine
