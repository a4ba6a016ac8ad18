/*
 * Turns the engine's resolved look of a cell into toolkit colours, and draws data bars and
 * conditional-format icons inside a cell rectangle. The look is gathered into one value by
 * cell_visual, which sends the font colour through the workbook's theme; the paint functions work
 * from engine results alone and keep no state between calls.
 */
#include "cells/cell_visual.hpp"

namespace tabulon::ui::cells {

ImU32 screen_color(const model::Workbook& workbook, const model::Color& color, model::Rgb8 automatic) {
  return to_u32(engine::resolve_color(workbook.theme, color, automatic));
}

CellVisual cell_visual(const model::Workbook& workbook, std::size_t sheet_index, const model::Sheet& sheet,
                       std::uint32_t row, std::uint32_t col, engine::CondFormatCache* cf) {
  engine::CellLook look = engine::effective_style_with_conditional(workbook, sheet_index, sheet, row, col, cf);
  CellVisual visual;
  visual.has_fill = look.display_fill.has_value();
  // Without a display fill this stays 0, so has_fill must be tested before the colour is used.
  if (visual.has_fill) visual.fill = to_u32(*look.display_fill);
  visual.font_color = screen_color(workbook, look.style.font.color, {0, 0, 0});
  // Moved only after the font colour has been read from the same style.
  visual.style = std::move(look.style);
  visual.outcome = std::move(look.conditional);
  return visual;
}

ImU32 icon_color(std::uint32_t count, std::uint64_t index) { return to_u32(engine::cf_icon_color(count, index)); }

void paint_data_bar(paint::Painter& painter, paint::RectF cell, const engine::CfDataBar& bar) {
  const float left = cell.left + 2.0f, top = cell.top + 2.0f;
  // The length scales the width left inside a margin of 2 on each side: 0.5 in a cell 104 wide
  // gives a bar 50 wide.
  const paint::RectF r{left, top, left + bar.length * (cell.width() - 4.0f), top + cell.height() - 4.0f};
  const ImU32 color = to_u32(bar.color);
  if (!bar.gradient) {
    painter.fill_rect(r, color);
    return;
  }
  // One quarter colour and three quarters white: 0 becomes 191 and 255 stays 255. The sum is
  // computed as int, so it cannot wrap before the cast.
  const auto light = [](std::uint8_t c) { return static_cast<std::uint8_t>((c + 765) / 4); };
  painter.gradient_rect(r, color, paint::rgb(light(bar.color.r), light(bar.color.g), light(bar.color.b)));
  painter.stroke_rect(paint::RectF{r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f}, color, 1.0f);
}

void paint_cf_icon(paint::Painter& painter, paint::RectF cell, const engine::CfIcon& icon, float scale) {
  using Shape = engine::CfIconLook::Shape;
  const engine::CfIconLook look = engine::cf_icon_look(icon);
  const ImU32 color = to_u32(look.color);
  const float side = engine::kCfIconSide * scale, h = side / 2.0f;
  const float cx = cell.left + engine::kCfIconInset + h, cy = (cell.top + cell.bottom) / 2.0f;
  switch (look.shape) {
    case Shape::ArrowUp:
      // With h = 10 the tip is 10 above the centre and the base 1 below it.
      painter.fill_triangle({cx, cy - h}, {cx - h, cy + 0.1f * h}, {cx + h, cy + 0.1f * h}, color);
      return;
    case Shape::ArrowDown:
      painter.fill_triangle({cx, cy + h}, {cx - h, cy - 0.1f * h}, {cx + h, cy - 0.1f * h}, color);
      return;
    case Shape::ArrowSide:
      painter.fill_triangle({cx + h, cy}, {cx - 0.1f * h, cy - h}, {cx - 0.1f * h, cy + h}, color);
      return;
    case Shape::Level: {
      painter.stroke_circle({cx, cy}, h - 0.5f, color, 1.0f);
      const float left = cx - h + 2.0f, bottom = cy + h - 2.0f;
      // Grows upward from the bottom: side 16 and level 0.5 give a height of 6.
      const float height = look.level * (side - 4.0f);
      painter.fill_rect(paint::RectF{left, bottom - height, left + side - 4.0f, bottom},
                        to_u32(engine::kCfIconLevelFill), 1.0f);
      return;
    }
    case Shape::Dot: painter.fill_circle({cx, cy}, h - 0.5f, color); return;
  }
}

}  // namespace tabulon::ui::cells
