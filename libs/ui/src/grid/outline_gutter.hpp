// The outline gutter: numbered level buttons, a +/− button on each group's summary line and a
// bracket along each expanded group, in a band left of the row headers (row groups) and above
// the column headers (column groups). One layout serves drawing and hit testing.
//
//   outline::gutter(painter, g, sheet, palette);                  // each frame, after the headers
//   if (auto button = outline::hit(g, sheet, x, y)) app.dispatch(outline::button_command(*button));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid_geometry.hpp"
#include "paint/painter.hpp"
#include "paint/ui_palette.hpp"
#include "sent/sent_command.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::ui::grid::outline {

enum class ButtonKind : std::uint8_t { Level, Toggle };

/// One button of the gutter with its square on the screen. A level button carries `level`
/// (1 to highest + 1); a toggle (+/−) button its group's lines, level and collapsed state.
struct OutlineButton {
  ButtonKind kind = ButtonKind::Level;
  bool rows = true;  ///< the axis: rows, else columns
  std::uint8_t level = 1;
  std::uint32_t first = 0, last = 0;
  bool collapsed = false;  ///< every line of the group is hidden
  RectF rect;
};

/// The line along an expanded group, and the tick at its first line when that line is in view.
struct OutlineBracket {
  ImVec2 from, to;
  std::optional<std::pair<ImVec2, ImVec2>> tick;
};

struct OutlineLayout {
  std::vector<OutlineButton> buttons;
  std::vector<OutlineBracket> brackets;
};

/// The distance between two level positions: round(15 × max(zoom, 0.75)).
[[nodiscard]] float level_pitch(const GridGeometry& g) noexcept;

/// The gutter's buttons and brackets, rows first, then columns.
[[nodiscard]] OutlineLayout buttons(const GridGeometry& g, const model::Sheet& sheet);
/// The button whose square grown by 1.5 points holds the point; none outside the gutter bands.
[[nodiscard]] std::optional<OutlineButton> hit(const GridGeometry& g, const model::Sheet& sheet, float x, float y);
/// A level's number, "+" on a collapsed group, "−" on an expanded one.
[[nodiscard]] std::string button_label(const OutlineButton& button);
/// What a click on the button sends: show levels, or show or hide a group's detail.
[[nodiscard]] SentCommand button_command(const OutlineButton& button);
/// Draws the gutter bands, their separators, the brackets and the buttons.
void gutter(paint::Painter& painter, const GridGeometry& g, const model::Sheet& sheet, const paint::UiPalette& palette);

}  // namespace tabulon::ui::grid::outline
