// The format module's table and what its commands do that scripts cannot show: the listing
// order, the workbook's own named styles, recalculation, style interning, shared sheets,
// formula groups and row fitting.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <variant>
#include <string_view>
#include <vector>

#include "core/recalc_bridge.hpp"
#include "tabulon/engine/chords.hpp"
#include "core/row_fit.hpp"
#include "cmd/edit/edit_commands.hpp"
#include "cmd/fill/fill_commands.hpp"
#include "cmd/format/cell_styles.hpp"
#include "cmd/format/format_cells.hpp"
#include "cmd/format/format_ranges.hpp"
#include "helpers/style_rewrite.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;

JsonValue json(std::string_view text) { return JsonValue::parse(text); }

void run(Engine& engine, std::string_view id, std::string_view params) {
  const auto result = engine.execute(id, json(params));
  ASSERT_TRUE(result) << id << ": " << result.error().text();
}

const model::Style& style_at(const Engine& engine, std::string_view a1) {
  const model::Workbook& workbook = *engine.documents[engine.active].workbook;
  const core::CellRef at = *core::CellRef::parse_a1(a1);
  return workbook.styles.get(workbook.sheet(workbook.active_sheet)->style_index_at(at.row, at.col));
}

struct Row {
  std::string_view id;
  std::string_view label;
  std::optional<std::string_view> shortcut;
  std::vector<std::string_view> menu;
  std::string_view params;
};

TEST(FormatTable, RowsInOrderAfterTheEditCommands) {
  const std::vector<Row> kRows = {
      {"home.bold", "Bold", "Ctrl+B", {"Home", "Font"}, R"({range?, on?: bool})"},
      {"home.italic", "Italic", "Ctrl+I", {"Home", "Font"}, R"({range?, on?})"},
      {"home.underline", "Underline", "Ctrl+U", {"Home", "Font"}, R"({range?, on?, style?: single|double|singleAccounting|doubleAccounting})"},
      {"home.doubleUnderline", "Double Underline", std::nullopt, {"Home", "Font"}, R"({range?})"},
      {"home.strikethrough", "Strikethrough", "Ctrl+5", {"Home", "Font"}, R"({range?, on?})"},
      {"home.superscript", "Superscript", std::nullopt, {"Home", "Font"}, R"({range?, on?})"},
      {"home.subscript", "Subscript", std::nullopt, {"Home", "Font"}, R"({range?, on?})"},
      {"home.fontName", "Font", std::nullopt, {"Home", "Font"}, R"({range?, name: "Calibri"})"},
      {"home.fontSize", "Font Size", std::nullopt, {"Home", "Font"}, R"({range?, size: 11})"},
      {"home.increaseFontSize", "Increase Font Size", "Ctrl+Shift+.", {"Home", "Font"}, R"({range?})"},
      {"home.decreaseFontSize", "Decrease Font Size", "Ctrl+Shift+,", {"Home", "Font"}, R"({range?})"},
      {"home.fontColor", "Font Color", std::nullopt, {"Home", "Font"}, R"({range?, color: "#C00000" | "auto" | {theme: 4, tint: -0.25}})"},
      {"home.fillColor", "Fill Color", std::nullopt, {"Home", "Font"}, R"({range?, color: "#FFFF00" | "none" | {theme, tint}})"},
      {"home.borders", "Borders", std::nullopt, {"Home", "Font"}, R"({range?, preset: bottom|top|left|right|none|all|outside|thickOutside|thickBottom|doubleBottom|topBottom|topThickBottom|topDoubleBottom|insideHorizontal|insideVertical|inside|diagonalDown|diagonalUp, style?: thin|medium|thick|dashed|dotted|double|hair…, color?})"},
      {"home.drawBorder", "Draw Border", std::nullopt, {"Home", "Font"}, R"({range, edge: top|bottom|left|right|outline|grid, style?, color?})"},
      {"home.formatCells", "Format Cells…", "Ctrl+1", {"Home", "Cells", "Format"}, R"({range?, style: {font?, fill?, borders?, align?, numFmt?, protection?}} (partial Style JSON merged in))"},
      {"home.alignLeft", "Align Left", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.alignCenter", "Center", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.alignRight", "Align Right", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.justify", "Justify", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.alignTop", "Top Align", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.alignMiddle", "Middle Align", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.alignBottom", "Bottom Align", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.wrapText", "Wrap Text", std::nullopt, {"Home", "Alignment"}, R"({range?, on?})"},
      {"home.shrinkToFit", "Shrink to Fit", std::nullopt, {}, R"({range?, on?})"},
      {"home.increaseIndent", "Increase Indent", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.decreaseIndent", "Decrease Indent", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.orientation", "Orientation", std::nullopt, {"Home", "Alignment"}, R"({range?, angle: -90..90 | "vertical" | "counterclockwise" | "clockwise" | "up" | "down" | 0})"},
      {"home.mergeCenter", "Merge & Center", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.mergeAcross", "Merge Across", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.mergeCells", "Merge Cells", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.unmergeCells", "Unmerge Cells", std::nullopt, {"Home", "Alignment"}, R"({range?})"},
      {"home.numberFormat", "Number Format", std::nullopt, {"Home", "Number"}, R"({range?, format: "General"|"Number"|"Currency"|"Accounting"|"Short Date"|"Long Date"|"Time"|"Percentage"|"Fraction"|"Scientific"|"Text" | code: "0.00"})"},
      {"home.accounting", "Accounting Number Format", std::nullopt, {"Home", "Number"}, R"({range?, symbol?: "$"})"},
      {"home.percent", "Percent Style", "Ctrl+Shift+5", {"Home", "Number"}, R"({range?})"},
      {"home.comma", "Comma Style", std::nullopt, {"Home", "Number"}, R"({range?})"},
      {"home.increaseDecimal", "Increase Decimal", std::nullopt, {"Home", "Number"}, R"({range?})"},
      {"home.decreaseDecimal", "Decrease Decimal", std::nullopt, {"Home", "Number"}, R"({range?})"},
      {"home.cellStyle", "Cell Styles", std::nullopt, {"Home", "Styles"}, R"({range?, name: "Good"|"Bad"|"Neutral"|"Heading 1"|"Title"|"Total"|"Accent1"…|"Normal"})"},
      {"home.newCellStyle", "New Cell Style…", std::nullopt, {"Home", "Styles"}, R"({name, fromCell?: "A1" (default: active cell)})"},
      {"home.conditionalFormat", "Conditional Formatting", std::nullopt, {"Home", "Styles"}, R"({range?, rule: {type: cellIs|expression|containsText|notContainsText|beginsWith|endsWith|blanks|noBlanks|errors|noErrors|duplicate|unique|top10|aboveAverage|timePeriod|colorScale|dataBar|iconSet, operator?, value?, value2?, formula?, text?, rank?, bottom?, percent?, below?, period?, colors?: [..], min?, max?, color?, gradient?, set?, reverse?, style?: {font..fill..}|preset: lightRedFill|redText|yellowFill|greenFill|redBorder|lightRedFillDarkRedText…}} → {rules})"},
      {"home.clearRules", "Clear Rules", std::nullopt, {"Home", "Styles", "Conditional Formatting"}, R"({range?|sheet: true})"},
      {"home.manageRules", "Manage Rules…", std::nullopt, {"Home", "Styles", "Conditional Formatting"}, R"({delete?: index, moveUp?: index, moveDown?: index, sheet?} (none: the list of rules))"},
      {"insert.checkbox", "Checkbox", std::nullopt, {"Insert", "Cell Controls"}, R"({range?} (TRUE/FALSE and empty cells draw as checkboxes, empty ones become FALSE, other values show as they are; click or Space toggles; Delete unchecks, then removes; Clear Formats removes and keeps the values))"},
      {"cell.toggleCheckbox", "Toggle Checkbox", "Space", {}, R"({cell?, sheet?})"},
      {"home.rowHeight", "Row Height…", std::nullopt, {"Home", "Cells", "Format"}, R"({rows?: "2:5" | "2:2,4:5", height: 20 (points on screen)})"},
      {"home.columnWidth", "Column Width…", std::nullopt, {"Home", "Cells", "Format"}, R"({cols?: "B:D" | "B:B,D:F", width: 64 (points) | chars: 8.43})"},
      {"home.autofitRowHeight", "AutoFit Row Height", std::nullopt, {"Home", "Cells", "Format"}, R"({rows?})"},
      {"home.autofitColumnWidth", "AutoFit Column Width", std::nullopt, {"Home", "Cells", "Format"}, R"({cols?})"},
      {"home.defaultWidth", "Default Width…", std::nullopt, {"Home", "Cells", "Format"}, R"({width: 64})"},
      {"home.hideRows", "Hide Rows", "Ctrl+9", {"Home", "Cells", "Format", "Hide & Unhide"}, R"({rows?})"},
      {"home.hideColumns", "Hide Columns", "Ctrl+0", {"Home", "Cells", "Format", "Hide & Unhide"}, R"({cols?})"},
      {"home.unhideRows", "Unhide Rows", "Ctrl+Shift+9", {"Home", "Cells", "Format", "Hide & Unhide"}, R"({rows?})"},
      {"home.unhideColumns", "Unhide Columns", "Ctrl+Shift+0", {"Home", "Cells", "Format", "Hide & Unhide"}, R"({cols?})"},
      {"home.lockCell", "Lock Cell", std::nullopt, {"Home", "Cells", "Format"}, R"({range?, on?})"},
  };
  const std::span<const CommandSpec> all = all_commands();
  const auto first = std::ranges::find(all, std::string_view("home.bold"), &CommandSpec::id);
  ASSERT_NE(first, all.end());
  ASSERT_NE(first, all.begin());
  EXPECT_EQ(std::prev(first)->id, edit::edit_command_table(fill::fill_command_table).back().id);
  ASSERT_GE(static_cast<std::size_t>(all.end() - first), kRows.size());
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const Row& want = kRows[i];
    const CommandSpec& spec = first[static_cast<std::ptrdiff_t>(i)];
    SCOPED_TRACE(want.id);
    EXPECT_EQ(spec.id, want.id);
    EXPECT_EQ(spec.label, want.label);
    // The chord the chord table names for it, in this platform's keys.
    EXPECT_EQ(command_chord_text(spec.id), want.shortcut);
    EXPECT_EQ(spec.menu, want.menu);
    EXPECT_EQ(spec.params, want.params);
    EXPECT_TRUE(spec.record);
    EXPECT_TRUE(spec.undoable);
  }
  EXPECT_FALSE(first[static_cast<std::ptrdiff_t>(kRows.size())].id.starts_with("home."));

  // Without a workbook every row is unavailable, and says why.
  Engine empty;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.id);
    const CommandInfo info = CommandInfo::from_spec(*command_spec_by_id(row.id), empty);
    EXPECT_FALSE(info.enabled);
    EXPECT_EQ(info.disabled_reason, "no workbook open");
    EXPECT_EQ(empty.execute(row.id, json("{}")).error().text(),
              "command `" + std::string(row.id) + "` is not available right now: no workbook open");
  }
}

TEST(FormatCommands, WorkbookStylesComeFirstByNameInAnyCase) {
  Engine engine = engine_with_workbook();
  {
    model::Workbook workbook = *active_doc(engine).workbook;
    model::Style highlight;
    highlight.font.italic = true;
    highlight.num_fmt = model::make_format_code("0.0");
    model::Style good;
    good.font.color = model::Color::rgb(0x123456);
    model::Style currency;
    currency.font.bold = true;
    currency.num_fmt = model::make_format_code("#,##0 \"EUR\"");
    workbook.cell_styles = {{"Highlight", highlight}, {"Good", good}, {"Currency", currency}};
    workbook.theme.major_font = "Cambria";
    active_doc(engine).workbook = WorkbookPtr(std::move(workbook));
  }
  run(engine, "home.cellStyle", R"({"range":"A1","name":"HIGHLIGHT"})");
  EXPECT_TRUE(style_at(engine, "A1").font.italic);
  EXPECT_EQ(style_at(engine, "A1").number_format(), "0.0");
  run(engine, "home.cellStyle", R"({"range":"A2","name":"Good"})");
  EXPECT_EQ(style_at(engine, "A2").font.color, model::Color::rgb(0x123456));
  EXPECT_EQ(style_at(engine, "A2").fill.pattern, model::PatternType::None);

  // The exact name "Currency" applies the number format alone; another case applies it whole.
  run(engine, "home.italic", R"({"range":"B1:B2","on":true})");
  run(engine, "home.cellStyle", R"({"range":"B1","name":"Currency"})");
  EXPECT_TRUE(style_at(engine, "B1").font.italic);
  EXPECT_FALSE(style_at(engine, "B1").font.bold);
  EXPECT_EQ(style_at(engine, "B1").number_format(), "#,##0 \"EUR\"");
  run(engine, "home.cellStyle", R"({"range":"B2","name":"currency"})");
  EXPECT_FALSE(style_at(engine, "B2").font.italic);
  EXPECT_TRUE(style_at(engine, "B2").font.bold);

  // "Title" takes the theme's heading font.
  run(engine, "home.cellStyle", R"({"range":"C1","name":"Title"})");
  EXPECT_EQ(style_at(engine, "C1").font.name, "Cambria");
  EXPECT_EQ(format::builtin_cell_style("Title", model::Theme{})->font.name, model::Theme{}.major_font);
}

TEST(FormatCommands, NoRecalculationAndOneStylePerDistinctResult) {
  Engine engine = engine_with_workbook();
  run(engine, "cell.set", R"j({"cell":"A1","input":"=RAND()"})j");
  run(engine, "range.fill", R"({"range":"B1:B500","input":"=A1*2"})");
  run(engine, "home.italic", R"({"range":"B1:B250","on":true})");
  const model::Workbook& before = *active_doc(engine).workbook;
  const double random = before.sheet(0)->value_at(0, 0).as_number();
  const std::size_t styles = before.styles.size();

  // Two distinct old styles (plain and italic) give two new ones, however many cells.
  run(engine, "home.bold", R"({"range":"A1:B500,D:D","on":true})");
  const model::Workbook& after = *active_doc(engine).workbook;
  EXPECT_EQ(after.styles.size(), styles + 2);
  EXPECT_EQ(after.sheet(0)->value_at(0, 0).as_number(), random);  // nothing recalculated
  EXPECT_TRUE(style_at(engine, "B500").font.bold);

  // Formula group members keep sharing their formula.
  const model::StoredFormula first = after.sheet(0)->cells.formula_at(0, 1);
  const model::StoredFormula last = after.sheet(0)->cells.formula_at(499, 1);
  ASSERT_TRUE(first.formula);
  EXPECT_EQ(first.formula, last.formula);
  EXPECT_EQ(before.sheet(0)->cells.formula_at(499, 1).formula, last.formula);
}

TEST(FormatCommands, ABlockThatKeepsItsStylesLeavesTheSheetShared) {
  Engine engine = engine_with_workbook();
  run(engine, "cell.set", R"({"cell":"B2","value":1})");
  const WorkbookPtr before = active_doc(engine).workbook;
  run(engine, "home.bold", R"({"range":"A1:C3","on":false})");
  const WorkbookPtr after = active_doc(engine).workbook;
  EXPECT_TRUE(same_snapshot(before, after));  // nothing changed: no undo step
  EXPECT_EQ(before->sheets[0].get(), after->sheets[0].get());
}

// A line edit recalculates the readers of the lines it hides or shows, and nothing when it
// hides or shows none: no other formula is computed (the count of the last run says so,
// and a random number keeps its value).
TEST(LineSizes, RecalculateOnlyReadersOfLinesHiddenOrShown) {
  Engine engine = engine_with_workbook();
  for (int row = 1; row <= 5; ++row) {
    run(engine, "cell.set", R"({"cell":"A)" + std::to_string(row) + R"(","input":")" + std::to_string(row) + R"("})");
  }
  run(engine, "cell.set", R"j({"cell":"C1","input":"=SUBTOTAL(109,A1:A5)"})j");
  run(engine, "cell.set", R"j({"cell":"C2","input":"=CELL(\"width\",E1)"})j");
  run(engine, "cell.set", R"j({"cell":"C3","input":"=A5*2"})j");
  run(engine, "cell.set", R"j({"cell":"H9","input":"=RAND()"})j");
  run(engine, "cell.set", R"({"cell":"E3","input":"wide text to fit"})");
  struct Case {
    std::string_view id;
    std::string_view params;
    std::optional<std::size_t> computed;  // formulas computed by the edit, nothing: no run
    double subtotal;
    double width;
  };
  // C1 reads the rows, C2 the column; CELL and RAND are volatile, computed by every run.
  constexpr double kFittedE = 12.86;  // E3's text, in characters
  const Case cases[] = {
      {"home.hideRows", R"({"rows":"2:2"})", 3, 13, 8.43},
      {"home.rowHeight", R"({"rows":"4:4","height":30})", std::nullopt, 13, 8.43},
      {"home.rowHeight", R"({"rows":"3:4","height":0})", 3, 6, 8.43},
      {"home.unhideRows", R"({"rows":"2:3"})", 3, 11, 8.43},
      {"home.autofitRowHeight", R"({"rows":"1:5"})", 3, 15, 8.43},
      {"home.autofitRowHeight", R"({"rows":"1:5"})", std::nullopt, 15, 8.43},
      {"home.hideColumns", R"({"cols":"E:E"})", 2, 15, 0},
      {"home.columnWidth", R"({"cols":"A:A","width":80})", std::nullopt, 15, 0},
      {"home.unhideColumns", R"({"cols":"E:E"})", 2, 15, 8.43},
      {"home.autofitColumnWidth", R"({"cols":"E:E"})", std::nullopt, 15, 8.43},
      {"home.hideColumns", R"({"cols":"E:E"})", 2, 15, 0},
      {"home.autofitColumnWidth", R"({"cols":"E:E"})", 2, 15, kFittedE},  // shown again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    calc::CalcGraph& graph = active_doc(engine).calc->graph;
    graph.last_formula_count = 999;
    const model::Sheet& before = *active_doc(engine).workbook->sheet(0);
    const double random = before.value_at(8, 7).as_number();
    run(engine, c.id, c.params);
    const model::Sheet& sheet = *active_doc(engine).workbook->sheet(0);
    EXPECT_EQ(graph.last_formula_count, c.computed.value_or(999));
    EXPECT_EQ(sheet.value_at(8, 7).as_number() == random, !c.computed);
    EXPECT_EQ(sheet.value_at(0, 2).as_number(), c.subtotal);
    EXPECT_EQ(sheet.value_at(1, 2).as_number(), c.width);
    EXPECT_EQ(sheet.value_at(2, 2).as_number(), 10);
  }
}

TEST(FormatCommands, RowsOfSmallerBlocksAreFitted) {
  struct Case {
    std::string_view range;
    bool fitted;
  };
  constexpr Case kCases[] = {{"A1:A100000", true}, {"A1:A100001", false}, {"A:A", true}, {"1:1", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.range);
    Engine engine = engine_with_workbook();
    run(engine, "cell.set", R"({"cell":"A1","value":"tall"})");
    run(engine, "home.fontSize", R"({"range":")" + std::string(c.range) + R"(","size":30})");
    const model::Sheet& sheet = *active_doc(engine).workbook->sheet(0);
    EXPECT_EQ(sheet.row_height(0) > sheet.default_row_height, c.fitted);
  }
}

TEST(FormatCommands, FormatCellsWithoutAStyleAsksForTheDialog) {
  Engine engine = engine_with_workbook();
  const WorkbookPtr before = active_doc(engine).workbook;
  run(engine, "home.formatCells", R"({"range":"A1:B2"})");
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  const auto* dialog = std::get_if<DialogRequest>(&engine.ui_requests.front());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->name, "formatCells");
  EXPECT_EQ(dialog->params, JsonValue::object());
  EXPECT_TRUE(same_snapshot(before, active_doc(engine).workbook));
  // Callers without an interface get null and no dialog.
  engine.ui_requests.clear();
  const auto programmatic = engine.execute_programmatic("home.formatCells", json("{}"));
  ASSERT_TRUE(programmatic);
  EXPECT_TRUE(programmatic->is_null());
  EXPECT_TRUE(engine.ui_requests.empty());
  // A formatting command that ran is in the action log with its parameters.
  run(engine, "home.formatCells", R"({"range":"A1","style":{"font":{"bold":true}}})");
  EXPECT_EQ(engine.action_log.back().id, "home.formatCells");
  EXPECT_EQ(engine.action_log.back().params, json(R"({"range":"A1","style":{"font":{"bold":true}}})"));
}

TEST(FormatRanges, ASheetThatIsGone) {
  Engine engine = engine_with_workbook();
  const std::vector<core::RangeRef> column = {*core::RangeRef::parse_a1("B:B")};
  const std::vector<core::RangeRef> block = {*core::RangeRef::parse_a1("B2:C3")};
  const format::StyleRewrite bold = [](model::StyleTable& table, std::uint32_t id) {
    return restyle(table, id, [](model::Style& s) { s.font.bold = true; });
  };
  const format::StyleRewrite same = [](model::StyleTable&, std::uint32_t id) { return id; };
  EXPECT_EQ(format::format_ranges(engine, 3, column, same).error().text(), "no such sheet");
  EXPECT_EQ(format::format_ranges(engine, 3, block, bold).error().text(), "no such sheet");
  EXPECT_TRUE(format::format_ranges(engine, 3, block, same));  // nothing to write
}

TEST(FormatHelpers, StylePatchLeavesAStyleThatWouldNotReadBack) {
  model::Style style;
  style.font.color = model::Color::rgb(0xFF);
  format::apply_style_patch_via_json(json(R"({"font":{"size":"big","bold":true}})"), style);
  EXPECT_FALSE(style.font.bold);
  format::apply_style_patch_via_json(json(R"({"font":{"color":{"Rgb":1,"Theme":[4,0]},"bold":true}})"), style);
  EXPECT_FALSE(style.font.bold);
  format::apply_style_patch_via_json(json(R"({"font":{"bold":true},"extra":1})"), style);
  EXPECT_TRUE(style.font.bold);
  EXPECT_EQ(style.font.color, model::Color::rgb(0xFF));
}

TEST(TextWidth, FactorsPerCharacter) {
  struct Case {
    std::string_view text;
    float size;
    bool bold;
    float width;
  };
  const Case kCases[] = {
      {"Hello", 11.0f, false, 33.0f},          // 0.65 + 0.52 + 0.28 + 0.28 + 0.52 ems
      {"Hello", 11.0f, true, 35.31f},          // times 1.07
      {"1", 11.0f, false, 8.213333f},          // a digit
      {"\xC3\xA9", 11.0f, false, 14.666667f},  // past U+007F: a full em
      {"MW", 12.0f, false, 27.2f},             // the widest letters
      {" ()-Ifrt", 3.0f, false, 12.16f},       // the narrow set
      {"\n", 72.0f, false, 49.92f},            // a control character, as other ASCII
      {"", 11.0f, true, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(estimate_text_width(c.text, c.size, c.bold), c.width, 1e-3f);
  }
}

// Header cells of a filter leave room for the drop-down, more when zoomed out; a sheet that
// shows formulas is measured by its formula texts unless the formula is hidden.
TEST(Autofit, FilterButtonsAndShownFormulas) {
  Engine engine = engine_with_workbook();
  run(engine, "range.setValues", R"({"range":"A1","values":[["Hello","Hello"],["Hello","Hello"]]})");
  run(engine, "cell.set", R"({"cell":"D1","input":"=1+1"})");
  {
    model::Workbook workbook = *active_doc(engine).workbook;
    model::Sheet& sheet = *workbook.sheet_mut(0);
    sheet.autofilter = model::AutoFilter{*core::RangeRef::parse_a1("A1:A2"), {}};
    active_doc(engine).workbook = WorkbookPtr(std::move(workbook));
  }
  const auto width = [&engine](std::uint32_t col) { return active_doc(engine).workbook->sheet(0)->col_width(col); };
  run(engine, "home.autofitColumnWidth", R"({"cols":"A:D"})");
  // Texts measured as the grid draws them, a digit of the normal font 7 pixels wide.
  EXPECT_EQ(width(0), 51.0f);  // 28.1 + 6 + 16.67 for the drop-down
  EXPECT_EQ(width(1), 35.0f);
  EXPECT_EQ(width(3), 13.0f);  // "2"
  {
    model::Workbook workbook = *active_doc(engine).workbook;
    model::Sheet& sheet = *workbook.sheet_mut(0);
    sheet.zoom = 50;
    sheet.show_formulas = true;
    active_doc(engine).workbook = WorkbookPtr(std::move(workbook));
  }
  run(engine, "home.autofitColumnWidth", R"({"cols":"A:D"})");
  EXPECT_EQ(width(0), 68.0f);  // 28.1 + 6 + 33.33
  EXPECT_EQ(width(3), 33.0f);  // "=1+1": 2.16 ems
}

// A long column is measured in stretches side by side: its widest cell decides wherever it is,
// as it does in a column of that cell alone.
TEST(Autofit, LongColumnsFitTheirWidestCellWherever) {
  const auto fitted = [](std::uint32_t rows, const std::vector<std::pair<std::uint32_t, std::string>>& wide) {
    Engine engine = engine_with_workbook();
    model::Workbook workbook = *active_doc(engine).workbook;
    model::Sheet& sheet = *workbook.sheet_mut(0);
    const core::Value filler = core::Value::text_from_str("x");
    for (std::uint32_t row = 0; row < rows; ++row) {
      sheet.cells.append(row, 0, model::Cell{filler, nullptr, 0});
      sheet.cells.append(row, 1, model::Cell{core::Value::number(7), nullptr, 0});
    }
    for (const auto& [row, text] : wide) {
      sheet.cells.set(row, row % 2, model::Cell{core::Value::text_from_str(text), nullptr, 0});
    }
    active_doc(engine).workbook = WorkbookPtr(std::move(workbook));
    run(engine, "home.autofitColumnWidth", R"({"cols":"A:B"})");
    const model::Sheet& done = *active_doc(engine).workbook->sheet(0);
    return std::pair{done.col_width(0), done.col_width(1)};
  };
  const std::vector<std::pair<std::uint32_t, std::string>> wide = {{250'000, "Somewhat wider text"},
                                                                  {99'999, "Widest of them all, by far"}};
  const auto alone = fitted(1, {{0, "Somewhat wider text"}, {1, "Widest of them all, by far"}});
  EXPECT_EQ(fitted(300'000, wide), alone);
}

// Sizes that are not numbers at all, or infinite, reach the engine only from programs (JSON
// text cannot hold them); they read as absent, so the command asks for its size and changes
// nothing.
TEST(LineSizes, NotANumberIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view id;
    std::string_view key;
    double size;
    std::string_view error;
  };
  const Case kCases[] = {
      {"home.rowHeight", "height", nan, "invalid parameters for `home.rowHeight`: missing `height`"},
      {"home.rowHeight", "height", -inf, "invalid parameters for `home.rowHeight`: missing `height`"},
      {"home.columnWidth", "width", nan, "invalid parameters for `home.columnWidth`: missing `width`"},
      {"home.columnWidth", "chars", inf, "invalid parameters for `home.columnWidth`: missing `width`"},
      {"home.defaultWidth", "width", nan, "invalid parameters for `home.defaultWidth`: missing `width`"},
  };
  Engine engine = engine_with_workbook();
  const WorkbookPtr before = active_doc(engine).workbook;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.key));
    JsonValue params = JsonValue::object();
    params[std::string(c.key)] = c.size;
    const auto result = engine.execute(c.id, params);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), c.error);
    EXPECT_TRUE(same_snapshot(active_doc(engine).workbook, before));
  }
}

}  // namespace
}  // namespace tabulon::engine
