// How the cell, editing, formatting and view dialogs open.
#include <array>

#include "dialogs/dialog_open.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

// Serves both tabs: the fields are the same whichever is opened, and only the tab differs. No
// command or form rows are given here, unlike the openers that use with_command.
Opened find(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Find and Replace",
                                    {{"what", ""}, {"with", ""}, {"within", "sheet"}, {"lookIn", "formulas"}});
  // The parameter is optional, so a missing "replace" compares unequal to true and opens Find,
  // just as an explicit false does.
  d.tab = o.param_bool("replace") == true ? "Replace" : "Find";
  return d;
}

Opened go_to(DialogOpening& o) { return DialogState::make(o.id, "Go To", {{"reference", ""}}); }

// In each choice the first text is the value kept in the field and sent on, the second is only the
// label. The starting "blanks" has to match one of the values, not a label.
Opened go_to_special(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Go To Special", "edit.goToSpecial",
      {choice_row("kind", "Select",
                  {{"blanks", "Blanks"}, {"constants", "Constants"}, {"formulas", "Formulas"}, {"notes", "Notes"},
                   {"errors", "Errors"}, {"numbers", "Numbers"}, {"text", "Text"},
                   {"currentRegion", "Current region"}, {"lastCell", "Last cell"},
                   {"visible", "Visible cells only"}, {"conditionalFormats", "Conditional formats"},
                   {"dataValidation", "Data validation"}})},
      {{"kind", "blanks"}});
}

// The "stop" row is text and has no starting field, while "step" is a number starting at 1. The
// date unit is present for all three types, so it holds "day" even in a linear series.
Opened series(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Series", "edit.fillSeries",
      {choice_row("direction", "Series in", {{"columns", "Columns"}, {"rows", "Rows"}}),
       choice_row("type", "Type", {{"linear", "Linear"}, {"growth", "Growth"}, {"date", "Date"}}),
       choice_row("dateUnit", "Date unit", {{"day", "Day"}, {"weekday", "Weekday"}, {"month", "Month"}, {"year", "Year"}}),
       number_row("step", "Step value:"), text_row("stop", "Stop value:")},
      {{"direction", "columns"}, {"type", "linear"}, {"dateUnit", "day"}, {"step", 1u}});
}

// Only the two choices get starting values. The three checkboxes have no field at first, so code
// reading the fields has to allow for "skipBlanks", "transpose" and "link" being absent.
Opened paste_special(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Paste Special", "edit.pasteSpecial",
      {choice_row("what", "Paste",
                  {{"all", "All"}, {"formulas", "Formulas (F)"}, {"values", "Values (V)"}, {"formats", "Formats (T)"},
                   {"comments", "Comments and notes (C)"}, {"validation", "Validation"},
                   {"allExceptBorders", "All except borders"}, {"columnWidths", "Column widths"},
                   {"formulasAndNumberFormats", "Formulas and number formats"},
                   {"valuesAndNumberFormats", "Values and number formats"}}),
       choice_row("operation", "Operation",
                  {{"none", "None"}, {"add", "Add"}, {"subtract", "Subtract"}, {"multiply", "Multiply"},
                   {"divide", "Divide"}}),
       checkbox_row("skipBlanks", "Skip blanks"), checkbox_row("transpose", "Transpose (E)"),
       checkbox_row("link", "Paste Link")},
      {{"what", "all"}, {"operation", "none"}});
}

// Opening may act instead of asking: an empty result means that no dialog is to be shown, because
// the insert has already been dispatched.
Opened insert_cells(DialogOpening& o) {
  // Whole rows or columns selected: there is nothing to ask, they are inserted at once.
  if (o.document && !o.document->selection.ranges.empty()) {
    // Only the last range of a multiple selection decides. The test for an empty list above is
    // what makes back() valid here.
    const core::RangeRef& last = o.document->selection.ranges.back();
    // Columns count from 0 and kMaxCols is a count, hence the - 1; kLastRow is already an index. A
    // selection of whole rows starts at column 0 and ends at column kMaxCols - 1, whatever its
    // rows are.
    const bool rows = last.start.col == 0 && last.end.col == core::kMaxCols - 1;
    const bool columns = last.start.row == 0 && last.end.row == core::kLastRow;
    // Exactly one must hold. An ordinary block such as B2:C5 gives false and false, the whole
    // sheet gives true and true; both fall through to the dialog, since neither tells rows from
    // columns.
    if (rows != columns) {
      // No range is passed along, only an empty parameter object. Returning right after the
      // dispatch keeps the dialog from asking about an insert already requested.
      o.app.dispatch(rows ? "home.insertRows" : "home.insertColumns", JsonValue::object());
      return std::nullopt;
    }
  }
  // Reached with no document or no ranges too, so nothing here may rely on a selection.
  return DialogState::with_command(o.id, "Insert", "home.insertCells",
                                   {choice_row("shift", "Insert",
                                               {{"right", "Shift cells right"}, {"down", "Shift cells down"},
                                                {"row", "Entire row"}, {"column", "Entire column"}})},
                                   {{"shift", "down"}});
}

// Offers only the two shifts, without the entire row and entire column choices of insert_cells,
// and shows the dialog whatever is selected.
Opened insert_paste(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Insert Paste", "home.insertCopiedCells",
      {choice_row("shift", "Insert", {{"right", "Shift cells right"}, {"down", "Shift cells down"}})},
      {{"shift", "down"}});
}

// Unlike insert_cells, this asks even when whole rows or columns are selected. The starting shift
// is "up", the counterpart of the "down" that inserting starts with.
Opened delete_cells(DialogOpening& o) {
  return DialogState::with_command(o.id, "Delete", "home.deleteCells",
                                   {choice_row("shift", "Delete",
                                               {{"left", "Shift cells left"}, {"up", "Shift cells up"},
                                                {"row", "Entire row"}, {"column", "Entire column"}})},
                                   {{"shift", "up"}});
}

// This opener and the three after it supply just an id, a title and at most one field; they name
// no command and no form rows.
Opened insert_function(DialogOpening& o) {
  return DialogState::make(o.id, "Formula Builder", {{"category", "Most Recently Used"}});
}
Opened command_search(DialogOpening& o) { return DialogState::make(o.id, "Search Commands", JsonValue::object()); }
Opened pick_list(DialogOpening& o) { return DialogState::make(o.id, "Pick From List", JsonValue::object()); }
Opened manage_rules(DialogOpening& o) {
  return DialogState::make(o.id, "Conditional Formatting Rules Manager", JsonValue::object());
}

// The target starts with the scheme typed in, so a sheet reference such as Sheet!A1 has to replace
// that text rather than follow it. Display text and ScreenTip start without a field.
Opened insert_link(DialogOpening& o) {
  return DialogState::with_command(o.id, "Insert Hyperlink", "insert.link",
                                   {text_row("text", "Display:"),
                                    text_row("target", "Link to (web address, e-mail or Sheet!A1):"),
                                    text_row("tooltip", "ScreenTip:")},
                                   {{"target", "https://"}});
}

// The address goes both into the note the user reads and into the "url" field of the command. Both
// come from the one string, so the address shown is the address the command is given; keep it that
// way when changing either.
Opened open_link(DialogOpening& o) {
  // A missing address becomes empty text: the dialog still opens, with nothing below the warning.
  const std::string url = o.param_text("url").value_or("");
  return DialogState::with_command(
      o.id, "Open Hyperlink", "link.open",
      {note_row("This workbook asks to open the address below. Links can lead to harmful sites or start other "
                "programs: open it only if you trust the workbook.\n\n" +
                url)},
      {{"url", url}});
}

// One opener for two dialogs. It returns the fixed id "note" or "comment" instead of o.id, so the
// opened dialog can carry another id than the one that was asked for.
Opened comment(DialogOpening& o) {
  std::string text;
  // The text already on the active cell is the starting text for either kind; a cell without an
  // entry, or no sheet or document, starts empty.
  if (o.sheet && o.document) {
    const auto found = o.sheet->comments.find(o.document->selection.active);
    if (found != o.sheet->comments.end()) text = found->second.text;
  }
  // Only an explicit false gives a note. With "threaded" missing the optional is unequal to false,
  // and the comment dialog below is opened.
  if (o.param_bool("threaded") == false)
    return DialogState::with_command("note", "New Note", "review.newNote", {text_row("text", "Note:")},
                                     {{"text", text}});
  return DialogState::with_command("comment", "New Comment", "review.newComment",
                                   {text_row("text", "Start a conversation:")}, {{"text", text}});
}

// Starts from the height of the active cell's row, even if the selection covers rows of differing
// heights; 20 pixels stand in when there is no sheet or document.
Opened row_height(DialogOpening& o) {
  const double height = o.sheet && o.document ? static_cast<double>(o.sheet->row_height(o.document->selection.active.row))
                                              : 20.0;
  return DialogState::with_command(o.id, "Row Height", "home.rowHeight",
                                   {number_row("height", "Row height (pixels):")}, {{"height", height}});
}

Opened column_width(DialogOpening& o) {
  const double chars = o.sheet && o.document
                           ? column_width_chars(o.sheet->col_width(o.document->selection.active.col))
                           : 8.43;
  return DialogState::with_command(o.id, "Column Width", "home.columnWidth",
                                   {number_row("chars", "Column width (characters):")}, {{"chars", chars}});
}

Opened default_width(DialogOpening& o) {
  return DialogState::with_command(o.id, "Standard Width", "home.defaultWidth",
                                   {number_row("width", "Standard column width (pixels):")}, {{"width", 64u}});
}

// The style shown is read from the engine when the dialog opens, so later changes to the cell do
// not reach the "style" field by way of this function.
Opened format_cells(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Format Cells", JsonValue::object());
  d.tab = o.param_text("tab").value_or("Number");
  // Three outcomes: a cell with a style gives that style, a cell without one gives null, and a
  // failed run leaves "style" out of the fields altogether.
  if (auto cell = o.run("cell.get")) {
    const auto style = cell->is_object() ? cell->find("style") : cell->end();
    d.fields["style"] = cell->is_object() && style != cell->end() ? *style : JsonValue();
  }
  return d;
}

// Builds the form from the kind of rule: the rows asking for the condition come first and depend
// on the type, then the preset row, which all types share.
Opened cf_quick(DialogOpening& o) {
  const std::string type = o.param_text("type").value_or("cellIs");
  std::vector<FormRow> form;
  if (type == "cellIs") {
    form.push_back(text_row("value", "Format cells that are (value):"));
    // The second bound is asked for only with the operator "between"; a missing operator compares
    // unequal and leaves the single value row.
    if (o.param_text("operator") == "between") form.push_back(text_row("value2", "and:"));
  } else if (type == "timePeriod") {
    form.push_back(choice_row("period", "Format cells that contain a date occurring:",
                              {{"yesterday", "Yesterday"}, {"today", "Today"}, {"tomorrow", "Tomorrow"},
                               {"last7Days", "In the last 7 days"}, {"lastWeek", "Last week"},
                               {"thisWeek", "This week"}, {"nextWeek", "Next week"}, {"lastMonth", "Last month"},
                               {"thisMonth", "This month"}, {"nextMonth", "Next month"}}));
  } else if (type == "containsText") {
    form.push_back(text_row("text", "Format cells that contain the text:"));
  } else {
    // The catch-all: "expression" ends here, and so does any type not named above, with its own
    // type text kept in the fields below.
    form.push_back(text_row("formula", "Format values where this formula is true:"));
  }
  form.push_back(choice_row("preset", "with",
                            {{"lightRedFillDarkRedText", "Light Red Fill with Dark Red Text"},
                             {"yellowFillDarkYellowText", "Yellow Fill with Dark Yellow Text"},
                             {"greenFillDarkGreenText", "Green Fill with Dark Green Text"},
                             {"lightRedFill", "Light Red Fill"}, {"redText", "Red Text"},
                             {"redBorder", "Red Border"}}));
  // "period" is filled in for all types although only "timePeriod" has a row for it, so a "cellIs"
  // rule also carries "today" in its fields.
  DialogState d = DialogState::with_command(o.id, o.param_text("title").value_or("Conditional Formatting"),
                                            "home.conditionalFormat", std::move(form),
                                            {{"preset", "lightRedFillDarkRedText"}, {"period", "today"}});
  // Type and operator have no row, so the user cannot change them here. They are added as fields
  // because the entered value alone does not say how to compare: "10" needs its operator beside
  // it.
  d.fields["type"] = type;
  d.fields["operator"] = o.param("operator");
  return d;
}

// By the codes listed in the label, the starting footer is centred and reads "Page 2 of 5" on the
// second of five pages.
Opened header_footer(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Header & Footer", "pageLayout.headerFooter",
      {text_row("header", "Header (&L left, &C center, &R right; &P page, &N pages, &D date, &A sheet):"),
       text_row("footer", "Footer:")},
      {{"header", ""}, {"footer", "&CPage &P of &N"}});
}

// Starts from the sheet's own print margins, or from the normal ones when there is no sheet.
Opened page_setup(DialogOpening& o) {
  const model::Margins margins = o.sheet ? o.sheet->print.margins : model::kNormalMargins;
  // The order is that of the margins array: entry i names margins[i], so "top" takes margins[2].
  // Reordering these names would put values under the wrong labels without any error. The names
  // must also equal the keys of the number rows below.
  constexpr std::array<const char*, 6> kFields = {"left", "right", "top", "bottom", "header", "footer"};
  JsonValue fields = JsonValue::object();
  for (std::size_t i = 0; i < kFields.size(); ++i) fields[kFields[i]] = margin_inches(margins[i]);
  return DialogState::with_command(
      o.id, "Page Setup", "pageLayout.margins",
      {number_row("left", "Left margin (in):"), number_row("right", "Right margin (in):"),
       number_row("top", "Top margin (in):"), number_row("bottom", "Bottom margin (in):"),
       number_row("header", "Header (in):"), number_row("footer", "Footer (in):")},
      std::move(fields));
}

// The current zoom goes into "percent", not into the preset, which starts unset: a sheet at 80 has
// no matching preset but still shows 80 as the custom value.
Opened zoom(DialogOpening& o) {
  const unsigned percent = o.sheet ? o.sheet->zoom : 100u;
  return DialogState::with_command(o.id, "Zoom", "view.zoom",
                                   {choice_row("preset", "Magnification",
                                               {{"200", "200%"}, {"100", "100%"}, {"75", "75%"}, {"50", "50%"},
                                                {"25", "25%"}}),
                                    number_row("percent", "Custom (%):")},
                                   {{"percent", percent}});
}

// Ties each dialog id to its opener. The size is written out: one row too many does not compile,
// but one too few leaves a blank row at the end, so change the number together with the list.
constexpr std::array<OpenRow, 23> kCellOpeners = {{
    {"find", find},
    {"goTo", go_to},
    {"goToSpecial", go_to_special},
    {"series", series},
    {"pasteSpecial", paste_special},
    {"insertCells", insert_cells},
    {"insertPaste", insert_paste},
    {"deleteCells", delete_cells},
    {"rowHeight", row_height},
    {"columnWidth", column_width},
    {"defaultWidth", default_width},
    {"formatCells", format_cells},
    {"cfQuick", cf_quick},
    {"manageRules", manage_rules},
    {"zoom", zoom},
    {"insertFunction", insert_function},
    {"commandSearch", command_search},
    {"insertLink", insert_link},
    {"openLink", open_link},
    {"comment", comment},
    {"headerFooter", header_footer},
    {"pageSetup", page_setup},
    {"pickList", pick_list},
}};

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it; it owns nothing.
std::span<const OpenRow> cell_dialog_openers() noexcept { return kCellOpeners; }

}  // namespace tabulon::ui
