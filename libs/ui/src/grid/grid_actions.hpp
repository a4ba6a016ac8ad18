// What the grid's pointer and keyboard input share: the buttons inside cells, the boundary and
// fill target under the pointer, selecting through "selection.set", pointing at references
// while a formula is typed, following a link, and folding a drag's undo steps into one.
//
//   const RangeRef target = fill_target_range(source, row, col);
//   select_range(app, RangeRef::single({2, 1}), /*additive=*/true, {2, 1});
//   coalesce_undo(app);   // after each live resize step
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grid/grid_geometry.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::ui {
class App;
}

namespace tabulon::ui::grid {

/// The filter button's square in a cell (empty when the cell has none).
[[nodiscard]] RectF filter_button_rect(const GridGeometry& g, const model::Sheet& sheet, std::uint32_t row,
                                       std::uint32_t col);
/// The cell whose filter button holds the point, edges included.
[[nodiscard]] std::optional<core::CellRef> filter_button_hit(const model::Sheet& sheet, const GridGeometry& g,
                                                             float x, float y);
/// The drop-down button of a list validation, just right of the cell; none when the cell has
/// none or its button would sit under the frozen panes.
[[nodiscard]] std::optional<RectF> validation_button_rect(const model::Sheet& sheet, const GridGeometry& g,
                                                          std::uint32_t row, std::uint32_t col);
/// The column (or row) boundary nearest the position, within the cell area's reach.
[[nodiscard]] std::uint32_t boundary_at(const GridGeometry& g, float pos, bool columns);
/// The range a fill handle dragged to the cell fills: the source extended along the axis the
/// pointer went furthest on (down on a tie); the source itself from inside it.
[[nodiscard]] core::RangeRef fill_target_range(const core::RangeRef& source, std::uint32_t row, std::uint32_t col);

/// Selects the range (added to the selection, or a second Ctrl-click taking it away, when
/// additive) with the active cell, through "selection.set".
void select_range(App& app, const core::RangeRef& range, bool additive, core::CellRef active);
/// Extends the last range to the cell under the point, or while pointing in a formula
/// rewrites the pointed reference.
void drag_extend_selection(App& app, const GridGeometry& g, float x, float y);
/// Whether a reference may be pointed at now: an open formula entry whose caret follows an
/// operator, a separator, an opening bracket or the reference pointed at last.
[[nodiscard]] bool can_point(const App& app);
/// Puts the range's reference into the formula being typed (replacing the one pointed at just
/// before); false when no reference may be pointed at now.
bool insert_point_reference(App& app, const core::RangeRef& range, std::string_view sheet_name,
                            std::size_t sheet_index);
/// Goes to a place in the workbook, asks before opening an address, or says why not.
void follow_hyperlink(App& app, std::string_view target);
/// Whether the active cell's number format is "checkbox".
[[nodiscard]] bool active_cell_is_checkbox(const model::Sheet& sheet, const App& app);
/// Merges the active document's last two undo steps when they carry the same label.
void coalesce_undo(App& app);

/// The active document, null when none is open.
[[nodiscard]] engine::Document* active_doc(App& app);

/// The cell area shrunk by one point, where a dragging pointer is read.
[[nodiscard]] core::CellRef clamped_cell_at(const GridGeometry& g, float x, float y);

}  // namespace tabulon::ui::grid
