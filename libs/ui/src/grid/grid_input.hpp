// The grid's input in one frame, after the grid was laid out and painted: the pointer's
// presses, drags and releases, then the frame's keys and typed text.
//
//   grid_input(app, platform, geometry, sheet, hovered);   // once per frame, from grid_ui
#pragma once

#include <string>

#include "grid/grid_geometry.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::ui {
class App;
class Platform;
}

namespace tabulon::ui::grid {

/// Two clicks on one cell this close together (milliseconds of the platform's clock) are a
/// double click.
inline constexpr double kDoubleClickMs = 450.0;

/// The pointer's half: selections, drags and their commands. `hovered`: the grid area holds
/// the pointer and nothing lies over it.
void grid_pointer_input(App& app, Platform& platform, const GridGeometry& g, const model::Sheet& sheet, bool hovered);
/// The keyboard's half: copy, cut and paste, typing to begin an entry, then the key tables.
void grid_key_input(App& app, Platform& platform, const GridGeometry& g, const model::Sheet& sheet);

/// The size tip while a column is resized: the width in characters (from the unrounded width
/// in sheet units) and the rounded width.
[[nodiscard]] std::string column_width_tip(double width);
/// The size tip while a row is resized: the height in points and the rounded height.
[[nodiscard]] std::string row_height_tip(double height);

}  // namespace tabulon::ui::grid
