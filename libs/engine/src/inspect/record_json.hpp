// JSON forms of the model records that inspection results carry.
#pragma once

#include "tabulon/engine/json.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::inspect {

/// "Auto", {"Rgb": n} or {"Theme": [index, tint]}.
[[nodiscard]] JsonValue color_json(const model::Color& color);
/// {align, borders, fill, font, num_fmt, protection}.
[[nodiscard]] JsonValue style_json(const model::Style& style);
[[nodiscard]] JsonValue comment_json(const model::Comment& comment);
[[nodiscard]] JsonValue hyperlink_json(const model::Hyperlink& link);
/// {alt, bytes, mime}.
[[nodiscard]] JsonValue cell_picture_json(const model::CellPicture& picture);
/// One sheet's summary for "document.inspect".
[[nodiscard]] JsonValue sheet_summary_json(const model::Workbook& workbook, const model::Sheet& sheet);

}  // namespace tabulon::engine::inspect
