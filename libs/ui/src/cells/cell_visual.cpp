#include "cells/cell_visual.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include "tabulon/core/ascii.hpp"

namespace tabulon::ui::cells {
namespace {

constexpr model::Rgb8 kIconLow{209, 59, 47};
constexpr model::Rgb8 kIconMiddle{242, 184, 46};
constexpr model::Rgb8 kIconHigh{46, 158, 79};
constexpr ImU32 kIconGrey = paint::rgb(160, 160, 160);
constexpr ImU32 kLevelBar = paint::rgb(43, 124, 211);

std::uint8_t channel_between(std::uint8_t from, std::uint8_t to, double t) {
  const double v = from + (static_cast<double>(to) - from) * t;
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

ImU32 screen_color(const model::Workbook& workbook, const model::Color& color, model::Rgb8 automatic) {
  return to_u32(engine::resolve_color(workbook.theme, color, automatic));
}

CellVisual cell_visual(const model::Workbook& workbook, std::size_t sheet_index, const model::Sheet& sheet,
                       std::uint32_t row, std::uint32_t col, engine::CondFormatCache* cf) {
  engine::CellLook look = engine::effective_style_with_conditional(workbook, sheet_index, sheet, row, col, cf);
  CellVisual visual;
  visual.has_fill = look.display_fill.has_value();
  if (visual.has_fill) visual.fill = to_u32(*look.display_fill);
  visual.font_color = screen_color(workbook, look.style.font.color, {0, 0, 0});
  visual.style = std::move(look.style);
  visual.outcome = std::move(look.conditional);
  return visual;
}

ImU32 icon_color(std::uint32_t count, std::uint64_t index) {
  if (count <= 3) {
    switch (index) {
      case 0: return to_u32(kIconLow);
      case 1: return to_u32(kIconMiddle);
      case 2: return to_u32(kIconHigh);
      default: return kIconGrey;
    }
  }
  const double t = static_cast<double>(index) / static_cast<double>(count - 1);
  return paint::rgb(channel_between(kIconLow.r, kIconHigh.r, t), channel_between(kIconLow.g, kIconHigh.g, t),
                    channel_between(kIconLow.b, kIconHigh.b, t));
}

void paint_data_bar(paint::Painter& painter, paint::RectF cell, const engine::CfDataBar& bar) {
  const float left = cell.left + 2.0f, top = cell.top + 2.0f;
  const paint::RectF r{left, top, left + bar.length * (cell.width() - 4.0f), top + cell.height() - 4.0f};
  const ImU32 color = to_u32(bar.color);
  if (!bar.gradient) {
    painter.fill_rect(r, color);
    return;
  }
  const auto light = [](std::uint8_t c) { return static_cast<std::uint8_t>((c + 765) / 4); };
  painter.gradient_rect(r, color, paint::rgb(light(bar.color.r), light(bar.color.g), light(bar.color.b)));
  painter.stroke_rect(paint::RectF{r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f}, color, 1.0f);
}

void paint_cf_icon(paint::Painter& painter, paint::RectF cell, const engine::CfIcon& icon, float scale) {
  const std::uint32_t n = model::CfRule::IconSet::icon_count(icon.set);
  const ImU32 color = icon_color(n, icon.index);
  const float side = 12.0f * scale, h = side / 2.0f;
  const float cx = cell.left + 2.0f + h, cy = (cell.top + cell.bottom) / 2.0f;
  const std::string name = core::ascii_lower(icon.set);
  if (name.find("arrow") != std::string::npos) {
    if (icon.index == n - 1)
      painter.fill_triangle({cx, cy - h}, {cx - h, cy + 0.1f * h}, {cx + h, cy + 0.1f * h}, color);
    else if (icon.index == 0)
      painter.fill_triangle({cx, cy + h}, {cx - h, cy - 0.1f * h}, {cx + h, cy - 0.1f * h}, color);
    else
      painter.fill_triangle({cx + h, cy}, {cx - 0.1f * h, cy - h}, {cx - 0.1f * h, cy + h}, color);
    return;
  }
  if (name.find("rating") != std::string::npos || name.find("quarter") != std::string::npos) {
    painter.stroke_circle({cx, cy}, h - 0.5f, kIconGrey, 1.0f);
    const float left = cx - h + 2.0f, bottom = cy + h - 2.0f;
    const float height = static_cast<float>(icon.index) / static_cast<float>(n - 1) * (side - 4.0f);
    painter.fill_rect(paint::RectF{left, bottom - height, left + side - 4.0f, bottom}, kLevelBar, 1.0f);
    return;
  }
  painter.fill_circle({cx, cy}, h - 0.5f, color);
}

}  // namespace tabulon::ui::cells
