/*
 * Builds the list of view commands, pairing each id with its menu path, parameter text, enabling
 * test and handler in namespace view. Handlers are stored as pointers and not called here, so
 * building the table needs no engine or open workbook. The menu paths hold string views into
 * literals, which live for the whole program and so stay valid after the function returns.
 */
#include "view/view_commands.hpp"

namespace tabulon::engine {

// W names the path type outright, so a braced list of literals cannot be taken for another type;
// W{} is a command without a menu path, as for view.showZeros.
std::vector<CommandSpec> view_command_table() {
  using W = std::vector<std::string_view>;
  // Entries are positional. view.formulaBar differs from the other rows: it is a preference and
  // not part of a sheet, so it is enabled without a workbook and passes false for both closing
  // flags.
  return {
      {std::nullopt, "view.freezePanes", "Freeze Panes", W{"View", "Window", "Freeze Panes"},
       "{cell?: \"B2\" (rows above and columns left of it freeze)}", enabled_when_workbook_open, view::freeze_panes,
       true, true},
      {std::nullopt, "view.freezeTopRow", "Freeze Top Row", W{"View", "Window", "Freeze Panes"}, "{}",
       enabled_when_workbook_open, view::freeze_top_row, true, true},
      {std::nullopt, "view.freezeFirstColumn", "Freeze First Column", W{"View", "Window", "Freeze Panes"}, "{}",
       enabled_when_workbook_open, view::freeze_first_column, true, true},
      {std::nullopt, "view.unfreezePanes", "Unfreeze Panes", W{"View", "Window", "Freeze Panes"}, "{}",
       enabled_when_workbook_open, view::unfreeze_panes, true, true},
      {std::nullopt, "view.gridlines", "Gridlines", W{"View", "Show"}, "{on?}", enabled_when_workbook_open,
       view::gridlines, true, true},
      {std::nullopt, "view.headings", "Headings", W{"View", "Show"}, "{on?}", enabled_when_workbook_open,
       view::headings, true, true},
      {std::nullopt, "view.showZeros", "Show Zeros", W{}, "{on?}", enabled_when_workbook_open, view::show_zeros,
       true, true},
      {std::nullopt, "view.rightToLeft", "Sheet Right-to-Left", W{"Page Layout", "Sheet Options"}, "{on?}",
       enabled_when_workbook_open, view::right_to_left, true, true},
      {std::nullopt, "view.zoom", "Zoom", W{"View", "Zoom"}, "{percent: 10..400}", enabled_when_workbook_open,
       view::zoom, true, true},
      {std::nullopt, "view.zoom100", "100%", W{"View", "Zoom"}, "{}", enabled_when_workbook_open, view::zoom100,
       true, true},
      {std::nullopt, "view.formulaBar", "Formula Bar", W{"View", "Show"}, "{on?: bool}", always_enabled,
       view::formula_bar, false, false},
      {std::nullopt, "view.zoomToSelection", "Zoom to Selection", W{"View", "Zoom"}, "{viewWidth?, viewHeight?}",
       enabled_when_workbook_open, view::zoom_to_selection, true, true},
  };
}

}  // namespace tabulon::engine
