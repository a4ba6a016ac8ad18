/*
 * Builds workbooks in memory, writes them as spreadsheet packages and checks the result mainly by
 * searching the XML parts for exact pieces of text. Most tests go through save, which hands back
 * the parts, their order, the raw bytes and the warnings; tests of refusals call write_xlsx
 * directly, and a few read the bytes back to prove a round trip. One sample workbook feeds the
 * tests of the general layout, while the others set up only the cells or settings they need. The
 * last test goes below the package level and calls the sheet data writer itself, comparing output
 * cut into pieces with output made in one pass.
 */
#include "tabulon/xlsx/xlsx_writer.hpp"

#include <expat.h>
#include <gtest/gtest.h>

#include "saved_package.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/zip_writer.hpp"
#include "workbook/sheet_writer.hpp"

namespace tabulon::xlsx {
namespace {

using core::CellError;
using core::Value;
using testing::first_sheet;
using testing::formula_cell;
using testing::save;

// A plain substring search, so an expected piece fixes the order of attributes and the closeness
// of elements as well as their values. Reordering attributes in a writer fails these tests even
// though the XML would mean the same.
bool has_text(const std::string& text, std::string_view piece) {
  return text.find(piece) != std::string::npos;
}

// Expat checks only that the XML is well formed: tags are closed, characters are legal and
// entities are known. It does not check the part against the spreadsheet schema, so a misplaced
// element still passes here.
bool is_well_formed(const std::string& xml) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  // The final argument marks the buffer as the whole document. Without it, expat would wait for
  // more input and accept a part that is cut off in the middle.
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

// A workbook touching every writer: texts with control characters, formulas with each kind
// of cached value, a spill, styles, rows, columns, a frozen view, names and settings.
model::Workbook sample_workbook() {
  // Rows and columns are counted from zero throughout the model, so {3, 1} is cell B4. Several
  // tests pin exact numbers that come from this workbook, such as string counts, the dimension and
  // the style index, so a cell added here changes what they must expect.
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  sheet.name = "Data & <More>";
  model::Style bold;
  bold.font.bold = true;
  const std::uint32_t bold_id = workbook.styles.intern(bold);
  sheet.put_value(0, 0, Value::number(3));
  // The same text goes into B1 and B2, once styled and once not, so the two cells must share one
  // entry in the string table whatever their style.
  sheet.set_cell(0, 1, {Value::text_from_str("abc"), nullptr, bold_id});
  sheet.put_value(1, 1, Value::text_from_str("abc"));
  // Holds a character that XML 1.0 forbids, followed by ordinary text that already looks like an
  // escape. Both must survive in the shared strings without being mistaken for each other.
  sheet.put_value(2, 0, Value::text_from_str("bell\x07 and _x0041_"));
  sheet.set_cell(3, 0, formula_cell("SUM(A1:A3)", Value::number(3)));
  sheet.set_cell(3, 1, formula_cell("CONCAT(\"a\",\"b\")", Value::text_from_str("ab")));
  // A spill lives in three places: the anchor cell holds the formula and the first value,
  // spill_areas maps the anchor to its range, and spilled_values holds the remaining cells. Here
  // A5 shows 1 from its own cached value, while A6 and A7 get 2 and 3 from the map.
  sheet.set_cell(4, 0, formula_cell("SEQUENCE(3)", Value::number(1)));
  sheet.spill_areas[{4, 0}] = *core::RangeRef::parse_a1("A5:A7");
  sheet.spilled_values[{5, 0}] = Value::number(2);
  sheet.spilled_values[{6, 0}] = Value::number(3);
  sheet.rows[9] = {.size = 20.0f, .hidden = true, .custom = true};
  sheet.cols[2] = {.size = 100.0f, .custom = true};
  sheet.freeze = {{1, 0}};
  sheet.view_active = {1, 1};
  workbook.names.push_back({"Total", std::nullopt, "SUM(Sheet1!A1:A3)", "", false});
  // Differs from the name before it only in case. The workbook part is expected to hold the first
  // and leave this one out.
  workbook.names.push_back({"TOTAL", std::nullopt, "1", "", false});
  workbook.calc.mode = model::CalcMode::Manual;
  workbook.props.title = "Budget \x01";
  auto second = workbook.insert_sheet(1, "Second");
  EXPECT_TRUE(second);
  return workbook;
}

TEST(WriteXlsx, SameWorkbookGivesSameBytesInTheFixedEntryOrder) {
  const model::Workbook workbook = sample_workbook();
  auto first = write_xlsx(workbook, XlsxVariant::Xlsx);
  auto again = write_xlsx(workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(first && again);
  // Comparing the complete archives covers more than the XML: an entry time stamp taken from the
  // clock or an unordered walk over a map would show up here as differing bytes.
  EXPECT_EQ(first->bytes, again->bytes);
  const auto saved = save(workbook);
  // The order is part of the expectation, not just the set of names. The metadata part is in the
  // list because the sample holds a dynamic array formula, whose cell refers to it through cm.
  const std::vector<std::string> expected = {
      "[Content_Types].xml",      "_rels/.rels",         "docProps/core.xml",
      "docProps/app.xml",         "xl/workbook.xml",     "xl/_rels/workbook.xml.rels",
      "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/styles.xml",
      "xl/theme/theme1.xml",      "xl/sharedStrings.xml", "xl/metadata.xml"};
  EXPECT_EQ(saved.order, expected);
}

TEST(WriteXlsx, EveryPartIsWellFormedXml) {
  const auto saved = save(sample_workbook());
  ASSERT_FALSE(saved.parts.empty());
  for (const auto& [name, xml] : saved.parts) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(xml.starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
    EXPECT_TRUE(is_well_formed(xml));
  }
}

TEST(WriteXlsx, CellsValuesAndFormulas) {
  const auto saved = save(sample_workbook());
  const std::string& sheet = saved.part("xl/worksheets/sheet1.xml");
  const std::string& strings = saved.part("xl/sharedStrings.xml");
  // A number needs no type attribute, while t="s" makes the value an index into the shared
  // strings. B1 and B2 both hold "abc", so both point at entry 0, and only B1 carries the bold
  // style.
  EXPECT_TRUE(has_text(sheet, "<row r=\"1\"><c r=\"A1\"><v>3</v></c><c r=\"B1\" s=\"1\" t=\"s\"><v>0</v>"
                         "</c></row>"));
  EXPECT_TRUE(has_text(sheet, "<c r=\"B2\" t=\"s\"><v>0</v></c>"));
  EXPECT_TRUE(has_text(sheet, "<c r=\"A4\"><f>SUM(A1:A3)</f><v>3</v></c>"));
  // The cached text of a formula is written in the cell itself with t="str" and does not enter the
  // shared strings, which is why "ab" is missing from the counts checked below.
  EXPECT_TRUE(has_text(sheet, "<c r=\"B4\" t=\"str\"><f>_xlfn.CONCAT(\"a\",\"b\")</f><v>ab</v></c>"));
  EXPECT_TRUE(has_text(sheet, "<c r=\"A5\" cm=\"1\"><f t=\"array\" ref=\"A5:A7\">_xlfn.SEQUENCE(3)</f>"
                         "<v>1</v></c></row><row r=\"6\"><c r=\"A6\"><v>2</v></c></row>"));
  // A stored height of 20 becomes 15, a factor of 0.75. The row has no cells but is still written,
  // since its height and hidden flag would otherwise be lost.
  EXPECT_TRUE(has_text(sheet, "<row r=\"10\" ht=\"15\" customHeight=\"1\" hidden=\"1\"/>"));
  // The range reaches row 7 because of the spilled values in A6 and A7. Row 10 and column C carry
  // only formatting and do not widen it.
  EXPECT_TRUE(has_text(sheet, "<dimension ref=\"A1:B7\"/>"));
  EXPECT_TRUE(has_text(sheet, "<col min=\"3\" max=\"3\" width=\"14.28125\" customWidth=\"1\"/>"));
  EXPECT_TRUE(has_text(sheet, "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                         "state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"B2\" "
                         "sqref=\"B2\"/>"));
  // The control character travels as an escape; a literal escape-shaped run is protected.
  EXPECT_TRUE(has_text(strings, "count=\"3\" uniqueCount=\"2\""));
  // A reader turns _x0041_ into the letter A, so the literal run has its first underscore written
  // as _x005F_. Decoding then gives back the underscore and leaves the rest as typed.
  EXPECT_TRUE(has_text(strings, "<t>bell_x0007_ and _x005F_x0041_</t>"));
  // In the title the control character must not appear raw, as one such byte would make the whole
  // properties part unreadable as XML.
  EXPECT_FALSE(has_text(saved.part("docProps/core.xml"), "\x01"));
}

// Spilled values are written only inside the range the anchor's formula is written with:
// a formula read without dynamic arrays has none, so the cells beside it stay blank.
TEST(WriteXlsx, SpilledValuesStayInsideTheWrittenRange) {
  struct Case {
    std::string_view what;
    bool legacy;
    std::optional<std::string_view> array;
    std::vector<std::string_view> written, blank;
  };
  // The spill area and values are the same in all three cases; only the formula's own flags
  // differ. In the last case the spill covers A1:A3 but the formula is written with A1:A2, so A2
  // keeps its 2 and A3 is left out.
  const Case kCases[] = {
      {"dynamic", false, std::nullopt, {"<c r=\"A2\"><v>2</v></c>", "<c r=\"A3\"><v>3</v></c>"}, {}},
      {"read without dynamic arrays", true, std::nullopt, {}, {"r=\"A2\"", "r=\"A3\""}},
      {"legacy array formula", true, "A1:A2", {"<c r=\"A2\"><v>2</v></c>"}, {"r=\"A3\""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    model::Workbook workbook;
    model::Sheet& sheet = first_sheet(workbook);
    model::Formula formula = model::Formula::parse("=SEQUENCE(3)");
    formula.legacy = c.legacy;
    if (c.array) formula.array = core::RangeRef::parse_a1(*c.array);
    sheet.set_cell(0, 0, {Value::number(1), model::share(std::move(formula)), 0});
    sheet.spill_areas[{0, 0}] = *core::RangeRef::parse_a1("A1:A3");
    sheet.spilled_values[{1, 0}] = Value::number(2);
    sheet.spilled_values[{2, 0}] = Value::number(3);
    const std::string& xml = save(workbook).part("xl/worksheets/sheet1.xml");
    for (std::string_view piece : c.written) EXPECT_TRUE(has_text(xml, piece)) << piece;
    for (std::string_view piece : c.blank) EXPECT_FALSE(has_text(xml, piece)) << piece;
  }
}

// A function other programs know only by its prefixed name shows #NAME? there without it.
TEST(WriteXlsx, CellFormulasCarryFilePrefixes) {
  struct Case {
    std::string_view model;
    std::string_view file;
  };
  // The model column is escaped only for ease of comparison and is unescaped before parsing, while
  // the file column stays escaped because that is how the part holds it. LET and LAMBDA also need
  // a prefix on their variables, at the declaration and at each use. The LAMBDA case declares Rate
  // and uses rate, and each keeps its own spelling. SUM is the control that must stay bare.
  constexpr Case kCases[] = {
      {"CONCAT(A2,B2)", "_xlfn.CONCAT(A2,B2)"},
      {"IFS(A2&gt;0,1,TRUE,2)", "_xlfn.IFS(A2&gt;0,1,TRUE,2)"},
      {"TEXTJOIN(\",\",TRUE,A2:A3)", "_xlfn.TEXTJOIN(\",\",TRUE,A2:A3)"},
      {"XLOOKUP(A2,B:B,C:C)", "_xlfn.XLOOKUP(A2,B:B,C:C)"},
      {"LET(a,1,b,a+1,a*b)", "_xlfn.LET(_xlpm.a,1,_xlpm.b,_xlpm.a+1,_xlpm.a*_xlpm.b)"},
      {"LAMBDA(Rate,rate*2)(3)", "_xlfn.LAMBDA(_xlpm.Rate,_xlpm.rate*2)(3)"},
      {"SORT(A2:A9)", "_xlfn._xlws.SORT(A2:A9)"},
      {"SUM(A2:A3)", "SUM(A2:A3)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    model::Workbook workbook;
    std::string text(c.model);
    // Each search starts again from the beginning. That ends because the replacement is a lone ">"
    // and can never form another "&gt;".
    for (std::size_t at = text.find("&gt;"); at != std::string::npos; at = text.find("&gt;"))
      text.replace(at, 4, ">");
    first_sheet(workbook).set_cell(0, 0, formula_cell(text, Value::number(1)));
    const auto saved = save(workbook);
    // The leading ">" and the closing tag pin the formula at both ends, so a prefix wrongly put
    // before SUM would fail. Starting at ">" rather than "<f>" also lets the match work when the f
    // element has attributes, as it does for array formulas.
    EXPECT_TRUE(has_text(saved.part("xl/worksheets/sheet1.xml"), ">" + std::string(c.file) + "</f>"));
  }
}

TEST(WriteXlsx, WorkbookPartNamesSettingsAndSheets) {
  const auto saved = save(sample_workbook());
  const std::string& book = saved.part("xl/workbook.xml");
  EXPECT_TRUE(has_text(book, "<sheet name=\"Data &amp; &lt;More&gt;\" sheetId=\"1\" r:id=\"rId1\"/>"
                        "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/>"));
  // The closing tag directly after Total proves that the second name, TOTAL, was left out. Names
  // are compared without regard to case, and the first one wins.
  EXPECT_TRUE(has_text(book, "<definedNames><definedName name=\"Total\">SUM(Sheet1!A1:A3)"
                        "</definedName></definedNames>"));
  // Manual mode is carried over, and no full calculation is asked for, because each cached value
  // in the sample can be stored as it is.
  EXPECT_TRUE(has_text(book, "<calcPr calcId=\"191029\" calcMode=\"manual\"/>"));
  EXPECT_TRUE(has_text(saved.part("[Content_Types].xml"),
                  "<Override PartName=\"/xl/metadata.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml\"/>"));
  EXPECT_TRUE(saved.warnings.empty());
}

TEST(WriteXlsx, ValuesOtherProgramsCannotShowAskForAFullCalculation) {
  struct Case {
    std::string_view name;
    Value cached;
    std::string_view cell;
  };
  // Four ways of storing a result the file format has no plain value for. A circular error becomes
  // 0 without details, spill and calc errors become #VALUE! with vm pointing at their details, and
  // an empty result has no v element at all.
  const Case cases[] = {
      {"circular", Value::error(CellError::Circ), "<c r=\"A1\"><f>A1</f><v>0</v></c>"},
      // The stand-in carries details naming the error (its rich error type).
      {"spill", Value::error(CellError::Spill), "<c r=\"A1\" vm=\"1\" t=\"e\"><f>A1</f><v>#VALUE!</v></c>"},
      {"calc", Value::error(CellError::Calc), "<c r=\"A1\" vm=\"1\" t=\"e\"><f>A1</f><v>#VALUE!</v></c>"},
      {"no value", Value{}, "<c r=\"A1\"><f>A1</f></c>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook workbook;
    first_sheet(workbook).set_cell(0, 0, formula_cell("A1", c.cached));
    const auto saved = save(workbook);
    EXPECT_TRUE(has_text(saved.part("xl/worksheets/sheet1.xml"), c.cell));
    EXPECT_TRUE(has_text(saved.part("xl/workbook.xml"), "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"));
    const std::string_view name = c.name;
    // The error type in the details is what tells the two #VALUE! cells apart: 8 for spill and 13
    // for calc. The value is checked only for those two cases.
    const std::string_view type = name == "spill" ? "<v>8</v>" : "<v>13</v>";
    if (name == "spill" || name == "calc") {
      EXPECT_TRUE(has_text(saved.part("xl/richData/rdrichvalue.xml"), type));
      EXPECT_TRUE(has_text(saved.part("xl/richData/rdrichvaluestructure.xml"), "<s t=\"_error\"><k n=\"errorType\" t=\"i\"/></s>"));
    }
    // Read back, the details name the error again.
    if (name == "spill" || name == "calc") {
      auto read = read_xlsx(saved.bytes);
      ASSERT_TRUE(read.has_value());
      // The cell text alone would read as #VALUE!, so equality with the cached error shows that
      // the reader followed vm to the details.
      EXPECT_EQ(read->workbook.sheets[0]->value_at(0, 0), c.cached);
    }
  }
  // The opposite case: #DIV/0! is an error the format can store itself, so the cell needs no
  // details and the workbook asks for no calculation on load.
  model::Workbook plain;
  first_sheet(plain).set_cell(0, 0, formula_cell("1/0", Value::error(CellError::Div0)));
  const auto saved = save(plain);
  EXPECT_TRUE(has_text(saved.part("xl/worksheets/sheet1.xml"), "<v>#DIV/0!</v>"));
  EXPECT_TRUE(has_text(saved.part("xl/workbook.xml"), "<calcPr calcId=\"191029\"/>"));
}

// Many distinct texts are written in runs of items side by side: each cell reads back its own
// text, the plain, the escaped, the white-space-kept and the rich ones alike.
TEST(WriteXlsx, ManySharedStringsReadBackInOrder) {
  constexpr std::uint32_t kTexts = 40'000;
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  // The number makes each text distinct, and the remainders mix in the awkward forms: a leading
  // space, markup characters with an escape-shaped run, and a line break. Index 0 meets all of the
  // conditions at once, and is stored as rich text too.
  const auto text_of = [](std::uint32_t i) {
    std::string text = "text " + std::to_string(i);
    if (i % 97 == 0) text = " " + text;
    if (i % 89 == 0) text += " & <b> _x0041_";
    if (i % 83 == 0) text += "\nsecond line";
    return text;
  };
  for (std::uint32_t i = 0; i < kTexts; ++i) {
    const std::string text = text_of(i);
    // The two runs split the text after four characters and join up to exactly the cell's value.
    // The later comparison is of that value, so it covers the text and not the bold run.
    if (i % 101 == 0)
      sheet.set_cell(i, 0, {Value::text_from_str(text), nullptr, 0,
                            model::share_rich_text({{text.substr(0, 4), model::Font{.bold = true}}, {text.substr(4), std::nullopt}})});
    else
      sheet.put_value(i, 0, Value::text_from_str(text));
    // Rows i and i + 1 repeat one earlier text when i is even. Since i / 2 is never above i,
    // column A has already introduced that text by the time column B uses it.
    sheet.put_value(i, 1, Value::text_from_str(text_of(i / 2)));  // met before
  }
  const auto saved = save(workbook);
  const std::string strings = saved.part("xl/sharedStrings.xml");
  EXPECT_TRUE(is_well_formed(strings));
  // A text in runs is an entry apart from the same text plain: 199 of column B's are.
  EXPECT_TRUE(has_text(strings, "count=\"80000\" uniqueCount=\"40199\"")) << strings.substr(0, 200);
  auto read = read_xlsx(saved.bytes);
  ASSERT_TRUE(read.has_value());
  const model::Sheet& back = *read->workbook.sheets[0];
  for (std::uint32_t i = 0; i < kTexts; ++i) {
    // Stops at the first mismatch, since one shifted index would otherwise report tens of
    // thousands of failures.
    ASSERT_EQ(back.value_at(i, 0), Value::text_from_str(text_of(i))) << i;
    ASSERT_EQ(back.value_at(i, 1), Value::text_from_str(text_of(i / 2))) << i;
  }
}

// Members of a shared formula carry the details of their stand-in errors as lone formulas do.
TEST(WriteXlsx, SharedFormulaMembersNameTheirStandInErrors) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  // The pair is the anchor of the group, row 0 and column 1, so A1*2 is the formula as seen from
  // B1 and the members below it are read relative to that cell.
  const model::FormulaPtr group = model::make_group(model::Formula::parse("=A1*2").cached, {0, 1});
  for (std::uint32_t row = 0; row < 3; ++row) sheet.set_cell(row, 1, {Value::error(CellError::Calc), group, 0});
  const auto saved = save(workbook);
  const std::string& text = saved.part("xl/worksheets/sheet1.xml");
  // Only the first member carries the formula text and the range; the others just name the group
  // by si. The vm attribute must be on each member, because the error details belong to the cell
  // and not to the group.
  EXPECT_TRUE(has_text(text, "<c r=\"B1\" vm=\"1\" t=\"e\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f>")) << text;
  EXPECT_TRUE(has_text(text, "<c r=\"B3\" vm=\"1\" t=\"e\"><f t=\"shared\" si=\"0\"/>")) << text;
  // Three cells hold the same error, yet one set of details is stored and all of them point at it.
  EXPECT_TRUE(has_text(saved.part("xl/richData/rdrichvalue.xml"), "count=\"1\"><rv s=\"0\"><v>13</v></rv>"));
}

TEST(WriteXlsx, LegacyArraysStyleIndexesAndHiddenSheets) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  model::Formula array = model::Formula::parse("A1:B2*2");
  array.array = *core::RangeRef::parse_a1("C1:D2");
  sheet.set_cell(0, 2, {Value::number(2), model::share(array), 0});
  // Style 99 was never added to the workbook. The cell is still written, but without a style
  // attribute, as an index past the end of the style table would point at nothing.
  sheet.set_cell(2, 2, {Value{}, nullptr, 99});
  sheet.visibility = model::Visibility::Hidden;
  auto second = workbook.insert_sheet(1, "Two");
  ASSERT_TRUE(second);
  workbook.sheet_mut(1)->visibility = model::Visibility::VeryHidden;
  const auto saved = save(workbook);
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  EXPECT_TRUE(has_text(part, "<c r=\"C1\"><f t=\"array\" ref=\"C1:D2\">A1:B2*2</f><v>2</v></c>"));
  EXPECT_TRUE(has_text(part, "<c r=\"C3\"/>"));
  const std::string& book = saved.part("xl/workbook.xml");
  // Both sheets are hidden in the model, and a workbook needs a visible one to open on. The first
  // sheet is therefore written without a state: had it one, the text would stand between sheetId
  // and r:id and break the next match. The second keeps veryHidden.
  EXPECT_TRUE(has_text(book, "<workbookView activeTab=\"0\"/>"));
  EXPECT_TRUE(has_text(book, "sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" "
                        "state=\"veryHidden\""));
}

TEST(WriteXlsx, SheetViewsSizesAndColumnRuns) {
  struct Case {
    std::string_view name;
    // A plain function pointer is enough because none of the lambdas capture anything; a setup
    // that needs outside values would not convert.
    void (*setup)(model::Sheet&);
    std::string_view expected;
  };
  const Case cases[] = {
      {"empty sheet", [](model::Sheet&) {},
       "<dimension ref=\"A1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
       "<selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>"
       "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData></sheetData>"},
      {"zoom 10", [](model::Sheet& s) { s.zoom = 10; }, "zoomScale=\"10\" zoomScaleNormal=\"10\""},
      {"zoom 401", [](model::Sheet& s) { s.zoom = 401; }, "tabSelected=\"1\" workbookViewId"},
      {"frozen rows below the view", [](model::Sheet& s) {
         s.freeze = {{3, 0}};
         s.view_top_left = {10, 0};
       },
       "<pane ySplit=\"3\" topLeftCell=\"A11\" activePane=\"bottomLeft\" state=\"frozen\"/>"},
      {"no freeze keeps the scrolled view", [](model::Sheet& s) { s.view_top_left = {10, 2}; },
       "topLeftCell=\"C11\" workbookViewId"},
      {"default sizes", [](model::Sheet& s) {
         s.default_row_height = 21;
         s.default_col_width = 100;
       },
       "<sheetFormatPr defaultColWidth=\"14.28125\" defaultRowHeight=\"15.75\" customHeight=\"1\"/>"},
      {"column runs", [](model::Sheet& s) {
         for (std::uint32_t col : {2u, 3u, 4u, 6u}) s.cols[col] = {.size = 64.0f, .outline = 9};
       },
       "<cols><col min=\"3\" max=\"5\" width=\"9.140625\" customWidth=\"1\" outlineLevel=\"7\"/>"
       "<col min=\"7\" max=\"7\" width=\"9.140625\" customWidth=\"1\" outlineLevel=\"7\"/></cols>"},
      {"narrow column", [](model::Sheet& s) { s.cols[0] = {.size = 8.0f}; },
       "width=\"1.07421875\" customWidth=\"1\""},
      {"outline levels", [](model::Sheet& s) { s.cols[0] = {.outline = 9}; },
       "outlineLevelCol=\"9\"/>"},
      {"row with only custom", [](model::Sheet& s) {
         s.rows[6] = {.custom = true};
         s.rows[7] = {};
       },
       "<sheetData><row r=\"7\"/></sheetData>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook workbook;
    c.setup(first_sheet(workbook));
    EXPECT_TRUE(has_text(save(workbook).part("xl/worksheets/sheet1.xml"), c.expected));
  }
}

TEST(WriteXlsx, PrintAreasAndTitlesBecomeSheetNames) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  sheet.name = "My Data";
  sheet.print.title_rows = {{0, 1}};
  sheet.print.title_cols = {{0, 1}};
  sheet.print.print_area = *core::RangeRef::parse_a1("A1:C3");
  workbook.names.push_back({"Local", 0, "1", "note", true});
  // Belongs to a sheet index that does not exist. The expected list closes right after the print
  // names, so this name has to be dropped rather than written with a dangling localSheetId.
  workbook.names.push_back({"Lost", 5, "1", "", false});
  const std::string& book = save(workbook).part("xl/workbook.xml");
  // The zero-based pairs turn into absolute references, so rows 0 to 1 become $1:$2, with the
  // columns placed before the rows. The sheet name is quoted because it contains a space.
  EXPECT_TRUE(has_text(book, "<definedNames><definedName name=\"Local\" localSheetId=\"0\" "
                        "hidden=\"1\" comment=\"note\">1</definedName>"
                        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
                        "'My Data'!$A$1:$C$3</definedName><definedName name=\"_xlnm.Print_Titles\" "
                        "localSheetId=\"0\">'My Data'!$A:$B,'My Data'!$1:$2</definedName>"
                        "</definedNames>"));
}

TEST(WriteXlsx, StructureProtectionKeepsItsPasswordHash) {
  model::Workbook workbook;
  workbook.protected_structure = true;
  EXPECT_TRUE(has_text(save(workbook).part("xl/workbook.xml"),
                  "<workbookProtection lockStructure=\"1\"/>"));
  // The short hash is written as four hexadecimal digits in capitals, and the leading zero must be
  // kept. The iterated form below replaces it and uses a different set of attributes, with the
  // hash and salt strings passed through unchanged.
  workbook.structure_password = model::PasswordHash{model::PasswordHash::Legacy{0x0CE4}};
  EXPECT_TRUE(has_text(save(workbook).part("xl/workbook.xml"),
                  "<workbookProtection workbookPassword=\"0CE4\" lockStructure=\"1\"/>"));
  workbook.structure_password =
      model::PasswordHash{model::PasswordHash::Iterated{"SHA-512", "aGFzaA==", "c2FsdA==", 100000}};
  EXPECT_TRUE(has_text(save(workbook).part("xl/workbook.xml"),
                  "<workbookProtection workbookAlgorithmName=\"SHA-512\" "
                  "workbookHashValue=\"aGFzaA==\" workbookSaltValue=\"c2FsdA==\" "
                  "workbookSpinCount=\"100000\" lockStructure=\"1\"/>"));
}

TEST(WriteXlsx, RefusesSheetNamesAPackageCannotHold) {
  struct Case {
    std::string name;
    std::string_view reason;
  };
  const Case cases[] = {
      {"", "is blank"},
      {std::string(32, 'x'), "is longer than 31 characters"},
      {"Q1/Q2", "contains one of : \\ / ? * [ ]"},
      {"DATA", "is used by another sheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook workbook;
    first_sheet(workbook).name = "Data";
    auto added = workbook.insert_sheet(1, "Other");
    ASSERT_TRUE(added);
    // The sheet is inserted under an acceptable name and renamed through its field afterwards, so
    // the refusal checked here comes from write_xlsx itself. DATA collides with Data because names
    // are compared without regard to case.
    workbook.sheet_mut(1)->name = c.name;
    auto result = write_xlsx(workbook, XlsxVariant::Xlsx);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), XlsxError::spreadsheet("sheet name \"" + c.name + "\" " +
                                                     std::string(c.reason) +
                                                     "; rename the sheet before saving as XLSX"));
  }
  model::Workbook wide;
  std::string name;
  // The name takes 62 bytes but only 31 characters. It must be accepted, which shows that the
  // limit counts characters and not bytes.
  for (int i = 0; i < 31; ++i) name += "\xC3\xA4";  // 31 two-byte characters
  first_sheet(wide).name = name;
  EXPECT_TRUE(write_xlsx(wide, XlsxVariant::Xlsx));
}

TEST(WriteXlsx, MacrosAreKeptOnlyByMacroPackagesAndTheLossIsReported) {
  model::Workbook workbook;
  workbook.vba_project = std::vector<std::uint8_t>{1, 2, 3};
  // Leaving the macros out is not an error: the save succeeds and the single warning is the only
  // sign of the loss. The same workbook then goes through the macro variant, where nothing is lost
  // and the content type changes as well.
  const auto plain = save(workbook, XlsxVariant::Xlsx);
  EXPECT_EQ(plain.parts.count("xl/vbaProject.bin"), 0u);
  ASSERT_EQ(plain.warnings.size(), 1u);
  EXPECT_EQ(plain.warnings[0],
            "the macros were left out: this file type cannot hold them (save as .xlsm to keep them)");
  const auto macro = save(workbook, XlsxVariant::Xlsm);
  EXPECT_EQ(macro.part("xl/vbaProject.bin"), std::string("\x01\x02\x03", 3));
  EXPECT_TRUE(macro.warnings.empty());
  EXPECT_TRUE(has_text(macro.part("[Content_Types].xml"), "application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
}

TEST(WriteXlsx, AnOversizedSpillIsCutAndReported) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  sheet.set_cell(0, 0, formula_cell("SEQUENCE(2000,1000)", Value::number(1)));
  // Column ALL is the 1000th, so the range has 2000 x 1000 = 2,000,000 cells, twice what is saved.
  // A2 is near the start and kept; ALL2000 is the very last cell and cut.
  sheet.spill_areas[{0, 0}] = *core::RangeRef::parse_a1("A1:ALL2000");
  sheet.spilled_values[{1, 0}] = Value::number(2);
  sheet.spilled_values[{1999, 999}] = Value::number(3);  // past the first million cells
  const auto saved = save(workbook);
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  EXPECT_TRUE(has_text(part, "<c r=\"A2\"><v>2</v></c>"));
  // The range on the formula may itself end in ALL2000, so the search includes the start of a
  // value and matches only a cell written there.
  EXPECT_FALSE(has_text(part, "ALL2000\"><v>"));
  ASSERT_EQ(saved.warnings.size(), 1u);
  EXPECT_EQ(saved.warnings[0],
            "the spilled result at Sheet1!A1 was saved only for its first 1,000,000 cells");
}

// A large sheet's cell data is written in row pieces side by side: the shared strings, the
// shared formulas' indexes and first members, the pictures' and runs' numbers, the warnings
// and the flags come out as one pass gives them, however the rows are cut.
TEST(WriteXlsx, SheetDataInRowPiecesIsWhatOnePassWrites) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  model::Style bold;
  bold.font.bold = true;
  const std::uint32_t bold_id = workbook.styles.intern(bold);
  // The groups start in different places on purpose: column D's at the first row, and column E's
  // halfway down, so that its first member can fall into a later piece than the start of the sheet
  // data.
  const model::FormulaPtr doubled = model::make_group(model::Formula::parse("=A1*2").cached, {0, 3});
  const model::FormulaPtr later = model::make_group(model::Formula::parse("=B151+1").cached, {150, 4});
  const model::FormulaPtr spilling = model::make_group(model::Formula::parse("=A1:A2").cached, {0, 5});
  const model::RichTextPtr runs = model::share_rich_text({{"bold ", model::Font{.bold = true}}, {"words", std::nullopt}});
  const auto logo = std::make_shared<const model::CellPicture>(model::CellPicture{{1, 2, 3}, "image/png", "logo"});
  const auto other = std::make_shared<const model::CellPicture>(model::CellPicture{{4, 5}, "image/png", "other"});
  for (std::uint32_t row = 0; row < 300; ++row) {
    sheet.put_value(row, 0, Value::number(row));
    // Texts met again and again, and one new in each tenth row.
    sheet.put_value(row, 1, Value::text_from_str(row % 10 == 9 ? "new " + std::to_string(row) : "t" + std::to_string(row % 7)));
    if (row % 5 == 0) sheet.set_cell(row, 2, {Value::text_from_str("bold words"), nullptr, bold_id, runs});
    sheet.set_cell(row, 3, {Value::number(row * 2.0), doubled, 0});
    if (row >= 150) sheet.set_cell(row, 4, {Value::number(row + 1.0), later, 0});
    if (row % 40 == 0) sheet.set_cell(row, 5, {Value::number(row), spilling, 0});
    if (row % 13 == 0) sheet.put_value(row, 6, Value::error(CellError::Spill));
  }
  sheet.set_cell(100, 7, formula_cell("SEQUENCE(3)", Value::number(1)));
  sheet.spill_areas[{100, 7}] = *core::RangeRef::parse_a1("H101:H103");
  sheet.spilled_values[{101, 7}] = Value::number(2);
  sheet.spilled_values[{102, 7}] = Value::number(3);
  sheet.set_cell(200, 8, formula_cell("{1,2}", Value::number(1)));
  sheet.cells.set(200, 9, model::Cell{Value::number(5)});
  // An array formula over a constant: written for its own cell, with a warning.
  model::Formula array = model::Formula::parse("A1:B1");
  array.array = *core::RangeRef::parse_a1("I202:J202");
  sheet.set_cell(201, 8, {Value::number(1), model::share(std::move(array)), 0});
  sheet.put_value(201, 9, Value::number(9));
  // The pictures are met in the order other, logo, other. The third must reuse the number of the
  // first, even when a different piece writes it.
  sheet.place_picture_in_cell(20, 10, other);
  sheet.place_picture_in_cell(260, 10, logo);
  sheet.place_picture_in_cell(270, 10, other);
  sheet.rows[50] = {.size = 30.0f, .custom = true};
  // Lies past the last row with cells, so the pieces must still be followed by a row that has only
  // settings.
  sheet.rows[400] = {.hidden = true};

  struct Written {
    std::string text;
    std::vector<std::string> strings, warnings;
    std::uint64_t references = 0;
    std::size_t rich_values = 0;
    bool full_calc = false, dynamic = false;
  };
  // Streamed, the text goes to a deflater as it is made: it is read back from the entry.
  auto write = [&](std::size_t cells_per_piece, bool streamed = false) {
    // Each run starts with a fresh package, so the strings, warnings and flags gathered belong to
    // that run alone and can be compared. The cells have to be prepared with the same package
    // before the data is written.
    PackageWriter package;
    const detail::PreparedCells prepared = detail::prepare_sheet_cells(sheet, package);
    Written written;
    EntryDeflater deflater;
    detail::write_sheet_data(workbook, 0, prepared, package, written.text, cells_per_piece,
                             streamed ? &deflater : nullptr);
    if (streamed) {
      // Whatever is still in the text buffer after writing has to be appended before finishing, or
      // the end of the sheet data would be missing from the entry.
      deflater.append(written.text);
      auto entry = std::move(deflater).finish();
      ZipWriter zip;
      // Set before the steps that can fail, so an early return leaves a text that cannot equal the
      // expected one, and the comparison fails instead of passing on leftovers.
      written.text = "unreadable";
      if (!entry || !zip.add("sheet.xml", std::move(*entry))) return written;
      const std::string archive = std::move(zip).finish();
      auto reader = open_package(archive);
      if (!reader) return written;
      if (auto text = read_part_bytes(*reader, "sheet.xml", 1u << 24); text && *text) written.text = **text;
    }
    written.strings = package.shared_strings.texts();
    written.references = package.shared_strings.references();
    written.warnings = package.warnings;
    written.rich_values = package.cell_rich_values().size();
    written.full_calc = package.full_calc_on_load;
    written.dynamic = package.dynamic_array_written;
    return written;
  };
  // A piece size of 0 writes everything in one pass and serves as the reference for all the other
  // runs.
  const Written whole = write(0);
  EXPECT_TRUE(has_text(whole.text, "<c r=\"D1\"><f t=\"shared\" ref=\"D1:D300\" si=\"0\">A1*2</f>"));
  // Column F's group is met in row 1, before E151, yet E151 gets index 1. The range formula in
  // column F therefore takes no shared index.
  EXPECT_TRUE(has_text(whole.text, "<c r=\"E151\"><f t=\"shared\" ref=\"E151:E300\" si=\"1\">B151+1</f>"));
  // The #SPILL! values of column G share one set of details, met first.
  EXPECT_TRUE(has_text(whole.text, "<c r=\"G1\" t=\"e\" vm=\"1\">"));
  EXPECT_TRUE(has_text(whole.text, "<c r=\"G14\" t=\"e\" vm=\"1\">"));
  // Numbers follow the order of first use: the #SPILL! details are 1, the picture in K21 is 2 and
  // the one in K261 is 3. K271 repeats the picture of K21 and so gets 2, which leaves three rich
  // values in all.
  EXPECT_TRUE(has_text(whole.text, "<c r=\"K261\" t=\"e\" vm=\"3\">"));
  EXPECT_TRUE(has_text(whole.text, "<c r=\"K271\" t=\"e\" vm=\"2\">"));
  EXPECT_EQ(whole.rich_values, 3u);
  EXPECT_TRUE(whole.full_calc && whole.dynamic);
  EXPECT_EQ(whole.warnings.size(), 1u);
  // Sizes 1 and 7 cut the rows very finely, while 500 gives only a few pieces for the roughly
  // 1,150 cells. The streamed run with size 0 separates faults of the deflating path from faults
  // of the cutting.
  for (const auto& [cells_per_piece, streamed] :
       {std::pair<std::size_t, bool>{1, false}, {7, false}, {500, false}, {0, true}, {7, true}, {500, true}}) {
    SCOPED_TRACE(std::to_string(cells_per_piece) + (streamed ? " streamed" : ""));
    const Written pieces = write(cells_per_piece, streamed);
    EXPECT_EQ(pieces.text, whole.text);
    EXPECT_EQ(pieces.strings, whole.strings);
    EXPECT_EQ(pieces.references, whole.references);
    EXPECT_EQ(pieces.warnings, whole.warnings);
    EXPECT_EQ(pieces.rich_values, whole.rich_values);
    EXPECT_EQ(pieces.full_calc, whole.full_calc);
    EXPECT_EQ(pieces.dynamic, whole.dynamic);
  }
}

}  // namespace
}  // namespace tabulon::xlsx
