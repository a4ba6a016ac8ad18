/*
 * Builds the list of commands for rows, columns, cells and sheets, tying each command id to its
 * display texts, its enabling test and its handler in namespace sheet. The table does no work on a
 * workbook itself: a handler runs when a caller takes its pointer from a row and passes an Engine
 * and JSON parameters. Parameter texts are plain strings, so the table itself does not check them
 * against what a handler reads, and a change on one side must be made on the other.
 */
#include "sheet/sheet_commands.hpp"

#include "helpers/clipboard_state.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine {

// The using-directive lets rows name handlers bare. A function with the same name and signature
// declared directly in tabulon::engine would make such a name ambiguous.
std::vector<CommandSpec> sheet_command_table() {
  using namespace sheet;
  // Shared by the rows except home.insertCopiedCells, which tests the clipboard instead.
  const auto on = enabled_when_workbook_open;
  // Rows are filled by position, so the order of the entries matters: swapping the two closing
  // flags would still compile. Both are true except for sheet.activate, sheet.next and
  // sheet.previous, which end in true, false. std::nullopt means no shortcut, and {} an empty menu
  // path.
  return {
      {"Ctrl+Shift+=", "home.insertRows", "Insert Sheet Rows", {"Home", "Cells", "Insert"}, "{rows?: \"3:5\", count?}",
       on, insert_rows, true, true},
      {std::nullopt, "home.insertColumns", "Insert Sheet Columns", {"Home", "Cells", "Insert"}, "{cols?: \"B:C\"}", on,
       insert_columns, true, true},
      {"Cmd+-", "home.deleteRows", "Delete Sheet Rows", {"Home", "Cells", "Delete"}, "{rows?}", on, delete_rows, true,
       true},
      {std::nullopt, "home.deleteColumns", "Delete Sheet Columns", {"Home", "Cells", "Delete"}, "{cols?}", on,
       delete_columns, true, true},
      {std::nullopt, "sheet.moveColumns", "Move Columns", {}, "{cols?: \"B:C\", before: zero-based column index}", on,
       move_columns, true, true},
      {std::nullopt, "home.insertCells", "Insert Cells…", {"Home", "Cells", "Insert"},
       "{range?, shift: right|down|row|column}", on, insert_cells, true, true},
      {std::nullopt, "home.insertCopiedCells", "Insert Copied Cells", {"Home", "Cells", "Insert"},
       "{at?: \"B3\", shift?: down|right}: inserts the copied cells at `at` (the active cell) and pastes them there. "
       "Whole copied rows or columns insert whole rows or columns; other blocks shift the cells at `at` down (default) "
       "or right. A cut of whole rows or columns moves them (Insert Cut Cells)",
       enabled_when_clipboard, insert_copied_cells, true, true},
      {std::nullopt, "home.deleteCells", "Delete Cells…", {"Home", "Cells", "Delete"},
       "{range?, shift: left|up|row|column}", on, delete_cells, true, true},
      {"Shift+F11", "home.insertSheet", "Insert Sheet", {"Home", "Cells", "Insert"}, "{name?, before?: index}", on,
       insert_sheet, true, true},
      {std::nullopt, "home.deleteSheet", "Delete Sheet", {"Home", "Cells", "Delete"}, "{sheet?}", on, delete_sheet, true,
       true},
      {std::nullopt, "sheet.rename", "Rename Sheet", {"Home", "Cells", "Format"}, "{sheet?, name}", on, rename, true,
       true},
      {std::nullopt, "sheet.move", "Move or Copy Sheet…", {"Home", "Cells", "Format"},
       "{sheet?, to: index, copy?: bool}", on, move, true, true},
      {std::nullopt, "sheet.tabColor", "Tab Color", {"Home", "Cells", "Format"}, "{sheet?, color: \"#FF0000\"|\"none\"}",
       on, tab_color, true, true},
      {std::nullopt, "sheet.hide", "Hide Sheet", {"Home", "Cells", "Format", "Hide & Unhide"}, "{sheet?}", on, hide,
       true, true},
      {std::nullopt, "sheet.unhide", "Unhide Sheet…", {"Home", "Cells", "Format", "Hide & Unhide"}, "{sheet}", on,
       unhide, true, true},
      {std::nullopt, "sheet.activate", "Activate Sheet", {}, "{sheet: index | name}", on, activate, true, false},
      {"Ctrl+PageDown", "sheet.next", "Next Sheet", {}, "{}", on, next, true, false},
      {"Ctrl+PageUp", "sheet.previous", "Previous Sheet", {}, "{}", on, previous, true, false},
  };
}

}  // namespace tabulon::engine
