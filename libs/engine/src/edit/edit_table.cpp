// The edit module's command table. Rows keep the listing order; each later group of
// editing commands adds its rows in its place.
#include "cmd/fill/fill_commands.hpp"
#include "edit/edit_commands.hpp"
#include "helpers/clipboard_state.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {

// Assembles the list in three pieces: the rows from cell entry to the clear commands, the fill
// module's rows, then find, replace, the format painter and cell editing. Pieces are only ever
// appended, so the position of a row in the source is its position in the result. Each call builds
// the whole list again and hands the caller its own vector.
std::vector<CommandSpec> edit_command_table() {
  // Fields go by position: shortcut or nullopt, id, title, menu path, parameter text, predicate,
  // handler, two flags and an optional function giving the parameter record. Rows such as
  // range.fill leave that last field at its default. The flags are adjacent booleans, so a swapped
  // pair still compiles. Paste is enabled with any open workbook, since its text can arrive as a
  // parameter, but Paste Special requires the clipboard predicate. Parameter texts containing
  // quotes are raw strings, which end at the first closing parenthesis followed by a quote.
  std::vector<CommandSpec> rows = {
      {std::nullopt, "cell.set", "Enter Cell", {},
       R"({cell?: "B2", input: "text, number or =formula", sheet?, array?: bool})", enabled_when_workbook_open,
       run_cell_set, true, true, cell_set_params},
      {std::nullopt, "range.setValues", "Set Values", {},
       R"({range?: "A1", values: [[...]] (rows of numbers/strings/bools/null; strings starting with = are formulas)})",
       enabled_when_workbook_open, run_range_set_values, true, true, range_set_values_params},
      {"Ctrl+Enter", "range.fill", "Fill Range With Input", {},
       "{range?, input}: enters the same input in every selected cell (relative formulas adjust)",
       enabled_when_workbook_open, run_range_fill, true, true},
      {std::nullopt, "selection.set", "Select", {}, R"({range: "A1:B2,D4" | cell, active?: "A1", sheet?})",
       enabled_when_workbook_open, run_selection_set, true, false, selection_set_params},
      {std::nullopt, "selection.move", "Move Selection", {},
       "{dr, dc, extend?: bool, jump?: bool (Ctrl+arrow), page?: bool}", enabled_when_workbook_open,
       run_selection_move, true, false},
      {std::nullopt, "selection.next", "Next Cell in Selection", {},
       "{forward?: true, byRow?: false} (Enter/Tab inside a selection)", enabled_when_workbook_open,
       run_selection_next, true, false},
      {"Cmd+A", "edit.selectAll", "Select All", {"Edit"}, "{} (current region first, then the whole sheet)",
       enabled_when_workbook_open, run_select_all, true, false},
      {"Ctrl+Shift+8", "selection.currentRegion", "Select Current Region", {}, "{}", enabled_when_workbook_open,
       run_selection_current_region, true, false},
      {"Shift+Space", "selection.row", "Select Entire Row", {}, "{}", enabled_when_workbook_open, run_selection_row,
       true, false},
      {"Ctrl+Space", "selection.column", "Select Entire Column", {}, "{}", enabled_when_workbook_open,
       run_selection_column, true, false},
      {"Ctrl+G", "edit.goTo", "Go To…", {"Home", "Editing", "Find & Select"},
       R"({reference: "B5" | "Sheet2!A1:C3" | name})", enabled_when_workbook_open, run_go_to, true, false},
      {std::nullopt, "edit.goToSpecial", "Go To Special…", {"Home", "Editing", "Find & Select"},
       "{kind: blanks|constants|formulas|comments|lastCell|currentRegion|visible|conditionalFormats|dataValidation|"
       "errors|numbers|text}",
       enabled_when_workbook_open, run_go_to_special, true, false},
      {"Cmd+Z", "edit.undo", "Undo", {"Edit"}, "{steps?: 1}", enabled_when_can_undo, run_undo, true, false,
       history_steps_params},
      {"Cmd+Y", "edit.redo", "Redo", {"Edit"}, "{steps?: 1}", enabled_when_can_redo, run_redo, true, false,
       history_steps_params},
      {"Cmd+C", "edit.copy", "Copy", {"Home", "Clipboard"},
       "{range?, html?: bool} → {range, text, html?} (html: a styled HTML table, only when requested and small "
       "enough)",
       enabled_when_workbook_open, run_copy, true, false, copy_params},
      {"Cmd+X", "edit.cut", "Cut", {"Home", "Clipboard"},
       "{range?, html?: bool} → {range, text, html?} (html: a styled HTML table, only when requested and small "
       "enough)",
       enabled_when_workbook_open, run_cut, true, false, copy_params},
      {"Cmd+V", "edit.paste", "Paste", {"Home", "Clipboard"},
       R"({at?: "C3", text?: "tab-separated text from the system clipboard", html?: "the clipboard's HTML flavour; cells the source recorded as numbers (x:num, sdval) stay numbers"})",
       enabled_when_workbook_open, run_paste, true, true, paste_params},
      {"Ctrl+Cmd+V", "edit.pasteSpecial", "Paste Special…", {"Home", "Clipboard"},
       "{what: all|formulas|values|formats|comments|validation|allExceptBorders|columnWidths|"
       "formulasAndNumberFormats|valuesAndNumberFormats, operation?: none|add|subtract|multiply|divide, skipBlanks?, "
       "transpose?, link?}",
       enabled_when_clipboard, run_paste_special, true, true, paste_special_params},
      {"Escape", "edit.clearClipboard", "Cancel Copy", {}, "{}", enabled_when_workbook_open, run_clear_clipboard,
       true, false},
      {std::nullopt, "edit.clearAll", "Clear All", {"Home", "Editing", "Clear"}, "{range?}",
       enabled_when_workbook_open, run_clear_all, true, true, clear_params},
      {std::nullopt, "edit.clearFormats", "Clear Formats", {"Home", "Editing", "Clear"}, "{range?}",
       enabled_when_workbook_open, run_clear_formats, true, true, clear_params},
      {"Delete", "edit.clearContents", "Clear Contents", {"Home", "Editing", "Clear"}, "{range?}",
       enabled_when_workbook_open, run_clear_contents, true, true, clear_params},
      {std::nullopt, "edit.clearComments", "Clear Comments and Notes", {"Home", "Editing", "Clear"}, "{range?}",
       enabled_when_workbook_open, run_clear_comments, true, true, clear_params},
      {std::nullopt, "edit.clearHyperlinks", "Clear Hyperlinks", {"Home", "Editing", "Clear"}, "{range?}",
       enabled_when_workbook_open, run_clear_hyperlinks, true, true, clear_params},
  };
  // The fill module's rows stand in their place in the Editing group.
  const std::vector<CommandSpec> fill_rows = fill::fill_command_table();
  // Runs before the last group is added, which puts the fill rows directly after
  // edit.clearHyperlinks and directly before edit.find. They go in as one block, in the order the
  // fill module gives them, so that order can be changed only there. An empty fill table would
  // simply leave the two groups touching.
  rows.insert(rows.end(), fill_rows.begin(), fill_rows.end());
  // These rows are held apart because they must follow the fill rows; moving one into the first
  // list would place it ahead of them. Find and replace share a menu path but differ in their
  // second flag, false for find and true for replace. The format painter row is the only one here
  // with a parameter record.
  const std::vector<CommandSpec> after_fill = {
      {"Cmd+F", "edit.find", "Find…", {"Home", "Editing", "Find & Select"},
       "{what, matchCase?, wholeCell?, lookIn?: formulas|values, byColumns?, all?: bool, within?: sheet|workbook}",
       enabled_when_workbook_open, run_find, true, false},
      {"Ctrl+H", "edit.replace", "Replace…", {"Home", "Editing", "Find & Select"},
       "{what, with, matchCase?, wholeCell?, all?: true, within?: sheet|workbook}", enabled_when_workbook_open,
       run_replace, true, true},
      {std::nullopt, "edit.formatPainter", "Format Painter", {"Home", "Clipboard"},
       R"({sticky?: bool} — first call picks up the selection's formats; with {apply: "C3:D4"} pastes them)",
       enabled_when_workbook_open, run_format_painter, true, true, format_painter_params},
      {"F2", "edit.beginEdit", "Edit Cell", {}, "{}", enabled_when_workbook_open, run_begin_edit, true, false},
  };
  // Must stay after the fill insertion, since both append at the end and swapping them would
  // change the listing order. The rows are copied, because the source vector is const.
  rows.insert(rows.end(), after_fill.begin(), after_fill.end());
  // The rows leave exactly as written, with no sorting and no merging of repeated ids or
  // shortcuts. A new row therefore needs its place, id and shortcut chosen with the fill module's
  // rows in mind as well.
  return rows;
}

}  // namespace tabulon::engine
