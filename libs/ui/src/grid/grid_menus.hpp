// The grid's context menus (column header, row header, cell) and the in-cell list drop-down of
// a list validation. Each menu is a table of entries; the entry that inserts copied or cut
// cells joins a menu only while the engine holds a copy, and reads as the copy allows.
//
//   const auto entries = cell_menu_entries(app.engine);     // with "Insert Copied Cells…" after a copy
//   run_grid_menu_entry(app, entries[0]);                    // "Cut": the clipboard's cut
//   grid_menus_frame(app, state, geometry);                  // each frame, after the grid
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "grid/grid_geometry.hpp"
#include "sent/sent_command.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::ui {
class App;
}

namespace tabulon::ui::grid {

struct GridState;

/// What choosing an entry does: run its command (the clipboard's own for cut, copy and paste),
/// open its dialog, or filter by the active cell's shown value.
/// An object's menu adds: a command on the object (its kind and id added to the parameters, or
/// the slicer's id), a dialog on the chart, the chart's format pane, the chart-type list beside
/// the menu and the text box's editor.
enum class MenuAction : std::uint8_t {
  Command, Dialog, FilterByValue, OnObject, OnSlicer, ChartDialog, ChartPane, ChartTypes, EditText
};

/// One entry of a grid menu: the label's `tr` key ("-" for a separator) and its target.
struct GridMenuEntry {
  std::string_view label;
  RowCommand target;
  MenuAction action = MenuAction::Command;
};

/// The fixed tables, each without the insert-copied entry.
[[nodiscard]] std::span<const GridMenuEntry> column_header_menu() noexcept;
[[nodiscard]] std::span<const GridMenuEntry> row_header_menu() noexcept;
[[nodiscard]] std::span<const GridMenuEntry> cell_menu() noexcept;
/// The menus of the objects on the sheet, by kind: "chart", "image", "shape" ("textBox" for a
/// text box), "slicer"; empty for any other kind.
[[nodiscard]] std::vector<GridMenuEntry> object_menu(std::string_view kind);
/// The three forms of the insert-copied entry ("Insert Cut Cells", "Insert Copied Cells",
/// "Insert Copied Cells…").
[[nodiscard]] std::span<const GridMenuEntry> insert_copied_entries() noexcept;
/// The insert-copied entry the engine's clipboard allows for the active document, if any.
[[nodiscard]] const GridMenuEntry* insert_copied_entry(const engine::Engine& engine);

/// A menu's entries this frame: the table with the insert-copied entry after its Insert.
[[nodiscard]] std::vector<GridMenuEntry> column_header_entries(const engine::Engine& engine);
[[nodiscard]] std::vector<GridMenuEntry> row_header_entries(const engine::Engine& engine);
[[nodiscard]] std::vector<GridMenuEntry> cell_menu_entries(const engine::Engine& engine);

/// Runs a chosen entry (an object's entry on the object its menu was opened for).
void run_grid_menu_entry(App& app, const GridMenuEntry& entry);

/// The list drop-down's width for a cell that wide: at least 100 points.
[[nodiscard]] float list_dropdown_width(float cell_width) noexcept;
/// The height of the list drop-down's item list: every item whole, at most 200 points, past
/// which the list scrolls.
[[nodiscard]] float list_dropdown_height(std::size_t items, float line, float spacing) noexcept;

/// The list drop-down asked for, for this frame; closed by a pick, Escape or a click outside.
void list_dropdown_frame(App& app, GridState& state, const GridGeometry& g);

/// Shows the open header menu, cell menu and list drop-down for this frame and closes them.
void grid_menus_frame(App& app, GridState& state, const GridGeometry& g);

}  // namespace tabulon::ui::grid
