// What the grid's pointer handlers share: the pointer as the grid reads it, the regions a
// double click compares, where a press lands, and the gestures on the sheet's objects and with
// the ink tools, which the pointer's frame (pointer_input.cpp) runs in their turn.
//
//   if (press_object(app, g, sheet, p, now)) return;   // an object under the press takes it
//   InkOutcome ink = pen_input(app, g, p, hovered);
#pragma once

#include <cstdint>

#include "grid/grid_geometry.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::ui {
class App;
}

namespace tabulon::ui::grid {

/// Regions a press can land in, for double clicks on the same thing.
enum class Region : std::uint8_t { Cell, ColumnBorder, RowBorder, FillHandle, Object };

struct Pointer {
  float x = 0.0f, y = 0.0f;  ///< mirrored on a right-to-left sheet
  bool ctrl = false, shift = false, alt = false;
};

/// Whether the point lies in the cells' area, its edges included.
[[nodiscard]] bool in_cells(const GridGeometry& g, float x, float y);
/// Whether the point is on the range's fill handle, where a pane shows it.
[[nodiscard]] bool on_fill_handle(const GridGeometry& g, const core::RangeRef& range, float x, float y);
/// Whether the point is within a few points of the range's outline, inside or out.
[[nodiscard]] bool on_selection_border(const GridGeometry& g, const core::RangeRef& range, float x, float y);
/// Whether the point is on the handle that drags the frozen columns' (rows') edge.
[[nodiscard]] bool on_column_freeze_handle(const GridGeometry& g, float x, float y);
[[nodiscard]] bool on_row_freeze_handle(const GridGeometry& g, float x, float y);
/// Whether the point is in the column (row) header strip.
[[nodiscard]] bool in_column_header(const GridGeometry& g, float x, float y);
[[nodiscard]] bool in_row_header(const GridGeometry& g, float x, float y);

/// Whether the point is near enough a rectangle's bottom-right corner to resize from it.
[[nodiscard]] bool near_corner(const RectF& r, float x, float y);
/// A press on an object selects it, and begins its drag or its double click; false when no
/// object lies under the press (the selected chart is then forgotten).
bool press_object(App& app, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p, double now);
/// One frame of an object drag.
void object_step(App& app, const GridGeometry& g, const Pointer& p);

/// What an ink tool made of the pointer: nothing (no tool, or the press was not on the cells),
/// taken (a stroke drawn or erased, or being so), or a click that is no stroke, which selects as
/// a click without the tool does.
enum class InkOutcome : std::uint8_t { None, Taken, Click };
/// The pen's part of the frame.
InkOutcome pen_input(App& app, const GridGeometry& g, const Pointer& p, bool hovered);
/// The eraser's part of the frame.
InkOutcome eraser_input(App& app, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p, bool hovered);
/// The ink tool put away where nothing shows it is armed.
void put_away_ink_elsewhere(App& app);

}  // namespace tabulon::ui::grid
