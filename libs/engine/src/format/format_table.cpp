// The format module's command table, in listing order. The number format, border, row and
// column, hiding and merging commands take their rows in this order too, where the
// comments say.
#include "format/format_commands.hpp"

namespace tabulon::engine {

// Builds the rows afresh on each call and returns them by value. A row is filled by position:
// shortcut, id, title, path, parameter text, enabled test, handler and two flags. Id and title are
// both plain string literals and the flags are both bools, so swapping such a pair still compiles
// and shows up only at run time. The handlers are the `run_` functions of the `format` namespace,
// which the using directive brings into scope; a new command needs its handler declared there
// before a row can name it.
std::vector<CommandSpec> format_command_table() {
  using namespace format;
  // Path shared by the rows from Bold to Fill Color. The views point at string literals, which
  // last for the whole program, so they stay valid after this function has returned.
  const std::vector<std::string_view> font = {"Home", "Font"};
  // Path of the alignment, indent, wrap and orientation rows. Shrink to Fit sits among them in the
  // list but passes an empty path instead of this one.
  const std::vector<std::string_view> alignment = {"Home", "Alignment"};
  // Used by two rows that stand far apart in the list, Format Cells and Lock Cell, so a change
  // here moves both.
  const std::vector<std::string_view> cells_format = {"Home", "Cells", "Format"};
  // The order of these elements is the listing order. `std::nullopt` in front means no shortcut.
  // In the parameter text a key with a question mark may be left out, and the texts that contain
  // quotes are raw strings so the quotes need no escaping. Font Size, for example, has no
  // shortcut, sits under Home and Font, takes an optional range and a size such as 11, and runs
  // `run_font_size`. Every row here needs an open workbook and sets both flags; the formulas table
  // shows rows with other flags.
  return {
      {"Cmd+B", "home.bold", "Bold", font, "{range?, on?: bool}", enabled_when_workbook_open, run_bold, true, true},
      {"Cmd+I", "home.italic", "Italic", font, "{range?, on?}", enabled_when_workbook_open, run_italic, true, true},
      {"Cmd+U", "home.underline", "Underline", font,
       "{range?, on?, style?: single|double|singleAccounting|doubleAccounting}", enabled_when_workbook_open,
       run_underline, true, true},
      {std::nullopt, "home.doubleUnderline", "Double Underline", font, "{range?}", enabled_when_workbook_open,
       run_double_underline, true, true},
      {"Cmd+Shift+X", "home.strikethrough", "Strikethrough", font, "{range?, on?}", enabled_when_workbook_open,
       run_strikethrough, true, true},
      {std::nullopt, "home.superscript", "Superscript", font, "{range?, on?}", enabled_when_workbook_open,
       run_superscript, true, true},
      {std::nullopt, "home.subscript", "Subscript", font, "{range?, on?}", enabled_when_workbook_open, run_subscript,
       true, true},
      {std::nullopt, "home.fontName", "Font", font, R"({range?, name: "Calibri"})", enabled_when_workbook_open,
       run_font_name, true, true},
      {std::nullopt, "home.fontSize", "Font Size", font, "{range?, size: 11}", enabled_when_workbook_open,
       run_font_size, true, true},
      {"Cmd+Shift+>", "home.increaseFontSize", "Increase Font Size", font, "{range?}", enabled_when_workbook_open,
       run_increase_font_size, true, true},
      {"Cmd+Shift+<", "home.decreaseFontSize", "Decrease Font Size", font, "{range?}", enabled_when_workbook_open,
       run_decrease_font_size, true, true},
      {std::nullopt, "home.fontColor", "Font Color", font,
       R"({range?, color: "#C00000" | "auto" | {theme: 4, tint: -0.25}})", enabled_when_workbook_open,
       run_font_color, true, true},
      {std::nullopt, "home.fillColor", "Fill Color", font, R"({range?, color: "#FFFF00" | "none" | {theme, tint}})",
       enabled_when_workbook_open, run_fill_color, true, true},
      // home.borders
      {"Cmd+1", "home.formatCells", "Format Cells…", cells_format,
       "{range?, style: {font?, fill?, borders?, align?, numFmt?, protection?}} (partial Style JSON merged in)",
       enabled_when_workbook_open, run_format_cells, true, true},
      {"Cmd+L", "home.alignLeft", "Align Left", alignment, "{range?}", enabled_when_workbook_open, run_align_left,
       true, true},
      {"Cmd+E", "home.alignCenter", "Center", alignment, "{range?}", enabled_when_workbook_open, run_align_center,
       true, true},
      {std::nullopt, "home.alignRight", "Align Right", alignment, "{range?}", enabled_when_workbook_open,
       run_align_right, true, true},
      {std::nullopt, "home.justify", "Justify", alignment, "{range?}", enabled_when_workbook_open, run_justify, true,
       true},
      {std::nullopt, "home.alignTop", "Top Align", alignment, "{range?}", enabled_when_workbook_open, run_align_top,
       true, true},
      {std::nullopt, "home.alignMiddle", "Middle Align", alignment, "{range?}", enabled_when_workbook_open,
       run_align_middle, true, true},
      {std::nullopt, "home.alignBottom", "Bottom Align", alignment, "{range?}", enabled_when_workbook_open,
       run_align_bottom, true, true},
      {std::nullopt, "home.wrapText", "Wrap Text", alignment, "{range?, on?}", enabled_when_workbook_open,
       run_wrap_text, true, true},
      {std::nullopt, "home.shrinkToFit", "Shrink to Fit", {}, "{range?, on?}", enabled_when_workbook_open,
       run_shrink_to_fit, true, true},
      {"Ctrl+Alt+Tab", "home.increaseIndent", "Increase Indent", alignment, "{range?}", enabled_when_workbook_open,
       run_increase_indent, true, true},
      {"Ctrl+Alt+Shift+Tab", "home.decreaseIndent", "Decrease Indent", alignment, "{range?}",
       enabled_when_workbook_open, run_decrease_indent, true, true},
      {std::nullopt, "home.orientation", "Orientation", alignment,
       R"({range?, angle: -90..90 | "vertical" | "counterclockwise" | "clockwise" | "up" | "down" | 0})",
       enabled_when_workbook_open, run_orientation, true, true},
      // home.mergeCenter, home.mergeAcross, home.mergeCells, home.unmergeCells;
      // home.numberFormat, home.accounting, home.percent, home.comma, home.increaseDecimal,
      // home.decreaseDecimal
      {std::nullopt, "home.cellStyle", "Cell Styles", {"Home", "Styles"},
       R"({range?, name: "Good"|"Bad"|"Neutral"|"Heading 1"|"Title"|"Total"|"Accent1"…|"Normal"})",
       enabled_when_workbook_open, run_cell_style, true, true},
      // home.rowHeight, home.columnWidth, home.autofitRowHeight, home.autofitColumnWidth,
      // home.defaultWidth; home.hideRows, home.hideColumns, home.unhideRows, home.unhideColumns
      {std::nullopt, "home.lockCell", "Lock Cell", cells_format, "{range?, on?}", enabled_when_workbook_open,
       run_lock_cell, true, true},
  };
}

}  // namespace tabulon::engine
