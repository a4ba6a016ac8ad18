// How one cell looks before it is painted: its effective style (table formatting and the
// conditional formats laid over its own), the colours of its fill and font, and what the
// conditional formats draw in it; and how data bars and icons are drawn inside a cell.
//
//   engine::CondFormatCache cf;
//   CellVisual look = cell_visual(workbook, sheet_index, sheet, 1, 2, &cf);
//   if (look.has_fill) painter.fill_rect(rect, look.fill);
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>

#include "paint/painter.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui::cells {

/// One painted cell's look, built every frame.
struct CellVisual {
  model::Style style;
  bool has_fill = false;
  ImU32 fill = 0;
  ImU32 font_color = paint::rgb(0, 0, 0);
  std::optional<engine::CondFormatResult> outcome;  ///< none when no conditional format applies
};

/// An RGB colour as an opaque toolkit colour.
[[nodiscard]] constexpr ImU32 to_u32(model::Rgb8 c) { return paint::rgb(c.r, c.g, c.b); }
/// A stored colour on screen; `automatic` stands for Auto.
[[nodiscard]] ImU32 screen_color(const model::Workbook& workbook, const model::Color& color, model::Rgb8 automatic);

/// The look of a cell. Without a cache the conditional formats are left out.
[[nodiscard]] CellVisual cell_visual(const model::Workbook& workbook, std::size_t sheet_index,
                                     const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                     engine::CondFormatCache* cf);

/// The colour of icon `index` in a set of `count` icons (3 to 5).
[[nodiscard]] ImU32 icon_color(std::uint32_t count, std::uint64_t index);

/// A data bar inside the cell rectangle.
void paint_data_bar(paint::Painter& painter, paint::RectF cell, const engine::CfDataBar& bar);
/// An icon at the left of the cell rectangle; `scale` is the grid's points per sheet unit.
void paint_cf_icon(paint::Painter& painter, paint::RectF cell, const engine::CfIcon& icon, float scale);

}  // namespace tabulon::ui::cells
