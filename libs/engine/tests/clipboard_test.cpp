// Clipboard, clear and painter behaviour that needs records no command makes yet (styles,
// comments, merges, validations, conditional formats), the clipboard's HTML reader, and
// the workbook-wide reference rewrite.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/edit/html_clipboard.hpp"
#include "core/recalc_bridge.hpp"
#include "edit_support.hpp"
#include "helpers/reference_rewrite.hpp"
#include "helpers/validation_edits.hpp"

namespace tabulon::engine {
namespace {

using edit_testing::cell_at;
using edit_testing::doc;
using edit_testing::engine_with_book;
using edit_testing::formula_at;
using edit_testing::run;
using edit_testing::select;

// The text must be a well-formed address: the optional from parse_a1 is dereferenced without a
// test. The same holds for rng.
core::CellRef at(std::string_view a1) { return *core::CellRef::parse_a1(a1); }
core::RangeRef rng(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

// The active document's sheet, writable outside any command (fixtures only).
model::Sheet& fixture_sheet(Engine& engine, std::size_t sheet = 0) {
  // Tests use this reference to set things up before the first command and read results through
  // doc(engine) afterwards, because a command may put another workbook or sheet object in place.
  return model::sheet_make_mut(workbook_make_mut(doc(engine).workbook).sheets[sheet]);
}
// The returned index has a meaning only in this workbook's style table, so it can't be carried
// over to another document.
std::uint32_t fixture_style(Engine& engine, model::Style style) {
  return workbook_make_mut(doc(engine).workbook).styles.intern(std::move(style));
}
model::Style filled(std::uint32_t rgb) {
  model::Style s;
  s.fill.pattern = model::PatternType::Solid;
  s.fill.fg = model::Color::rgb(rgb);
  return s;
}
std::uint32_t style_at(Engine& engine, std::string_view a1, std::size_t sheet = 0) {
  // Reads the effective style index, which works for cells that aren't stored too; index 0 is the
  // default style.
  const core::CellRef c = at(a1);
  return doc(engine).workbook->sheets[sheet]->style_index_at(c.row, c.col);
}
const std::map<core::CellRef, model::Comment>& sheet_of_comments(Engine& engine, std::size_t sheet = 0) {
  return doc(engine).workbook->sheets[sheet]->comments;
}
// Resolves the index through the active workbook's own table, so colours can be compared across
// workbooks where indexes can't.
std::uint32_t fill_at(Engine& engine, std::string_view a1) {
  return doc(engine).workbook->styles.get(style_at(engine, a1)).fill.fg.rgb_value();
}

// --- HTML reader ----------------------------------------------------------------------

TEST(ClipboardHtml, ReadsTheFirstTableWithRows) {
  // The empty table is passed over because it has no rows, and the table after the chosen one adds
  // nothing. A colspan of 3 yields the cell and two fillers, which puts b at index 3.
  const auto rows = read_clipboard_html(
      "<p>outside</p><table></table><table><tr><td colspan=3>a</td><td>b</td></tr>"
      "<tr><td colspan=0>c</td><td colspan=99999>d</td></tr></table><table><tr><td>no</td></tr></table>");
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 4u);  // a, two fillers, b at index 3
  EXPECT_EQ(rows[0][3].text, "b");
  // One cell for c and the rest for d add up to exactly kMaxHtmlRowCells, so a huge colspan can't
  // make a row of unbounded length.
  EXPECT_EQ(rows[1].size(), 1u + kMaxHtmlRowCells - 1);  // colspan 0 counts as 1; 99999 as the cap
  EXPECT_EQ(rows[1][1].text, "d");
}

TEST(ClipboardHtml, CellTextsAndNumbers) {
  // Each cell holds one reading rule: a numeric attribute beats the displayed text, sdval is
  // trimmed before it is read, and a quoted ">" doesn't end the tag. The <td> inside <style> is
  // raw text, so the row has eight cells and not nine.
  const auto rows = read_clipboard_html(
      "<table><tr><td x:num=\"1234.5\">1.234,50</td><td x:num sdval=' 7 '>7</td><td x:num=abc sdval=3>x</td>"
      "<td>a<br>b</td><td> x&nbsp; y </td><td>&amp;lt; &foo; &#169; &#xD800;</td>"
      "<td><style><td>hidden</td></style>s</td><td title='a>b'>q</td></tr></table>");
  ASSERT_EQ(rows.size(), 1u);
  const auto& r = rows[0];
  ASSERT_EQ(r.size(), 8u);
  EXPECT_TRUE(r[0].has_number);
  EXPECT_EQ(r[0].number, 1234.5);
  EXPECT_TRUE(r[1].has_number);  // x:num without a value falls back to sdval
  EXPECT_EQ(r[1].number, 7);
  EXPECT_FALSE(r[2].has_number);  // x:num that does not read: sdval is not consulted
  // A line break inside a cell becomes a space, so the text stays on one line.
  EXPECT_EQ(r[3].text, "a b");
  // Ordinary spaces are trimmed at both ends, but the no-break space is content and survives
  // beside the space that follows it.
  EXPECT_EQ(r[4].text, "x\u00A0 y");
  // Decoding is done once: "&amp;lt;" gives "&lt;" and not "<". An unknown name and a surrogate
  // code point, which is no valid character, stay as they were written.
  EXPECT_EQ(r[5].text, "&lt; &foo; \u00A9 &#xD800;");
  EXPECT_EQ(r[6].text, "s");
  EXPECT_EQ(r[7].text, "q");
  // Input that ends inside an unclosed <script>, with row and table still open, keeps the row read
  // so far.
  EXPECT_TRUE(read_clipboard_html("<table><tr><td>a</td><script>").size() == 1);
}

// Entity decoding looks a bounded distance for ";", so a text dense with "&" and multi-byte
// characters is read in one pass, not once per "&".
TEST(ClipboardHtml, AmpersandDenseInputIsLinear) {
  // Each round adds 13 bytes, one for "&" and two for each of six letters. The loop stops at 64
  // bytes below the cap or just past that, so the cell stays under the cap even with the 33 bytes
  // of tags added below.
  std::string cell;
  while (cell.size() < kMaxClipboardHtml - 64) cell += "&\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9";
  const std::string decoded = decode_html_entities(cell);
  // No ";" occurs in the text, so no "&" begins an entity and the length has to come back
  // unchanged.
  EXPECT_EQ(decoded.size(), cell.size());
  const auto rows = read_clipboard_html("<table><tr><td>" + cell + "</td></tr></table>");
  ASSERT_EQ(rows.size(), 1u);
}

TEST(ClipboardHtml, InferNumberFormat) {
  // The displayed text shows the grouping and the decimals, so "1,234.50" beside 1234.5 yields
  // "#,##0.00". A currency prefix becomes a quoted literal, and a minus sign adds nothing to the
  // format.
  EXPECT_EQ(infer_number_format("1,234.50", 1234.5), "#,##0.00");
  EXPECT_EQ(infer_number_format("$ 12", 12), "\"$ \"0");
  EXPECT_EQ(infer_number_format("-5", -5), "0");
  // No format is guessed for a percentage or for a text with a decimal comma; nullopt leaves the
  // decision to the caller.
  EXPECT_EQ(infer_number_format("12%", 0.12), std::nullopt);
  EXPECT_EQ(infer_number_format("1.234,50", 1234.5), std::nullopt);
}

TEST(ClipboardHtml, TextFormatCellsStayText) {
  Engine engine = engine_with_book();
  model::Style text;
  // "@" is the spreadsheet number format for text. The target has to carry it before the paste,
  // since that format is what keeps 12 from becoming a number although the HTML supplies one.
  text.num_fmt = std::make_shared<const std::string>("@");
  const std::uint32_t id = fixture_style(engine, text);
  fixture_sheet(engine).set_style_at(0, 0, id);
  ASSERT_TRUE(run(engine, "edit.paste",
                  R"({"text":"12","html":"<table><tr><td x:num=12>12</td></tr></table>","at":"A1"})"));
  EXPECT_TRUE(cell_at(engine, "A1")->value.is_text());
}

// The text flavour is capped as the HTML flavour is; a longer text is refused whole.
TEST(ClipboardText, LongerThanTheCapIsRefused) {
  Engine engine = engine_with_book();
  JsonValue params = JsonValue::object();
  // One character over the cap is enough. The text is all digits, so if it were accepted A1 would
  // hold something, and the last check would notice.
  params["text"] = std::string(kMaxClipboardHtml + 1, '1');
  const auto result = engine.run("edit.paste", params);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("16,777,216"), std::string::npos);
  EXPECT_FALSE(cell_at(engine, "A1").has_value());
}

// --- Clear ------------------------------------------------------------------------------

TEST(Clear, CheckboxesAreUncheckedThenRemoved) {
  Engine engine = engine_with_book();
  model::Style box;
  box.num_fmt = std::make_shared<const std::string>("checkbox");
  const std::uint32_t id = fixture_style(engine, box);
  model::Sheet& sheet = fixture_sheet(engine);
  // One box is ticked and one isn't. The first clear has to leave both in place, which shows that
  // the choice between unticking and removing is made for the range as a whole and not cell by
  // cell.
  sheet.set_cell(0, 0, model::Cell{core::Value::boolean(true), nullptr, id});
  sheet.set_cell(1, 0, model::Cell{core::Value::boolean(false), nullptr, id});
  ASSERT_TRUE(run(engine, "edit.clearContents", R"({"range":"A1:A2"})"));
  EXPECT_EQ(cell_at(engine, "A1")->value, core::Value::boolean(false));
  EXPECT_EQ(cell_at(engine, "A2")->value, core::Value::boolean(false));
  EXPECT_EQ(style_at(engine, "A1"), id);
  // With no ticked box left in the range, the same command now takes the second step and removes
  // the cells together with their checkbox format.
  ASSERT_TRUE(run(engine, "edit.clearContents", R"({"range":"A1:A2"})"));
  // Only the format told the box apart from the default style: the cells are gone.
  EXPECT_FALSE(cell_at(engine, "A1").has_value());
  EXPECT_EQ(edit_testing::format_at(engine, "A2"), "General");
}

TEST(Clear, RecordsByPositionAndMerges) {
  Engine engine = engine_with_book();
  model::Sheet& sheet = fixture_sheet(engine);
  sheet.put_value(0, 0, core::Value::number(1));
  // This value at F6 stretches the used range, while H20 holds only a comment and lies far below
  // it.
  sheet.put_value(5, 5, core::Value::number(2));
  sheet.comments[at("A1")] = model::Comment{.author = "a", .text = "note"};
  sheet.comments[at("H20")] = model::Comment{.author = "a", .text = "beyond the used range"};
  sheet.hyperlinks[at("B2")] = model::Hyperlink{.target = "https://example.org"};
  sheet.merges = {rng("A1:B2"), rng("E5:H6")};
  model::Validation v;
  v.ranges = {rng("A1:C3")};
  sheet.validations.push_back(v);

  // A:H does include column H, but whole columns are cut down to the used range, so the comment on
  // H20 is never reached.
  ASSERT_TRUE(run(engine, "edit.clearComments", R"({"range":"A:H"})"));
  EXPECT_FALSE(sheet_of_comments(engine).contains(at("A1")));
  EXPECT_TRUE(sheet_of_comments(engine).contains(at("H20")));  // outside the cleared area

  // A merge goes only if it lies wholly inside the range: A1:B2 does, while E5:H6 sticks out past
  // column F and stays. Values aren't formats and stay too.
  ASSERT_TRUE(run(engine, "edit.clearFormats", R"({"range":"A1:F6"})"));
  EXPECT_EQ(doc(engine).workbook->sheets[0]->merges, std::vector<core::RangeRef>{rng("E5:H6")});
  EXPECT_EQ(cell_at(engine, "A1")->value, core::Value::number(1));

  // Clearing everything takes the hyperlink and the values with it, but the validation rule over
  // A1:C3 remains.
  ASSERT_TRUE(run(engine, "edit.clearAll", R"({"range":"A1:F6"})"));
  EXPECT_TRUE(doc(engine).workbook->sheets[0]->hyperlinks.empty());
  EXPECT_EQ(doc(engine).workbook->sheets[0]->validations.size(), 1u);
  EXPECT_FALSE(cell_at(engine, "A1").has_value());
}

// --- Format painter ----------------------------------------------------------------------

TEST(FormatPainter, TilesThePickedPattern) {
  Engine engine = engine_with_book();
  const std::uint32_t red = fixture_style(engine, filled(0xFF0000));
  const std::uint32_t blue = fixture_style(engine, filled(0x0000FF));
  model::Sheet& sheet = fixture_sheet(engine);
  // The picked pattern is one row by two columns, red then blue. Over D1:G3 it repeats by offset
  // from D1: E3 is one column along and turns blue, F2 is two along and turns red again.
  sheet.set_style_at(0, 0, red);
  sheet.set_style_at(0, 1, blue);
  sheet.put_value(2, 4, core::Value::number(9));  // E3 keeps its value when painted

  // Applying with nothing picked up is an error with its own message, and the same message later
  // proves that a pick-up has been used up.
  EXPECT_EQ(run(engine, "edit.formatPainter", R"({"apply":"D1"})").error(), "Pick up a format first.");
  select(engine, "A1:B1", "A1");
  ASSERT_TRUE(run(engine, "edit.formatPainter"));
  ASSERT_TRUE(run(engine, "edit.formatPainter", R"({"apply":"D1:G3"})"));
  EXPECT_EQ(fill_at(engine, "D1"), 0xFF0000u);
  EXPECT_EQ(fill_at(engine, "E3"), 0x0000FFu);
  EXPECT_EQ(fill_at(engine, "F2"), 0xFF0000u);
  EXPECT_EQ(cell_at(engine, "E3")->value, core::Value::number(9));
  EXPECT_EQ(doc(engine).selection.ranges.front(), rng("D1:G3"));
  // Not sticky: the second apply has nothing to paint.
  EXPECT_EQ(run(engine, "edit.formatPainter", R"({"apply":"D1"})").error(), "Pick up a format first.");

  // Sticky survives; a single-cell target grows to the picked size, stopping at the edge.
  ASSERT_TRUE(run(engine, "edit.formatPainter", R"({"sticky":true})"));
  ASSERT_TRUE(run(engine, "edit.formatPainter", R"({"apply":"K1"})"));
  ASSERT_TRUE(run(engine, "edit.formatPainter", R"({"apply":"XFD1048576"})"));
  EXPECT_EQ(fill_at(engine, "L1"), 0x0000FFu);
  // The last cell of the sheet has no room to the right or below, so the grown target shrinks back
  // to that one cell.
  EXPECT_EQ(doc(engine).selection.ranges.front(), rng("XFD1048576"));
  EXPECT_EQ(fill_at(engine, "XFD1048576"), 0xFF0000u);
  // A prefixed apply stays an apply; one naming another sheet is refused, not a pick-up.
  ASSERT_TRUE(run(engine, "edit.formatPainter", R"({"apply":"Sheet1!N1"})"));
  // N1 was painted blue as the fourth column of the apply at K1. Red, the pattern's first colour,
  // shows that the prefixed apply really painted it anew.
  EXPECT_EQ(fill_at(engine, "N1"), 0xFF0000u);
  EXPECT_FALSE(run(engine, "edit.formatPainter", R"({"apply":"Other!N1"})"));
}

TEST(FormatPainter, CapsLargeTargetsAndSaysSo) {
  Engine engine = engine_with_book();
  fixture_sheet(engine).set_style_at(0, 0, fixture_style(engine, filled(0x00FF00)));
  select(engine, "A1", "A1");
  ASSERT_TRUE(run(engine, "edit.formatPainter"));
  const auto result = run(engine, "edit.formatPainter", R"({"apply":"A:B"})");
  ASSERT_TRUE(result);
  // The cap counts cells: two million over two columns make one million rows. B1000000 is
  // therefore the last cell painted, and A1000001 keeps the default style.
  EXPECT_EQ((*result)["painted"].get<std::uint64_t>(), 2'000'000u);
  EXPECT_EQ(fill_at(engine, "B1000000"), 0x00FF00u);
  EXPECT_EQ(style_at(engine, "A1000001"), 0u);
}

TEST(FormatPainter, TranslatesStylesIntoAnotherWorkbook) {
  Engine engine = engine_with_book();
  fixture_sheet(engine).set_style_at(0, 0, fixture_style(engine, filled(0x123456)));
  select(engine, "A1", "A1");
  ASSERT_TRUE(run(engine, "edit.formatPainter"));
  // The new workbook becomes the active document with a style table of its own. The picked style
  // has to be added to that table, since its index in the first workbook means nothing here.
  engine.new_workbook();
  ASSERT_TRUE(run(engine, "edit.formatPainter", R"({"apply":"C3"})"));
  EXPECT_EQ(fill_at(engine, "C3"), 0x123456u);
}

// --- Paste Special with records no command makes ---------------------------------------

TEST(PasteSpecial, StylesCommentsValidationsAndColumns) {
  Engine engine = engine_with_book();
  const std::uint32_t red = fixture_style(engine, filled(0xFF0000));
  model::Sheet& sheet = fixture_sheet(engine);
  sheet.set_cell(0, 0, model::Cell{core::Value::number(1), nullptr, red});
  sheet.comments[at("A1")] = model::Comment{.author = "a", .text = "note"};
  model::Validation v;
  // The rule reaches past the copied block on purpose: of A1:A5 only A1 and A2 lie in A1:B2, so
  // the paste adds rules for D4 and D5 and for no further row.
  v.ranges = {rng("A1:A5")};
  v.kind = model::ValidationKind::Custom;
  v.f1 = "=A1>0";
  sheet.validations.push_back(v);
  sheet.cols[0] = model::LineInfo{.size = 30.0F, .custom = true};
  sheet.merges = {rng("A2:B2")};

  ASSERT_TRUE(run(engine, "edit.copy", R"({"range":"A1:B2"})"));
  // Without "what" the paste takes everything. A1 lands on D4, an offset of three rows and three
  // columns, which turns the merge A2:B2 into D5:E5 and the rule's A1 into D4.
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"at":"D4"})"));
  // This reference serves only until the next paste; after that the sheet is looked up again.
  const model::Sheet& after = *doc(engine).workbook->sheets[0];
  EXPECT_EQ(fill_at(engine, "D4"), 0xFF0000u);
  EXPECT_EQ(after.comments.at(at("D4")).text, "note");
  EXPECT_EQ(after.merges.back(), rng("D5:E5"));
  ASSERT_EQ(after.validations.size(), 3u);  // the rule's copies onto D4 and D5
  EXPECT_EQ(after.validations[1].ranges, std::vector<core::RangeRef>{rng("D4")});
  EXPECT_EQ(after.validations[1].f1, "=D4>0");

  // Only the width of column A moves, to H, which is index 7 in cols.
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"what":"columnWidths","at":"H1"})"));
  EXPECT_EQ(doc(engine).workbook->sheets[0]->cols.at(7).size, 30.0F);

  // Formats of a cell that does not exist reset the target to the default style.
  ASSERT_TRUE(run(engine, "edit.copy", R"({"range":"Z1"})"));
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"what":"formats","at":"D4"})"));
  EXPECT_EQ(style_at(engine, "D4"), 0u);

  // Into another workbook the style is interned there.
  ASSERT_TRUE(run(engine, "edit.copy", R"({"range":"A1"})"));
  engine.new_workbook();
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"what":"formats","at":"B2"})"));
  EXPECT_EQ(fill_at(engine, "B2"), 0xFF0000u);
}

// allExceptBorders keeps the target's borders; formulasAndNumberFormats takes only the
// source's number format onto the target's own style.
TEST(PasteSpecial, PartialStyles) {
  Engine engine = engine_with_book();
  model::Style source = filled(0xFF0000);
  source.num_fmt = std::make_shared<const std::string>("0.00");
  const std::uint32_t src = fixture_style(engine, source);
  model::Style boxed = filled(0x00FF00);
  boxed.borders.top.style = model::BorderStyle::Thin;
  const std::uint32_t box = fixture_style(engine, boxed);
  model::Sheet& sheet = fixture_sheet(engine);
  sheet.set_cell(0, 0, model::Cell{core::Value::number(2), nullptr, src});
  // A3 and A4 start out alike, green with a thin top border, so any difference between them
  // afterwards comes from the paste mode.
  sheet.set_style_at(2, 0, box);
  sheet.set_style_at(3, 0, box);

  ASSERT_TRUE(run(engine, "edit.copy", R"({"range":"A1"})"));
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"what":"allExceptBorders","at":"A3"})"));
  const model::Style& a3 = doc(engine).workbook->styles.get(style_at(engine, "A3"));
  // The fill came from the source and the border from the target, so the result is a mix of the
  // two and equals neither style.
  EXPECT_EQ(a3.fill.fg.rgb_value(), 0xFF0000u);
  EXPECT_EQ(a3.borders.top.style, model::BorderStyle::Thin);
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"what":"formulasAndNumberFormats","at":"A4"})"));
  const model::Style& a4 = doc(engine).workbook->styles.get(style_at(engine, "A4"));
  // The green fill shows that the target's style was kept, and only "0.00" was laid over it. The
  // value 2 arrives as well, since a cell without a formula pastes its value.
  EXPECT_EQ(a4.fill.fg.rgb_value(), 0x00FF00u);
  EXPECT_EQ(a4.number_format(), "0.00");
  EXPECT_EQ(cell_at(engine, "A4")->value, core::Value::number(2));
}

// A text's runs go with the whole cell (pasting all of it, or moving it by a cut), never
// with its value alone; typing another text over the cell leaves it plain.
TEST(PasteSpecial, TextRunsTravelWithTheWholeCell) {
  Engine engine = engine_with_book();
  model::Font bold;
  bold.bold = true;
  // Joined together, the runs spell exactly the cell's text, "plain " plus "bold". The first run
  // names no font, and the second carries a bold one.
  const model::RichTextPtr runs = model::share_rich_text({{"plain ", std::nullopt}, {"bold", bold}});
  fixture_sheet(engine).set_cell(0, 0, model::Cell{core::Value::text_from_str("plain bold"), nullptr, 0, runs});
  // Gives an empty list both for a missing cell and for a plain one, so the comparisons below
  // can't dereference null.
  const auto runs_at = [&](std::string_view a1) {
    const std::optional<model::Cell> cell = cell_at(engine, a1);
    return cell && cell->rich ? *cell->rich : model::RichText{};
  };

  ASSERT_TRUE(run(engine, "edit.copy", R"({"range":"A1"})"));
  ASSERT_TRUE(run(engine, "edit.paste", R"({"at":"C1"})"));
  EXPECT_EQ(runs_at("C1"), *runs);
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"what":"values","at":"C2"})"));
  EXPECT_EQ(cell_at(engine, "C2")->value, core::Value::text_from_str("plain bold"));
  EXPECT_EQ(cell_at(engine, "C2")->rich, nullptr);

  ASSERT_TRUE(run(engine, "edit.cut", R"({"range":"A1"})"));
  ASSERT_TRUE(run(engine, "edit.paste", R"({"at":"E1"})"));
  EXPECT_EQ(runs_at("E1"), *runs);
  // The cut takes the whole cell away, so A1 is no longer stored at all, not even as an empty
  // cell.
  EXPECT_FALSE(cell_at(engine, "A1"));

  // The same text typed again keeps the runs; another text, or clearing formats, drops them.
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"C1","input":"plain bold"})"));
  EXPECT_EQ(runs_at("C1"), *runs);
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"C1","input":"plain bolder"})"));
  EXPECT_EQ(cell_at(engine, "C1")->rich, nullptr);
  // Runs are formatting, so clearing formats drops them while the text itself stays.
  ASSERT_TRUE(run(engine, "edit.clearFormats", R"({"range":"E1"})"));
  EXPECT_EQ(cell_at(engine, "E1")->value, core::Value::text_from_str("plain bold"));
  EXPECT_EQ(cell_at(engine, "E1")->rich, nullptr);
}

TEST(PasteSpecial, CutMoveTakesCommentsAndRewritesRecords) {
  Engine engine = engine_with_book();
  model::Sheet& sheet = fixture_sheet(engine);
  sheet.put_value(0, 0, core::Value::number(1));
  sheet.comments[at("A1")] = model::Comment{.author = "a", .text = "moves"};
  model::Validation v;
  v.ranges = {rng("H1")};
  v.kind = model::ValidationKind::Custom;
  // Holds a relative and an absolute reference. Only $A$1 points at the moved cell, so H1 has to
  // stay as it is.
  v.f1 = "=H1>$A$1";
  sheet.validations.push_back(v);
  model::CondFormat cf;
  cf.ranges = {rng("H2")};
  cf.rule.kind = model::CfRule::Expression{.formula = "$A$1>0"};
  sheet.cond_formats.push_back(cf);
  model::Chart chart;
  chart.series.push_back(model::Series{.values = "Sheet1!$A$1"});
  sheet.charts.push_back(chart);

  ASSERT_TRUE(run(engine, "edit.cut", R"({"range":"A1"})"));
  // A cut rewrites every reader of the moved cell: validation, conditional format and chart series
  // all have to name C3 afterwards. A copy would have left them on A1.
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"at":"C3"})"));
  const model::Sheet& after = *doc(engine).workbook->sheets[0];
  EXPECT_FALSE(after.comments.contains(at("A1")));
  EXPECT_EQ(after.comments.at(at("C3")).text, "moves");
  EXPECT_EQ(after.validations.front().f1, "=H1>$C$3");  // the text keeps its own "="
  EXPECT_EQ(std::get<model::CfRule::Expression>(after.cond_formats.front().rule.kind).formula, "$C$3>0");
  EXPECT_EQ(after.charts.front().series.front().values, "Sheet1!$C$3");
  // A cut can be pasted once: the clipboard is emptied, so a second paste can't move the cell
  // again.
  EXPECT_FALSE(engine.clipboard.has_value());
}

// A cut that moves what a defined name points to recalculates the name's readers, which
// then follow the name to the new place, and nothing else.
TEST(PasteSpecial, CutMoveOfANamedBlockRecalculatesItsReaders) {
  Engine engine = engine_with_book();
  // B1 reads the block only through the name Data, and B2 reads A5, which lies outside the block,
  // so B2 must not be recalculated by the move.
  for (const auto& [a1, input] : {std::pair{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A5", "4"},
                                   {"B1", "=SUM(Data)"}, {"B2", "=A5*2"}}) {
    ASSERT_TRUE(run(engine, "cell.set", std::string(R"({"cell":")") + a1 + R"(","input":")" + input + R"("})"));
  }
  // The name is added behind the commands' back, after B1 was entered, so a full calculation has
  // to follow before B1 can read it.
  workbook_make_mut(doc(engine).workbook).names.push_back({.name = "Data", .formula = "Sheet1!$A$1:$A$3"});
  ASSERT_TRUE(run(engine, "formulas.calculateNow", "{}"));
  // A marker no calculation here would produce. If the paste recalculated nothing, 99 would remain
  // and the check for 1 would fail.
  doc(engine).calc->graph.last_formula_count = 99;
  ASSERT_TRUE(run(engine, "edit.cut", R"({"range":"A1:A3"})"));
  ASSERT_TRUE(run(engine, "edit.pasteSpecial", R"({"at":"D1"})"));
  EXPECT_EQ(doc(engine).workbook->names.front().formula, "Sheet1!$D$1:$D$3");
  EXPECT_EQ(doc(engine).calc->graph.last_formula_count, 1u);  // B1 alone
  EXPECT_EQ(cell_at(engine, "B1")->value.as_number(), 6);
  // D2 now belongs to Data and A2 no longer does: the sum goes from 1+2+3 to 1+10+3, which is 14,
  // and the 100 typed into A2 has no effect.
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"D2","input":"10"})"));
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A2","input":"100"})"));
  EXPECT_EQ(cell_at(engine, "B1")->value.as_number(), 14);
  EXPECT_EQ(cell_at(engine, "B2")->value.as_number(), 8);
}

TEST(PasteSpecial, CopiedSheetGoneIsRefused) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "edit.copy", R"({"range":"A1"})"));
  // Index 3 points at no sheet of this book. Setting it by hand imitates a clipboard record that
  // outlived its sheet.
  engine.clipboard->sheet = 3;
  EXPECT_EQ(run(engine, "edit.pasteSpecial").error(), "The copied sheet no longer exists.");
}

// --- The clipboard across structural edits ------------------------------------------------

// Sheet1 holds A1 "moved" and B2 =A1; Sheet2 holds A1 "other".
Engine two_sheets_with_a_cut() {
  // The checks are EXPECT and not ASSERT because a fatal assertion needs a function that returns
  // void. The cut comes last, and its source stays in place until a paste, so the caller receives
  // an engine with the move still pending.
  Engine engine = engine_with_book(2);
  EXPECT_TRUE(run(engine, "cell.set", R"({"cell":"A1","value":"moved","sheet":"Sheet1"})"));
  EXPECT_TRUE(run(engine, "cell.set", R"({"cell":"B2","value":"=A1","sheet":"Sheet1"})"));
  EXPECT_TRUE(run(engine, "cell.set", R"({"cell":"A1","value":"other","sheet":"Sheet2"})"));
  EXPECT_TRUE(run(engine, "edit.cut", R"({"range":"A1","sheet":"Sheet1"})"));
  return engine;
}

// The command's error text; "(done)" when it succeeded.
std::string error_of(const std::expected<JsonValue, std::string>& result) {
  return result ? std::string("(done)") : result.error();
}

std::string text_on(Engine& engine, std::string_view sheet, std::string_view a1) {
  const model::Workbook& book = *doc(engine).workbook;
  // Sheets are looked up by name, because the tests insert, move and delete sheets and a position
  // wouldn't stay with the same one.
  const std::optional<std::size_t> index = book.sheet_index(std::string(sheet));
  if (!index) return "(no sheet)";
  const core::CellRef c = at(a1);
  const core::Value v = book.sheets[*index]->value_at(c.row, c.col);
  // An empty cell gives "" and any other value that isn't text gives a marker, so neither can pass
  // for expected text.
  return v.is_text() ? std::string(v.as_text()) : v.is_empty() ? "" : "(not text)";
}

std::string formula_on(Engine& engine, std::string_view sheet, std::string_view a1) {
  const model::Workbook& book = *doc(engine).workbook;
  const std::optional<std::size_t> index = book.sheet_index(std::string(sheet));
  const core::CellRef c = at(a1);
  const std::optional<model::Cell> cell = index ? book.sheets[*index]->cell(c.row, c.col) : std::nullopt;
  // The stored text has no leading "=", so a cell entered as =A1 reads back as "A1". A missing
  // sheet, cell or formula gives an empty string.
  return cell && cell->formula ? cell->formula->text : std::string();
}

TEST(ClipboardAfterStructuralEdits, EverySheetAndLineEditEmptiesIt) {
  struct Case {
    std::string_view id;
    std::string_view params;
  };
  // The line and cell edits stay at row 5 or column E and beyond. A1, B2 and C3 therefore don't
  // shift, and one set of expectations fits every case.
  constexpr Case kCases[] = {
      {"home.insertSheet", R"({"name":"New","before":0})"},
      {"home.deleteSheet", R"({"sheet":"Sheet2"})"},
      {"sheet.rename", R"({"sheet":"Sheet2","name":"Other"})"},
      {"sheet.move", R"({"sheet":"Sheet2","to":0})"},
      {"sheet.move", R"({"sheet":"Sheet1","to":1,"copy":true})"},
      {"home.insertRows", R"({"rows":"5:5","sheet":"Sheet1"})"},
      {"home.deleteColumns", R"({"cols":"E:E","sheet":"Sheet1"})"},
      {"home.insertCells", R"({"range":"E5","shift":"down","sheet":"Sheet1"})"},
      {"home.deleteCells", R"({"range":"E5","shift":"left","sheet":"Sheet1"})"},
      {"sheet.moveColumns", R"({"cols":"E:E","before":7,"sheet":"Sheet1"})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    // Every case needs its own engine, since the command under test empties the clipboard and
    // changes the sheets.
    Engine engine = two_sheets_with_a_cut();
    ASSERT_TRUE(run(engine, c.id, c.params));
    EXPECT_FALSE(engine.clipboard.has_value());
    // Some of the edits may leave another sheet active, and the paste address has no sheet prefix,
    // so Sheet1 is made active first.
    ASSERT_TRUE(run(engine, "sheet.activate", R"({"sheet":"Sheet1"})"));
    EXPECT_EQ(error_of(run(engine, "edit.paste", R"({"at":"C3"})")), "Nothing to paste.");
    EXPECT_EQ(text_on(engine, "Sheet1", "A1"), "moved");
    EXPECT_EQ(text_on(engine, "Sheet1", "C3"), "");
    // The formula still reads A1, which shows that the abandoned cut rewrote nothing.
    EXPECT_EQ(formula_on(engine, "Sheet1", "B2"), "A1");
  }
}

// A record that outlived a change of the sheets (undo clears nothing) still acts on the
// sheet it was cut from, wherever that sheet now stands, and on no other.
TEST(ClipboardAfterStructuralEdits, ACutFollowsItsSheetNotItsPosition) {
  Engine engine = two_sheets_with_a_cut();
  ASSERT_TRUE(run(engine, "home.insertSheet", R"({"name":"New","before":0})"));
  // Cut again, because inserting the sheet emptied the clipboard. Sheet1 is now at position 1, and
  // after the undo Sheet2 stands there, so a record going by position would move "other" instead.
  ASSERT_TRUE(run(engine, "edit.cut", R"({"range":"A1","sheet":"Sheet1"})"));
  ASSERT_TRUE(run(engine, "edit.undo"));  // Sheet1 is the first sheet again
  ASSERT_TRUE(run(engine, "sheet.activate", R"({"sheet":"Sheet1"})"));
  ASSERT_TRUE(run(engine, "edit.paste", R"({"at":"C3"})"));
  EXPECT_EQ(text_on(engine, "Sheet1", "A1"), "");
  EXPECT_EQ(text_on(engine, "Sheet1", "C3"), "moved");
  // The reader follows the moved cell, so the paste acted as a real move within Sheet1.
  EXPECT_EQ(formula_on(engine, "Sheet1", "B2"), "C3");
  EXPECT_EQ(text_on(engine, "Sheet2", "A1"), "other");
}

TEST(ClipboardAfterStructuralEdits, ACutFromASheetNoLongerThereIsRefused) {
  Engine engine = two_sheets_with_a_cut();
  ASSERT_TRUE(run(engine, "home.insertSheet", R"({"name":"New","before":0})"));
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","value":"gone","sheet":"New"})"));
  // New stands at position 0 when it is cut from. The two undos take back its cell entry and then
  // the sheet itself, which leaves Sheet1 at that position with a text in A1 that must not be
  // moved.
  ASSERT_TRUE(run(engine, "edit.cut", R"({"range":"A1","sheet":"New"})"));
  ASSERT_TRUE(run(engine, "edit.undo"));
  ASSERT_TRUE(run(engine, "edit.undo"));  // New is gone; Sheet1 is the first sheet
  ASSERT_TRUE(run(engine, "sheet.activate", R"({"sheet":"Sheet1"})"));
  EXPECT_EQ(error_of(run(engine, "edit.paste", R"({"at":"C3"})")), "The copied sheet no longer exists.");
  EXPECT_EQ(text_on(engine, "Sheet1", "A1"), "moved");
  EXPECT_EQ(text_on(engine, "Sheet1", "C3"), "");
}

// --- Workbook reference rewrite ----------------------------------------------------------

TEST(ReferenceRewrite, MovesReferencesIntoTheBlockEverywhere) {
  model::Workbook book;
  // The sheets are named here because the edit is addressed to "Sheet1" by name, and references
  // without a prefix count as pointing to the sheet they stand on.
  book.sheets = {model::CowPtr<model::Sheet>(model::Sheet("Sheet1")), model::CowPtr<model::Sheet>(model::Sheet("Sheet2"))};
  auto put = [&](std::size_t s, std::string_view a1, std::string_view text) {
    const core::CellRef c = at(a1);
    model::sheet_make_mut(book.sheets[s]).set_cell(c.row, c.col, model::Cell::from_formula(model::Formula::parse(text)));
  };
  put(0, "A1", "=B2");
  put(0, "A2", "=SUM(B2:B10)");
  put(0, "A3", "=SUM(B2:C3)+$B$2");
  // This formula doesn't parse. It has to come through the rewrite unchanged and must not appear
  // in the report.
  put(0, "A4", "=SUM(");
  put(1, "A1", "=sheet1!B2");
  put(1, "A2", "=B2");
  book.names.push_back({.name = "Fixed", .formula = "Sheet1!$B$2"});
  book.names.push_back({.name = "Loose", .formula = "B2"});
  const model::CowPtr<model::Sheet> untouched = book.sheets[1];

  // Coordinates count from zero: the block from row 1, column 1 to row 2, column 2 is B2:C3, and
  // its top left corner goes to row 4, column 4, which is E5.
  const formula::RefEdit edit{formula::RefEdit::MoveBlock{1, 1, 2, 2, 4, 4}};
  const ReferenceRewrite report = rewrite_workbook_references(book, "Sheet1", edit);
  auto text = [&](std::size_t s, std::string_view a1) {
    const core::CellRef c = at(a1);
    return book.sheets[s]->cell(c.row, c.col)->formula->text;
  };
  EXPECT_EQ(text(0, "A1"), "E5");
  // B2:B10 reaches out of the moved block, so it stays whole; only references that lie entirely
  // inside the block follow it.
  EXPECT_EQ(text(0, "A2"), "SUM(B2:B10)");
  EXPECT_EQ(text(0, "A3"), "SUM(E5:F6)+$E$5");
  EXPECT_EQ(text(0, "A4"), "SUM(");
  // The sheet prefix matches without regard to case and keeps the spelling it was written with.
  EXPECT_EQ(text(1, "A1"), "sheet1!E5");
  EXPECT_EQ(text(1, "A2"), "B2");
  EXPECT_EQ(book.names[0].formula, "Sheet1!$E$5");
  // A name's formula stands on no sheet, so a bare B2 in it isn't taken for Sheet1's cell.
  EXPECT_EQ(book.names[1].formula, "B2");
  // The three are A1 and A3 on the first sheet and A1 on the second; cells whose text didn't
  // change aren't listed.
  EXPECT_EQ(report.cells.size(), 3u);
  EXPECT_TRUE(report.names_changed);
}

// Long sheets are rewritten in pieces on several threads; the result is the same as one
// pass: every formula follows, each in its own cell, and the short sheet beside is left.
TEST(ReferenceRewrite, LongSheetsFollowWhole) {
  constexpr std::uint32_t kFormulas = 40'000;
  model::Workbook book;
  book.sheets = {model::CowPtr<model::Sheet>(model::Sheet("Sheet1")), model::CowPtr<model::Sheet>(model::Sheet("Sheet2"))};
  model::Sheet& long_sheet = model::sheet_make_mut(book.sheets[0]);
  for (std::uint32_t row = 0; row < kFormulas; ++row) {
    const std::string r = std::to_string(row + 1);
    // Every third formula reads the row above the insertion, the others rows that move.
    const std::string text = row % 3 == 0 ? "=C1*" + r : "=C" + std::to_string(row + 10) + "+$D$" + r;
    long_sheet.set_cell(row, 0, model::Cell::from_formula(model::Formula::parse(text)));
  }
  model::sheet_make_mut(book.sheets[1]).set_cell(0, 0, model::Cell::from_formula(model::Formula::parse("=B7")));
  // A second pointer to the same sheet object. Comparing addresses at the end shows that the sheet
  // was neither changed nor cloned, since its =B7 reads its own sheet and not Sheet1.
  const model::CowPtr<model::Sheet> untouched = book.sheets[1];

  // Inserts two rows in front of index 4, which is row 5, so references to row 5 and below move
  // down by two.
  const formula::RefEdit edit{formula::RefEdit::InsertLines{4, 2, false}};
  const ReferenceRewrite report = rewrite_workbook_references(book, "Sheet1", edit);
  std::size_t changed = 0;
  for (std::uint32_t row = 0; row < kFormulas; ++row) {
    const std::string r = std::to_string(row + 1);
    // Takes line numbers counted from one. At row 4, for example, "C14+$D$5" becomes "C16+$D$7",
    // while at row 1 "C11+$D$2" changes only in its first part.
    const auto shifted = [](std::uint32_t line) { return std::to_string(line >= 5 ? line + 2 : line); };
    const std::string want = row % 3 == 0 ? "C1*" + r : "C" + shifted(row + 10) + "+$D$" + shifted(row + 1);
    // The formula is looked for in its old row: the rewrite changes the texts of references but
    // doesn't move the cells themselves.
    const auto cell = book.sheets[0]->cell(row, 0);
    ASSERT_TRUE(cell && cell->formula) << row;
    ASSERT_EQ(cell->formula->text, want) << row;
    // The first reference in these formulas is to row 11 or lower, so every one of them changes:
    // 26,666 of the 40,000.
    if (row % 3 != 0) ++changed;
  }
  EXPECT_EQ(report.cells.size(), changed);
  EXPECT_EQ(book.sheets[1].get(), untouched.get());
}

TEST(ValidationEdits, SubtractAndOffset) {
  // The pieces come in the order top, bottom, left, right. The top and bottom strips take the full
  // width, so the side pieces are only as high as the hole and nothing overlaps.
  EXPECT_EQ(rect_subtract(rng("A1:C3"), rng("B2")),
            (std::vector<core::RangeRef>{rng("A1:C1"), rng("A3:C3"), rng("A2"), rng("C2")}));
  // A hole that covers the whole rectangle leaves nothing, and one that misses it returns the
  // rectangle unchanged.
  EXPECT_EQ(rect_subtract(rng("A1:B2"), rng("A1:C3")), std::vector<core::RangeRef>{});
  EXPECT_EQ(rect_subtract(rng("A1"), rng("C3")), std::vector<core::RangeRef>{rng("A1")});
  std::vector<model::Validation> rules(1);
  rules[0].ranges = {rng("A1")};
  // A rule that loses its last range is removed from the list and doesn't stay behind without any
  // cells.
  validations_remove_ranges(rules, {rng("A1")});
  EXPECT_TRUE(rules.empty());
  // From A1 to C3 the relative reference moves by two rows and two columns, while $B$1 stays. Text
  // without "=" is a plain constant and comes back as it is, as does a formula that doesn't parse.
  EXPECT_EQ(offset_formula_text("=A1>$B$1", at("A1"), at("C3")), "=C3>$B$1");
  EXPECT_EQ(offset_formula_text("10", at("A1"), at("C3")), "10");
  EXPECT_EQ(offset_formula_text("=SUM(", at("A1"), at("C3")), "=SUM(");
}

}  // namespace
}  // namespace tabulon::engine
