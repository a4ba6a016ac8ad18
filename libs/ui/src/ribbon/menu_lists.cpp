// The ribbon drop-downs' fixed lists, one table per menu in drawing order. A row's parameters
// are built as C++, so the walk over the rows reads each through its command's struct.
#include <array>

#include "ribbon/home_menus.hpp"
#include "widgets/chart_types.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::ui::ribbon {
namespace {

using engine::JsonValue;
// Keeps the content of the ribbon's drop-downs as constant tables and hands it out as spans; no
// state changes here. A row pairs a label with a command or dialog id, an optional lambda that
// builds the JSON parameters afresh when called, and a true flag where the id names a dialog.
// kMenus gathers the tables under a Menu value and a name, and menu_list uses that value as an
// index, so the order of its rows matters. Separators and submenu rows both have an empty target,
// so only the label kSep tells them apart.
constexpr std::string_view kSep = kMenuSeparator;

// clang-format off
constexpr MenuItem kUnderline[] = {
    {"Underline", {"home.underline", [] { return JsonValue{{"style", "single"}}; }}},
    {"Double Underline", {"home.underline", [] { return JsonValue{{"style", "double"}}; }}},
};

// Shown as written; the last row opens Format Cells on its Border page.
constexpr MenuItem kBorders[] = {
    {"Bottom Border", {"home.borders", [] { return JsonValue{{"preset", "bottom"}}; }}},
    {"Top Border", {"home.borders", [] { return JsonValue{{"preset", "top"}}; }}},
    {"Left Border", {"home.borders", [] { return JsonValue{{"preset", "left"}}; }}},
    {"Right Border", {"home.borders", [] { return JsonValue{{"preset", "right"}}; }}},
    {"No Border", {"home.borders", [] { return JsonValue{{"preset", "none"}}; }}},
    {"All Borders", {"home.borders", [] { return JsonValue{{"preset", "all"}}; }}},
    {"Outside Borders", {"home.borders", [] { return JsonValue{{"preset", "outside"}}; }}},
    {"Thick Outside Borders", {"home.borders", [] { return JsonValue{{"preset", "thickOutside"}}; }}},
    {"Bottom Double Border", {"home.borders", [] { return JsonValue{{"preset", "doubleBottom"}}; }}},
    {"Thick Bottom Border", {"home.borders", [] { return JsonValue{{"preset", "thickBottom"}}; }}},
    {"Top and Bottom Border", {"home.borders", [] { return JsonValue{{"preset", "topBottom"}}; }}},
    {"Top and Thick Bottom Border", {"home.borders", [] { return JsonValue{{"preset", "topThickBottom"}}; }}},
    {"Top and Double Bottom Border", {"home.borders", [] { return JsonValue{{"preset", "topDoubleBottom"}}; }}},
    {"Inside Borders", {"home.borders", [] { return JsonValue{{"preset", "inside"}}; }}},
    {kSep, {}},
    {"More Borders\u2026", {"formatCells", [] { return JsonValue{{"tab", "Border"}}; }}, true},
};

// "Horizontal" sends the number zero: the command reads a number as degrees.
constexpr MenuItem kOrientation[] = {
    {"Angle Counterclockwise", {"home.orientation", [] { return JsonValue{{"angle", "counterclockwise"}}; }}},
    {"Angle Clockwise", {"home.orientation", [] { return JsonValue{{"angle", "clockwise"}}; }}},
    {"Vertical Text", {"home.orientation", [] { return JsonValue{{"angle", "vertical"}}; }}},
    {"Rotate Text Up", {"home.orientation", [] { return JsonValue{{"angle", "up"}}; }}},
    {"Rotate Text Down", {"home.orientation", [] { return JsonValue{{"angle", "down"}}; }}},
    {"Horizontal", {"home.orientation", [] { return JsonValue{{"angle", 0}}; }}},
    {kSep, {}},
    {"Format Cell Alignment\u2026", {"formatCells", [] { return JsonValue{{"tab", "Alignment"}}; }}, true},
};

// Four commands of their own, where Underline sends one command with a varying parameter. The
// parameter builder is therefore left out, and the id alone decides what happens.
constexpr MenuItem kMerge[] = {
    {"Merge & Center", {"home.mergeCenter"}},
    {"Merge Across", {"home.mergeAcross"}},
    {"Merge Cells", {"home.mergeCells"}},
    {"Unmerge Cells", {"home.unmergeCells"}},
};

// The codes go to the engine byte for byte: quotes, backslashes, the euro code's blank before
// its "*" and the yen code's zero section without "??".
JsonValue code(const char* text) { return JsonValue{{"code", text}}; }
constexpr MenuItem kAccounting[] = {
    {"$ English (United States)",
     {"home.numberFormat", [] { return code(R"~(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))~"); }}},
    {"\u00A3 English (United Kingdom)",
     {"home.numberFormat", [] { return code("_-[$\u00A3-809]* #,##0.00_-;-[$\u00A3-809]* #,##0.00_-;_-[$\u00A3-809]* \"-\"??_-;_-@_-"); }}},
    {"\u20AC Euro",
     {"home.numberFormat", [] { return code("_-[$\u20AC-x-euro2] * #,##0.00_-;-[$\u20AC-x-euro2] * #,##0.00_-;_-[$\u20AC-x-euro2] * \"-\"??_-;_-@_-"); }}},
    {"\u00A5 Japanese",
     {"home.numberFormat", [] { return code("_-[$\u00A5-411]* #,##0_-;-[$\u00A5-411]* #,##0_-;_-[$\u00A5-411]* \"-\"_-;_-@_-"); }}},
    {kSep, {}},
    {"More Accounting Formats\u2026", {"formatCells", [] { return JsonValue{{"tab", "Number"}}; }}, true},
};

// Each function's label is also the value sent, so the two must change together. The last row
// leaves the command altogether: it opens the insertFunction dialog and passes no function.
constexpr MenuItem kAutoSum[] = {
    {"SUM", {"formulas.autoSum", [] { return JsonValue{{"function", "SUM"}}; }}},
    {"AVERAGE", {"formulas.autoSum", [] { return JsonValue{{"function", "AVERAGE"}}; }}},
    {"COUNT", {"formulas.autoSum", [] { return JsonValue{{"function", "COUNT"}}; }}},
    {"MAX", {"formulas.autoSum", [] { return JsonValue{{"function", "MAX"}}; }}},
    {"MIN", {"formulas.autoSum", [] { return JsonValue{{"function", "MIN"}}; }}},
    {kSep, {}},
    {"More Functions\u2026", {"insertFunction"}, true},
};

// The entries without a target open the submenu of their label.
constexpr MenuItem kConditionalFormatting[] = {
    {"Highlight Cells Rules", {}},
    {"Top/Bottom Rules", {}},
    {"Data Bars", {}},
    {"Color Scales", {}},
    {"Icon Sets", {}},
    {kSep, {}},
    {"New Rule\u2026", {"cfQuick", [] { return JsonValue{{"type", "expression"}, {"title", "New Formatting Rule"}}; }}, true},
    {"Clear Rules", {}},
    {"Manage Rules\u2026", {"manageRules"}, true},
};

// The value comparisons carry their own label as the dialog's title, ellipsis included; the
// text and date ones do not.
constexpr MenuItem kCfHighlight[] = {
    {"Greater Than\u2026", {"cfQuick", [] { return JsonValue{{"type", "cellIs"}, {"operator", "greater"}, {"title", "Greater Than\u2026"}}; }}, true},
    {"Less Than\u2026", {"cfQuick", [] { return JsonValue{{"type", "cellIs"}, {"operator", "less"}, {"title", "Less Than\u2026"}}; }}, true},
    {"Between\u2026", {"cfQuick", [] { return JsonValue{{"type", "cellIs"}, {"operator", "between"}, {"title", "Between\u2026"}}; }}, true},
    {"Equal To\u2026", {"cfQuick", [] { return JsonValue{{"type", "cellIs"}, {"operator", "equal"}, {"title", "Equal To\u2026"}}; }}, true},
    {"Text that Contains\u2026", {"cfQuick", [] { return JsonValue{{"type", "containsText"}, {"title", "Text that Contains"}}; }}, true},
    {"A Date Occurring\u2026", {"cfQuick", [] { return JsonValue{{"type", "timePeriod"}, {"title", "A Date Occurring"}}; }}, true},
    // Adds the rule at once, for all its ellipsis.
    {"Duplicate Values\u2026", {"home.conditionalFormat", [] { return JsonValue{{"rule", {{"type", "duplicate"}}}}; }}},
};

// Puts a rule's body under the key "rule", the shape home.conditionalFormat gets from each row
// that uses it. The body is taken by value and moved on. bar, scale and icons below all go through
// it; Duplicate Values above writes the same shape by hand, so a change of shape has to be made in
// both places.
JsonValue rule(JsonValue body) { return JsonValue{{"rule", std::move(body)}}; }
// The first four rows are one rule type, "top10", told apart by flags. Rank 10 is a count unless
// "percent" is set, when it is a share: by their labels, in 50 cells Top 10 Items means ten cells
// and Top 10% five. "bottom" turns to the lowest values, and Bottom 10% sets both flags. A flag
// that does not apply is left out, not sent as false; "below" works the same way for the average
// rows.
constexpr MenuItem kCfTopBottom[] = {
    {"Top 10 Items", {"home.conditionalFormat", [] { return rule({{"type", "top10"}, {"rank", 10}}); }}},
    {"Top 10%", {"home.conditionalFormat", [] { return rule({{"type", "top10"}, {"rank", 10}, {"percent", true}}); }}},
    {"Bottom 10 Items", {"home.conditionalFormat", [] { return rule({{"type", "top10"}, {"rank", 10}, {"bottom", true}}); }}},
    {"Bottom 10%",
     {"home.conditionalFormat", [] { return rule({{"type", "top10"}, {"rank", 10}, {"bottom", true}, {"percent", true}}); }}},
    {"Above Average", {"home.conditionalFormat", [] { return rule({{"type", "aboveAverage"}}); }}},
    {"Below Average", {"home.conditionalFormat", [] { return rule({{"type", "aboveAverage"}, {"below", true}}); }}},
};

// Builds a data bar rule from one colour, written as "#" and six hex digits. bar("#638EC6") gives
// an object whose "rule" holds type "dataBar" and that colour; nothing here checks the string.
JsonValue bar(const char* color) { return rule({{"type", "dataBar"}, {"color", color}}); }
// The label is only a name and the hex value is what is sent. Green and Red use the same values as
// the colour scales below, but Blue does not: it is #638EC6 here and #5A8AC6 there, so the two
// tables can't share one constant for it.
constexpr MenuItem kCfDataBars[] = {
    {"Blue", {"home.conditionalFormat", [] { return bar("#638EC6"); }}},
    {"Green", {"home.conditionalFormat", [] { return bar("#63BE7B"); }}},
    {"Red", {"home.conditionalFormat", [] { return bar("#F8696B"); }}},
    {"Orange", {"home.conditionalFormat", [] { return bar("#FFB628"); }}},
    {"Light Blue", {"home.conditionalFormat", [] { return bar("#008AEF"); }}},
    {"Purple", {"home.conditionalFormat", [] { return bar("#D6007B"); }}},
};

// Three colours go to the lowest value, the 50th percentile and the highest; two to the ends.
JsonValue scale(JsonValue colors) { return rule({{"type", "colorScale"}, {"colors", std::move(colors)}}); }
// The colours follow the label from left to right, and their order carries meaning: the first two
// rows hold the same three values reversed. The number of colours alone separates a three-point
// scale from a two-point one, as no count or position is sent. White is #FCFCFF, not pure white.
constexpr MenuItem kCfColorScales[] = {
    {"Green - Yellow - Red", {"home.conditionalFormat", [] { return scale({"#63BE7B", "#FFEB84", "#F8696B"}); }}},
    {"Red - Yellow - Green", {"home.conditionalFormat", [] { return scale({"#F8696B", "#FFEB84", "#63BE7B"}); }}},
    {"Green - White - Red", {"home.conditionalFormat", [] { return scale({"#63BE7B", "#FCFCFF", "#F8696B"}); }}},
    {"Blue - White - Red", {"home.conditionalFormat", [] { return scale({"#5A8AC6", "#FCFCFF", "#F8696B"}); }}},
    {"White - Green", {"home.conditionalFormat", [] { return scale({"#FCFCFF", "#63BE7B"}); }}},
    {"White - Red", {"home.conditionalFormat", [] { return scale({"#FCFCFF", "#F8696B"}); }}},
};

// Builds an icon set rule from the set's name: icons("3Arrows") gives an object whose "rule" holds
// type "iconSet" and set "3Arrows". No thresholds are sent with it.
JsonValue icons(const char* set) { return rule({{"type", "iconSet"}, {"set", set}}); }
// The set names are identifiers and can't be worked out by taking the blanks from the label: "3
// Traffic Lights" sends "3TrafficLights1" and "4 Ratings" sends "4Rating".
constexpr MenuItem kCfIconSets[] = {
    {"3 Arrows", {"home.conditionalFormat", [] { return icons("3Arrows"); }}},
    {"3 Traffic Lights", {"home.conditionalFormat", [] { return icons("3TrafficLights1"); }}},
    {"3 Symbols", {"home.conditionalFormat", [] { return icons("3Symbols"); }}},
    {"4 Ratings", {"home.conditionalFormat", [] { return icons("4Rating"); }}},
    {"5 Arrows", {"home.conditionalFormat", [] { return icons("5Arrows"); }}},
    {"5 Quarters", {"home.conditionalFormat", [] { return icons("5Quarters"); }}},
};

// Both rows run the same command. The first sends no parameters, which stands for the selected
// cells; only "sheet" set to true widens it to the whole sheet, so dropping that parameter would
// turn the second row into the first.
constexpr MenuItem kCfClear[] = {
    {"Clear Rules from Selected Cells", {"home.clearRules"}},
    {"Clear Rules from Entire Sheet", {"home.clearRules", [] { return JsonValue{{"sheet", true}}; }}},
};

// The Cells and Editing lists send no parameters: each command takes the selection, the
// active cell or the active sheet.
constexpr MenuItem kInsertCells[] = {
    {"Insert Cells\u2026", {"insertCells"}, true},
    {"Insert Sheet Rows", {"home.insertRows"}},
    {"Insert Sheet Columns", {"home.insertColumns"}},
    {"Insert Sheet", {"home.insertSheet"}},
};

// The flag, not the ellipsis, decides whether a row opens a dialog: Unhide Sheet has an ellipsis
// and runs a command, while Rename Sheet has none and opens a dialog. Format Cells names no tab
// here, unlike the rows of Borders, Orientation and Accounting that open the same dialog.
// Separators aside, the sixteen rows match the key-tip targets of Home's Format control in
// keytip_badges.cpp, where this table's rowHeight is "dialog:rowHeight"; a row added here needs
// its target added there to be counted for the control's badges.
constexpr MenuItem kFormat[] = {
    {"Row Height\u2026", {"rowHeight"}, true},
    {"AutoFit Row Height", {"home.autofitRowHeight"}},
    {"Column Width\u2026", {"columnWidth"}, true},
    {"AutoFit Column Width", {"home.autofitColumnWidth"}},
    {"Default Width\u2026", {"defaultWidth"}, true},
    {kSep, {}},
    {"Hide Rows", {"home.hideRows"}},
    {"Hide Columns", {"home.hideColumns"}},
    {"Unhide Rows", {"home.unhideRows"}},
    {"Unhide Columns", {"home.unhideColumns"}},
    {"Hide Sheet", {"sheet.hide"}},
    {"Unhide Sheet\u2026", {"sheet.unhide"}},
    {kSep, {}},
    {"Rename Sheet", {"renameSheet"}, true},
    {"Move or Copy Sheet\u2026", {"moveSheet"}, true},
    {kSep, {}},
    {"Protect Sheet\u2026", {"protectSheet"}, true},
    {"Lock Cell", {"home.lockCell"}},
    {"Format Cells\u2026", {"formatCells"}, true},
};

// Only the first row opens a dialog; the other three, Delete Sheet among them, run their command
// directly. The targets are repeated as kDeleteTargets in keytip_badges.cpp and should be kept in
// step with it.
constexpr MenuItem kDeleteCells[] = {
    {"Delete Cells\u2026", {"deleteCells"}, true},
    {"Delete Sheet Rows", {"home.deleteRows"}},
    {"Delete Sheet Columns", {"home.deleteColumns"}},
    {"Delete Sheet", {"home.deleteSheet"}},
};

// Each row is a separate command without parameters. The one labelled for comments and notes has a
// single id, edit.clearComments, for both. The same five ids are the key-tip targets of Home's
// Clear control, which keytips_of matches only among Home's controls, since another tab has a
// control with this label too.
constexpr MenuItem kClear[] = {
    {"Clear All", {"edit.clearAll"}},
    {"Clear Formats", {"edit.clearFormats"}},
    {"Clear Contents", {"edit.clearContents"}},
    {"Clear Comments and Notes", {"edit.clearComments"}},
    {"Clear Hyperlinks", {"edit.clearHyperlinks"}},
};

// The four directions and Flash Fill run directly, while Series opens a dialog to ask for more.
// The direction is part of the command id, so there is no parameter to set.
constexpr MenuItem kFill[] = {
    {"Down", {"edit.fillDown"}},
    {"Right", {"edit.fillRight"}},
    {"Up", {"edit.fillUp"}},
    {"Left", {"edit.fillLeft"}},
    {"Series\u2026", {"series"}, true},
    {"Flash Fill", {"edit.flashFill"}},
};

// "Clear" here runs data.clearFilter and has nothing to do with the Clear menu above, whose rows
// remove cell content and formats. Custom Sort opens the "sort" dialog; the two plain sorts differ
// only in their command id.
constexpr MenuItem kSortFilter[] = {
    {"Sort A to Z", {"data.sortAscending"}},
    {"Sort Z to A", {"data.sortDescending"}},
    {"Custom Sort\u2026", {"sort"}, true},
    {kSep, {}},
    {"Filter", {"data.filter"}},
    {"Clear", {"data.clearFilter"}},
    {"Reapply", {"data.reapply"}},
};

// "Paste" is the application's paste, which looks at the system clipboard first.
constexpr MenuItem kPaste[] = {
    {"Paste", {"edit.paste"}},
    {"Paste Values", {"edit.pasteSpecial", [] { return JsonValue{{"what", "values"}}; }}},
    {"Paste Formulas", {"edit.pasteSpecial", [] { return JsonValue{{"what", "formulas"}}; }}},
    {"Paste Formatting", {"edit.pasteSpecial", [] { return JsonValue{{"what", "formats"}}; }}},
    {"Transpose", {"edit.pasteSpecial", [] { return JsonValue{{"what", "all"}, {"transpose", true}}; }}},
    {"Paste Link", {"edit.pasteSpecial", [] { return JsonValue{{"what", "all"}, {"link", true}}; }}},
    {kSep, {}},
    {"Paste Special\u2026", {"pasteSpecial"}, true},
};

// Five kinds of Go To Special; the others are reached through its dialog.
constexpr MenuItem kFindSelect[] = {
    {"Find\u2026", {"find"}, true},
    {"Replace\u2026", {"find", [] { return JsonValue{{"replace", true}}; }}, true},
    {"Go To\u2026", {"goTo"}, true},
    {"Go To Special\u2026", {"goToSpecial"}, true},
    {kSep, {}},
    {"Formulas", {"edit.goToSpecial", [] { return JsonValue{{"kind", "formulas"}}; }}},
    {"Notes", {"edit.goToSpecial", [] { return JsonValue{{"kind", "notes"}}; }}},
    {"Conditional Formatting", {"edit.goToSpecial", [] { return JsonValue{{"kind", "conditionalFormats"}}; }}},
    {"Constants", {"edit.goToSpecial", [] { return JsonValue{{"kind", "constants"}}; }}},
    {"Data Validation", {"edit.goToSpecial", [] { return JsonValue{{"kind", "dataValidation"}}; }}},
    {kSep, {}},
    {"Selection Pane\u2026", {"selectionPane"}, true},
};

// The table is fixed, so Unfreeze Panes is a row of its own and not a label that changes with the
// sheet's state. No row sends a position to freeze at.
constexpr MenuItem kFreezePanes[] = {
    {"Freeze Panes", {"view.freezePanes"}},
    {"Freeze Top Row", {"view.freezeTopRow"}},
    {"Freeze First Column", {"view.freezeFirstColumn"}},
    {"Unfreeze Panes", {"view.unfreezePanes"}},
};

// The selected chart's elements; the drop-down adds the chart's id to each row's parameters.
constexpr MenuItem kChartElementEntries[] = {
    {"Legend: Bottom", {"chart.set", [] { return JsonValue{{"legend", "bottom"}}; }}},
    {"Legend: Right", {"chart.set", [] { return JsonValue{{"legend", "right"}}; }}},
    {"Legend: Top", {"chart.set", [] { return JsonValue{{"legend", "top"}}; }}},
    {"Legend: None", {"chart.set", [] { return JsonValue{{"legend", "none"}}; }}},
    {kSep, {}},
    {"Data Labels: Show", {"chart.set", [] { return JsonValue{{"dataLabels", true}}; }}},
    {"Data Labels: None", {"chart.set", [] { return JsonValue{{"dataLabels", false}}; }}},
    {"Gridlines: Show", {"chart.set", [] { return JsonValue{{"gridlines", true}}; }}},
    {"Gridlines: None", {"chart.set", [] { return JsonValue{{"gridlines", false}}; }}},
};

// Shown as written. The subtype is always sent, empty where a type has none.

// Shown as written, in every language: object names, not texts.
constexpr MenuItem kPictures[] = {
    {"Place in Cell", {"insertPicture", [] { return JsonValue{{"placement", "cell"}}; }}, true},
    {"Place over Cells", {"insertPicture", [] { return JsonValue{{"placement", "overCells"}}; }}, true},
};

// Wraps a shape's kind as the only parameter of insert.shape; no position or size goes with it.
JsonValue shape(const char* kind) { return JsonValue{{"kind", kind}}; }
// The kinds are identifiers, not labels in another case: Oval sends "ellipse". Arrow is a kind of
// its own and not a line with an option, and a text box is inserted by the same command as the
// shapes.
constexpr MenuItem kShapes[] = {
    {"Rectangle", {"insert.shape", [] { return shape("rectangle"); }}},
    {"Rounded Rectangle", {"insert.shape", [] { return shape("roundedRectangle"); }}},
    {"Oval", {"insert.shape", [] { return shape("ellipse"); }}},
    {"Triangle", {"insert.shape", [] { return shape("triangle"); }}},
    {"Line", {"insert.shape", [] { return shape("line"); }}},
    {"Arrow", {"insert.shape", [] { return shape("arrow"); }}},
    {"Text Box", {"insert.shape", [] { return shape("textBox"); }}},
};

// All three rows open the same dialog and differ only in the "type" passed to it. Nothing is
// inserted from the menu itself.
constexpr MenuItem kSparklines[] = {
    {"Line", {"sparkline", [] { return JsonValue{{"type", "line"}}; }}, true},
    {"Column", {"sparkline", [] { return JsonValue{{"type", "column"}}; }}, true},
    {"Win/Loss", {"sparkline", [] { return JsonValue{{"type", "winLoss"}}; }}, true},
};

// A plain note, never a threaded comment; Show All Notes sends no "on", so it flips.
constexpr MenuItem kNotes[] = {
    {"New Note", {"comment", [] { return JsonValue{{"threaded", false}}; }}, true},
    {"Show/Hide Note", {"review.showNote"}},
    {"Show All Notes", {"review.showAllNotes"}},
    {kSep, {}},
    {"Convert to Comments", {"review.convertToComments"}},
};

// This turns the page. The kOrientation table above turns the text in cells through a different
// command, home.orientation, so the two must not be mixed up despite the shared word.
constexpr MenuItem kPageOrientation[] = {
    {"Portrait", {"pageLayout.orientation", [] { return JsonValue{{"orientation", "portrait"}}; }}},
    {"Landscape", {"pageLayout.orientation", [] { return JsonValue{{"orientation", "landscape"}}; }}},
};

// The paper's name goes as labelled, capitals included.
JsonValue paper(const char* name) { return JsonValue{{"paper", name}}; }
// The label and the name sent are written separately in each row, so a new size needs both. No
// width or height is sent: the command has only the name to go by.
constexpr MenuItem kPaperSize[] = {
    {"Letter", {"pageLayout.size", [] { return paper("Letter"); }}},
    {"Legal", {"pageLayout.size", [] { return paper("Legal"); }}},
    {"Tabloid", {"pageLayout.size", [] { return paper("Tabloid"); }}},
    {"Executive", {"pageLayout.size", [] { return paper("Executive"); }}},
    {"A3", {"pageLayout.size", [] { return paper("A3"); }}},
    {"A4", {"pageLayout.size", [] { return paper("A4"); }}},
    {"A5", {"pageLayout.size", [] { return paper("A5"); }}},
};

// Setting sends nothing, so the area follows the selection.
constexpr MenuItem kPrintArea[] = {
    {"Set Print Area", {"pageLayout.printArea"}},
    {"Clear Print Area", {"pageLayout.printArea", [] { return JsonValue{{"clear", true}}; }}},
};

// Each works at the active cell: no "cell" is sent.
constexpr MenuItem kBreaks[] = {
    {"Insert Page Break", {"pageLayout.breaks", [] { return JsonValue{{"insert", true}}; }}},
    {"Remove Page Break", {"pageLayout.breaks", [] { return JsonValue{{"remove", true}}; }}},
    {"Reset All Page Breaks", {"pageLayout.breaks", [] { return JsonValue{{"reset", true}}; }}},
};

// The three presets send a name and not widths, so the measurements are not to be found or changed
// here. Custom Margins opens the pageSetup dialog without parameters.
constexpr MenuItem kMargins[] = {
    {"Normal", {"pageLayout.margins", [] { return JsonValue{{"preset", "normal"}}; }}},
    {"Wide", {"pageLayout.margins", [] { return JsonValue{{"preset", "wide"}}; }}},
    {"Narrow", {"pageLayout.margins", [] { return JsonValue{{"preset", "narrow"}}; }}},
    {"Custom Margins\u2026", {"pageSetup"}, true},
};

// The dialog "dataValidation" and the command "data.validation" are different targets with similar
// ids. Clear Validation uses the command with "clear" set, whereas Clear Validation Circles has
// its own command for the marks that Circle Invalid Data draws.
constexpr MenuItem kDataValidation[] = {
    {"Data Validation\u2026", {"dataValidation"}, true},
    {"Circle Invalid Data", {"data.circleInvalid"}},
    {"Clear Validation Circles", {"data.clearValidationCircles"}},
    {"Clear Validation", {"data.validation", [] { return JsonValue{{"clear", true}}; }}},
};

// The scenarios are shown in a viewer, and a data table asks for its range and input cells
// first: run bare, the one would show nothing and the other could only be refused.
constexpr MenuItem kWhatIf[] = {
    {"Goal Seek\u2026", {"goalSeek"}, true},
    {"Scenario Manager\u2026", {"scenarioManager"}, true},
    {"Data Table\u2026", {"dataTable"}, true},
};

// Wraps the name of a calculation mode as the command's only parameter.
JsonValue mode(const char* name) { return JsonValue{{"mode", name}}; }
// Each row names the mode outright instead of flipping the present one, so choosing the same row
// twice asks for the same mode. The middle identifier is shorter than its label:
// "automaticExceptTables", without "Data".
constexpr MenuItem kCalculationOptions[] = {
    {"Automatic", {"formulas.calculationOptions", [] { return mode("automatic"); }}},
    {"Automatic Except for Data Tables", {"formulas.calculationOptions", [] { return mode("automaticExceptTables"); }}},
    {"Manual", {"formulas.calculationOptions", [] { return mode("manual"); }}},
};

using M = Menu;
// The rows must stand in the order of Menu's enumerators, counted from zero, because menu_list
// indexes by value and never reads the first column: Orientation is the third row, so its value
// has to be 2. A new menu goes in at the same place in both. The names of the six Cf rows repeat
// the labels of the rows without a target in kConditionalFormatting, which open the submenu of
// their label, so rename both together. Borders and Pictures, noted above as shown as written,
// have false as the last value; rows without one take the default.
const NamedMenu kMenus[] = {
    {M::Underline, "Underline", kUnderline},
    {M::Borders, "Borders", kBorders, false},
    {M::Orientation, "Orientation", kOrientation},
    {M::Merge, "Merge & Center", kMerge},
    {M::Accounting, "Accounting Number Format", kAccounting},
    {M::AutoSum, "AutoSum", kAutoSum, false},
    {M::ConditionalFormatting, "Conditional Formatting", kConditionalFormatting, false},
    {M::CfHighlight, "Highlight Cells Rules", kCfHighlight, false},
    {M::CfTopBottom, "Top/Bottom Rules", kCfTopBottom},
    {M::CfDataBars, "Data Bars", kCfDataBars, false},
    {M::CfColorScales, "Color Scales", kCfColorScales, false},
    {M::CfIconSets, "Icon Sets", kCfIconSets, false},
    {M::CfClear, "Clear Rules", kCfClear},
    {M::InsertCells, "Insert", kInsertCells},
    {M::Format, "Format", kFormat},
    {M::DeleteCells, "Delete", kDeleteCells},
    {M::Clear, "Clear", kClear},
    {M::Fill, "Fill", kFill},
    {M::SortFilter, "Sort & Filter", kSortFilter},
    {M::Paste, "Paste", kPaste},
    {M::FindSelect, "Find & Select", kFindSelect},
    {M::FreezePanes, "Freeze Panes", kFreezePanes},
    {M::ChartElements, "Add Chart Element", kChartElementEntries},
    {M::ChartTypes, "Change Chart Type", kChartTypeGallery, false},
    {M::Pictures, "Pictures", kPictures, false},
    {M::Shapes, "Shapes", kShapes, false},
    {M::Sparklines, "Sparklines", kSparklines, false},
    {M::Notes, "Notes", kNotes},
    {M::PageOrientation, "Page Orientation", kPageOrientation},
    {M::PaperSize, "Size", kPaperSize, false},
    {M::PrintArea, "Print Area", kPrintArea},
    {M::Breaks, "Breaks", kBreaks},
    {M::Margins, "Margins", kMargins},
    {M::DataValidation, "Data Validation", kDataValidation},
    {M::WhatIf, "What-If Analysis", kWhatIf},
    {M::CalculationOptions, "Calculation Options", kCalculationOptions},
};
// clang-format on

// Held as constant text, one character each; "µ" is the micro sign, "…" one character.
constexpr std::array<std::string_view, 30> kSymbols = {
    "\u20AC", "\u00A3", "\u00A5", "\u00A9", "\u00AE", "\u2122", "\u00B1", "\u2260", "\u2264", "\u2265",
    "\u00F7", "\u00D7", "\u221E", "\u00B5", "\u03B1", "\u03B2", "\u03C0", "\u03A3", "\u03A9", "\u00B0",
    "\u2022", "\u2026", "\u2192", "\u2190", "\u2191", "\u2193", "\u2713", "\u2605", "\u00BD", "\u00BC"};

}  // namespace

// Returns a view of the whole table, not a copy. The table lives as long as the program, so the
// span may be kept, and its rows come in the order of the Menu values.
std::span<const NamedMenu> menu_lists() noexcept { return kMenus; }

// Gives one menu's rows by direct indexing, with no search and no range check. The argument must
// be an enumerator that has a row in kMenus; a value past the end would read outside the array. If
// the rows and the enumerators got out of step, the call would still succeed but return another
// menu's list.
std::span<const MenuItem> menu_list(Menu menu) noexcept { return kMenus[static_cast<std::size_t>(menu)].items; }

// Returns the thirty symbols in table order. Each is a string view because one character may take
// several bytes: in UTF-8 the pound sign takes two and the euro sign three. The array's size is
// written out, so a symbol added without raising it fails to compile, while raising it alone
// leaves an empty entry at the end.
std::span<const std::string_view> symbols() noexcept { return kSymbols; }

}  // namespace tabulon::ui::ribbon
