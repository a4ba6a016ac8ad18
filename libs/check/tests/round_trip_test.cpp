/*
 * Runs workbooks through a save and a reload and checks which differences are reported, category
 * by category. Most tests build a model with book(), change it through its sheets and pass it to
 * check_round_trip with the bytes of an input package and a limit on the examples. The result
 * holds either an error or a list of named categories, each with a count and example texts. Where
 * an input package is given, its own texts and parts are compared with the written ones too. The
 * last two tests cover value normalising and the key texts on their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.hpp"
#include "tabulon/check/round_trip.hpp"

namespace tabulon::check {
namespace {

using core::Value;
using testing::book;

// Finds a category by its exact name. The reference points into r, so r has to outlive it. An
// unknown name gives a category called (none) with 0 diffs, which also satisfies a check for no
// differences, so spell the names exactly.
const RoundTripCategory& category(const RoundTripResult& r, std::string_view name) {
  for (const RoundTripCategory& c : r.categories)
    if (c.name == name) return c;
  // Static, so that the returned reference stays valid after the call.
  static const RoundTripCategory kNone{"(none)", 0, {}};
  return kNone;
}

TEST(RoundTrip, FaithfulWorkbookIsEqualInAllCategories) {
  model::Workbook workbook = book({{"A1", "2"}, {"B1", "=A1*3"}, {"C3", "=SUM(A1:B1)"}});
  // Rows 4 to 5 and columns 0 to 2, counted from zero, are A5:C6, clear of the filled cells.
  workbook.sheet_mut(0)->merges.push_back({{4, 0}, {5, 2}});
  workbook.names.push_back({"Total", std::nullopt, "Sheet1!$B$1"});
  const RoundTripResult r = check_round_trip(workbook, "", 20);
  EXPECT_FALSE(r.error);
  // The order of the categories is part of the result, so a new category has to be added here at
  // its place.
  const std::vector<std::string_view> names = {"sheets",      "values",    "formulas",    "numFmts",  "merges",
                                               "names",       "tables",    "condFormats", "validations",
                                               "charts",      "comments",  "hyperlinks",  "pivots",   "drawings",
                                               "tableStyles", "print",     "panes",       "package"};
  // Ends the test when the sizes differ, before the loop indexes r.categories past its end.
  ASSERT_EQ(r.categories.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(r.categories[i].name, names[i]);
    EXPECT_EQ(r.categories[i].diffs, 0U);
    EXPECT_TRUE(r.categories[i].examples.empty());
  }
}

TEST(RoundTrip, DifferencesAreCountedPastTheExampleLimit) {
  // The writer saves pivot tables as plain cells, so each sheet's pivot count drops to 0.
  model::Workbook workbook = book({{"A1", "1"}});
  ASSERT_TRUE(workbook.insert_sheet(1, "My Sheet").has_value());
  ASSERT_TRUE(workbook.insert_sheet(2, "Third").has_value());
  for (std::size_t s = 0; s < 3; ++s) workbook.sheet_mut(s)->pivots.emplace_back();
  // The limit 2 caps the examples but not the count: three sheets differ, so diffs is 3 while the
  // examples name the first two. My Sheet is quoted because its name holds a space.
  const RoundTripResult r = check_round_trip(workbook, "", 2);
  const RoundTripCategory& pivots = category(r, "pivots");
  EXPECT_EQ(pivots.diffs, 3U);
  EXPECT_EQ(pivots.examples, (std::vector<std::string>{"Sheet1: 1 \u2192 0", "'My Sheet': 1 \u2192 0"}));
  // With a limit of 0 the differences are still counted, just without any example.
  const RoundTripResult none = check_round_trip(workbook, "", 0);
  EXPECT_EQ(category(none, "pivots").diffs, 3U);
  EXPECT_TRUE(category(none, "pivots").examples.empty());
}

// Each category reports what it names: a relationship kind the written package holds is
// not lost because its part holds less (core properties with only unmodelled fields), a
// macro project is written as a save keeps it, and a picture the writer keeps is no loss.
TEST(RoundTrip, RelationshipsMacrosAndDrawingsAreReportedAsTheyAre) {
  const std::string rels =
      R"(<Relationships><Relationship Id="rId1" Type="http://x/officeDocument" Target="xl/workbook.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://x/core-properties" Target="docProps/core.xml"/></Relationships>)";
  const std::string workbook_rels =
      R"(<Relationships><Relationship Id="rId1" Type="http://x/vbaProject" Target="vbaProject.bin"/></Relationships>)";
  const std::string input = testing::make_zip(
      {{"_rels/.rels", rels},
       {"docProps/core.xml", "<cp:coreProperties><cp:lastModifiedBy>someone</cp:lastModifiedBy></cp:coreProperties>"},
       {"xl/workbook.xml", "<workbook/>"},
       {"xl/_rels/workbook.xml.rels", workbook_rels},
       {"xl/vbaProject.bin", std::string("\xD0\xCF\x11\xE0macros", 10)}});
  model::Workbook workbook = book({{"A1", "1"}});
  // The model's project is only the first four bytes of the part in the input, yet the package
  // category must stay at 0 diffs.
  workbook.vba_project = std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0};
  // The three bytes are no real PNG; the drawings must come out equal all the same.
  workbook.sheet_mut(0)->images.push_back(model::Image{1, {}, {1, 2, 3}, "image/png", ""});
  const RoundTripResult r = check_round_trip(workbook, input, 20);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(category(r, "package").diffs, 0U) << ::testing::PrintToString(category(r, "package").examples);
  EXPECT_EQ(category(r, "drawings").diffs, 0U) << ::testing::PrintToString(category(r, "drawings").examples);
}

// A file's formula text, fit-to-page counts and note text as written: a save that keeps the
// model but spells them otherwise is named, and an opened file saves them as it had them.
TEST(RoundTrip, FileTextsAsWrittenAreCompared) {
  // C1 has a space after its comma, D1 holds _xlfn.SINGLE, the stored form of the @ operator, and
  // E1 has a constant that could also be spelled with an exponent. The model's meaning can survive
  // a save while such spellings change.
  const std::string sheet =
      R"(<worksheet><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><sheetData><row r="1">)"
      R"(<c r="C1"><f>SUM(A1, B1)</f><v>0</v></c><c r="D1"><f>N(_xlfn.SINGLE(A1:A3))</f><v>0</v></c>)"
      R"(<c r="E1"><f>PI()-0.000000000001</f><v>3</v></c></row></sheetData><pageSetup fitToHeight="0"/>)"
      R"(<legacyDrawing r:id="rId2"/></worksheet>)";
  // The note opens with a bold "Ann:" run. The ordinary "\n" literal between the raw strings puts
  // a line break before look, so the whole text is "Ann:\nlook".
  const std::string comments =
      R"(<comments><authors><author>Ann</author></authors><commentList><comment ref="A1" authorId="0">)"
      R"(<text><r><rPr><b/></rPr><t>Ann:</t></r><r><t xml:space="preserve">)" "\n" R"(look</t></r></text>)"
      R"(</comment></commentList></comments>)";
  const std::string input = testing::make_zip(
      {{"_rels/.rels", R"(<Relationships><Relationship Id="rId1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
       {"xl/workbook.xml", R"(<workbook><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
       {"xl/worksheets/sheet1.xml", sheet},
       {"xl/worksheets/_rels/sheet1.xml.rels",
        R"(<Relationships><Relationship Id="rId2" Type="x/comments" Target="../comments1.xml"/></Relationships>)"},
       {"xl/comments1.xml", comments}});

  // The same formulas are typed in without the file's spellings, page settings or note runs, so
  // the save has only the model to go by.
  model::Workbook typed = book({{"C1", "=SUM(A1,B1)"}, {"D1", "=N(@A1:A3)"}, {"E1", "=PI()-0.000000000001"}});
  typed.sheet_mut(0)->comments[{0, 0}] = model::Comment{"Ann", "look", {}, false, false, false, {}};
  const RoundTripResult r = check_round_trip(typed, input, 20);
  // Only C1 differs: @A1:A3 is written as _xlfn.SINGLE(A1:A3) and the small constant keeps its
  // digits, so D1 and E1 match the file.
  EXPECT_EQ(category(r, "formulas").examples,
            std::vector<std::string>{"Sheet1!C1: file text SUM(A1, B1) \u2192 SUM(A1,B1)"});
  // The typed sheet sets no fit to page, so the written side reads as the defaults, height 1 and
  // page 0.
  EXPECT_EQ(category(r, "print").examples,
            (std::vector<std::string>{"Sheet1: fitToHeight 0 \u2192 1", "Sheet1: fitToPage 1 \u2192 0"}));
  EXPECT_EQ(category(r, "comments").examples,
            std::vector<std::string>{"Sheet1!A1: note text \"Ann:\\nlook\" \u2192 \"look\""});

  // The counterpart: a workbook opened from the same bytes carries the file's spellings along, so
  // no category may differ.
  auto opened = engine::open_bytes("book.xlsx", input);
  ASSERT_TRUE(opened) << opened.error().text();
  const RoundTripResult back = check_round_trip(opened->workbook, input, 20);
  EXPECT_FALSE(back.error);
  for (const RoundTripCategory& c : back.categories) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.diffs, 0U) << ::testing::PrintToString(c.examples);
  }
}

// Pictures in cells count with the drawings: one the package keeps is no loss; one the save
// cannot carry (here beside a text the cell holds) is reported, though the values agree.
TEST(RoundTrip, CellPicturesCountWithTheDrawings) {
  // The length 24 is passed because the literal holds NUL bytes, at which a plain C string would
  // end. The resize then pads the data with zeros to 33 bytes.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04", 24);
  png.resize(33, '\0');
  const auto picture = std::make_shared<const model::CellPicture>(
      model::CellPicture{std::vector<std::uint8_t>(png.begin(), png.end()), "image/png", ""});
  model::Workbook workbook = book({{"A1", "1"}});
  workbook.sheet_mut(0)->place_picture_in_cell(1, 0, picture);
  // A2 and A3 share one picture object, and each placement counts as a drawing of its own.
  workbook.sheet_mut(0)->place_picture_in_cell(2, 0, picture);
  const RoundTripResult kept = check_round_trip(workbook, "", 20);
  EXPECT_EQ(category(kept, "drawings").diffs, 0U) << ::testing::PrintToString(category(kept, "drawings").examples);

  // Puts a text into A3 through the cell store, so that the cell holds both the text and its
  // picture. Only the picture in A2 comes back, which makes the count 2 before and 1 after.
  workbook.sheet_mut(0)->cells.set(2, 0, model::Cell{Value::text_from_str("logo"), nullptr, 0});
  const RoundTripResult lost = check_round_trip(workbook, "", 20);
  EXPECT_EQ(category(lost, "drawings").examples, std::vector<std::string>{"Sheet1: 2 \u2192 1"});
}

// Packages with parts only kept as read: each comes back, so every category is equal.
TEST(RoundTrip, KeptPartsOfTheFixturesComeBack) {
  for (std::string_view name : {"kept_thumbnail.xlsx", "kept_object_parts.xlsx", "kept_rich_values.xlsx"}) {
    SCOPED_TRACE(name);
    // The macro has to expand to a string literal, because the path is joined to it by literal
    // concatenation. It leads from this library's folder to the test data of the xlsx library.
    const std::string input = engine::read_input_file(std::string(TABULON_TEST_DATA_DIR "/../xlsx/tests/data/") +
                                                      std::string(name))
                                  .value_or(std::string());
    auto opened = engine::open_bytes(name, input);
    ASSERT_TRUE(opened) << opened.error().text();
    // The input bytes go in along with the workbook, so that the original's parts are compared as
    // well as the model.
    const RoundTripResult r = check_round_trip(opened->workbook, input, 20);
    EXPECT_FALSE(r.error);
    for (const RoundTripCategory& c : r.categories)
      EXPECT_EQ(c.diffs, 0U) << c.name << ": " << ::testing::PrintToString(c.examples);
  }
}

// The round trip differs in one category only, with these examples.
void expect_only_difference(const RoundTripResult& r, std::string_view category,
                            const std::vector<std::string>& examples) {
  // A failed ASSERT leaves only this helper; the calling test goes on after it.
  ASSERT_FALSE(r.error);
  for (const RoundTripCategory& c : r.categories) {
    SCOPED_TRACE(c.name);
    if (c.name == category) {
      // The named category must give exactly these examples in this order, while the others must
      // have 0 diffs. A difference that spills into a second category therefore fails.
      EXPECT_EQ(c.examples, examples);
    } else {
      EXPECT_EQ(c.diffs, 0U);
    }
  }
}

// The records' reference fields are compared place by place, by what they mean: a formula
// the writer respaces is no difference, a field the file cannot hold is lost.
TEST(RoundTrip, RecordReferencesAreComparedByMeaning) {
  model::Workbook workbook = book({{"A1", "2"}});
  model::Sheet& s = *workbook.sheet_mut(0);
  s.put_value(0, 7, Value::text_from_str("a"));  // the table's header row
  s.put_value(0, 8, Value::text_from_str("b"));
  model::Validation list;
  list.ranges = {*core::RangeRef::parse_a1("C1:C3")};
  list.kind = model::ValidationKind::List;
  list.f1 = "=Sheet1!$A$1:$A$5";
  s.validations.push_back(list);
  s.hyperlinks[{4, 4}] = model::Hyperlink{"#Sheet1!A1", std::nullopt, false};
  s.comments[{6, 4}] = model::Comment{"me", "x"};
  s.sparklines.push_back(model::Sparkline{{7, 4}, " A1:B1"});  // a package names its sheet
  model::Table table;
  table.id = 9;
  table.name = "T";
  // The header of H1:I4 is row 0, columns 7 and 8, so the column names a and b below have to match
  // the texts put there above.
  table.range = *core::RangeRef::parse_a1("H1:I4");
  // The save may respace [@a] * 2; the formula still means the same and must not be reported.
  table.columns = {{.name = "a"}, {.name = "b", .formula = std::string("[@a] * 2")}};
  s.tables.push_back(table);
  model::Chart chart;
  chart.id = 5;
  chart.anchor.width = chart.anchor.height = 100;
  // The second reference spells the sheet name in lower case, which is no difference in meaning.
  chart.series.push_back(model::Series{std::string("Sheet1!$A$1"), std::string("sheet1!$a$2:$a$3"), "Sheet1!$B$2:$B$3"});
  chart.source = "Sheet1!A1:B3";  // what the chart was made from: not part of the file
  s.charts.push_back(chart);
  // Of the records set above, only the chart's source may be reported, under its sheet, its index
  // in the chart list and its field name.
  expect_only_difference(check_round_trip(workbook, "", 20), "charts", {"Sheet1: chart[0].source lost Sheet1!A1:B3"});
}

// A shape's click link is counted with the hyperlinks: one kept, one with no target the
// save can write, which is lost.
TEST(RoundTrip, ALostShapeLinkIsCounted) {
  model::Workbook workbook = book({{"A1", "2"}});
  model::Sheet& s = *workbook.sheet_mut(0);
  for (const char* target : {"https://example.com/", "  "}) {
    model::Shape shape;
    // The size is read before the shape is added, so the ids are 1 and 2 and stay unique on the
    // sheet.
    shape.id = static_cast<std::uint32_t>(s.shapes.size() + 1);
    shape.anchor.width = shape.anchor.height = 50;
    shape.link = model::Hyperlink{target, std::nullopt, true};
    s.shapes.push_back(shape);
  }
  // The example gives the counts for the sheet, not the link that went missing: 2 in the model and
  // 1 after the reload.
  expect_only_difference(check_round_trip(workbook, "", 20), "hyperlinks", {"Sheet1: shape links 2 \u2192 1"});
}

TEST(RoundTrip, RefusedWriteIsTheError) {
  model::Workbook workbook;
  // A new workbook already has a first sheet, which book() relies on. Clearing the list leaves
  // nothing to save, and the write is refused.
  workbook.sheets.clear();
  const RoundTripResult r = check_round_trip(workbook, "", 20);
  // After a refused write there is nothing to compare, so the categories stay empty and a caller
  // has to look at error first.
  EXPECT_TRUE(r.categories.empty());
  ASSERT_TRUE(r.error);
  EXPECT_TRUE(r.error->starts_with("write failed: ")) << *r.error;
}

TEST(RoundTripValues, NormalisedAndReported) {
  auto two_by_two = core::Array::create(2, 2, {Value::number(1), Value::number(2), Value::number(3), Value::number(4)});
  ASSERT_TRUE(two_by_two.has_value());
  // An array is reduced to its first value, here 1 out of 1, 2, 3 and 4.
  EXPECT_EQ(normalise_round_trip_value(Value::from_array(*two_by_two)), Value::number(1));
  // Spill and Calc errors become the Value error, and a circular reference becomes the number 0. A
  // value and its normalised form therefore need not have the same type.
  EXPECT_EQ(normalise_round_trip_value(Value::error(core::CellError::Spill)), Value::error(core::CellError::Value));
  EXPECT_EQ(normalise_round_trip_value(Value::error(core::CellError::Calc)), Value::error(core::CellError::Value));
  EXPECT_EQ(normalise_round_trip_value(Value::error(core::CellError::Circ)), Value::number(0));

  struct Case {
    Value value;
    std::string_view text;
  };
  const Case kCases[] = {
      {Value(), "(blank)"},
      {Value::number(42), "42"},
      {Value::number(-7), "-7"},
      {Value::number(-0.0), "0"},
      {Value::number(0.1), "0.1"},
      {Value::number(1234.5), "1234.5"},
      {Value::number(1.0000000001), "1.0000000001"},
      {Value::number(1e15), "1000000000000000"},
      {Value::text_from_str("a\"b\\\n\x01"), "\"a\\\"b\\\\\\n\\u0001\""},
      {Value::boolean(false), "FALSE"},
      {Value::error(core::CellError::Div0), "#DIV/0!"},
      {Value::from_array(*two_by_two), "1"},
  };
  for (const Case& c : kCases) EXPECT_EQ(value_report_text(c.value), c.text) << c.text;
}

TEST(RoundTripKeys, NamesTablesChartsAndConditionalFormats) {
  model::Workbook workbook;
  // Sheet index 0 puts Sheet1! before the name, and no index means no prefix. Index 5 is past the
  // last sheet and gives ? instead of failing.
  EXPECT_EQ(defined_name_key(workbook, {"Local", 0, "Sheet1!$A$1"}), "Sheet1!Local=Sheet1!$A$1");
  EXPECT_EQ(defined_name_key(workbook, {"Total", std::nullopt, "Sheet1!$B$2"}), "Total=Sheet1!$B$2");
  EXPECT_EQ(defined_name_key(workbook, {"Lost", 5, "1"}), "?!Lost=1");

  model::Table table;
  table.name = "Sales";
  // Rows 0 to 9 and columns 0 to 2, counted from zero, appear in the key as A1:C10.
  table.range = {{0, 0}, {9, 2}};
  for (const char* column : {"Region", "Month", "Amount"}) table.columns.push_back({column});
  EXPECT_EQ(table_key(table), "Sales A1:C10 [Region, Month, Amount]");

  model::Chart chart;
  chart.kind = model::ChartKind::Line;
  // The key shows the kind and the number of series, so two empty ones are enough.
  chart.series.resize(2);
  EXPECT_EQ(chart_key(chart), "Line (2 series)");

  model::Sheet sheet;
  // The formats are added with the numbers 2 and 1 and expected in the order 1, 2. The texts
  // follow that number, not the order in which the formats were added.
  sheet.cond_formats.push_back({{{{0, 0}, {0, 0}}}, model::CfRule{model::CfRule::Duplicate{}}, 2, false});
  sheet.cond_formats.push_back({{{{1, 1}, {2, 2}}}, model::CfRule{model::CfRule::IconSet{"3Arrows", {}, true, false}}, 1, true});
  const std::vector<std::string> texts = cond_format_texts(sheet);
  ASSERT_EQ(texts.size(), 2U);
  EXPECT_EQ(texts[0],
            "[RangeRef { start: CellRef { row: 1, col: 1 }, end: CellRef { row: 2, col: 2 } }] IconSet { set: "
            "\"3Arrows\", thresholds: [], reverse: true, show_value: false } stopIfTrue=true");
  EXPECT_TRUE(texts[1].ends_with(" stopIfTrue=false"));
}

}  // namespace
}  // namespace tabulon::check
