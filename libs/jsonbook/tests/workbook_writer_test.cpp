// The workbook document written: layout, members left out, every record read back equal,
// numbers that are not finite, and generated books of many cells.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "tabulon/jsonbook/cell_value.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::jsonbook {
namespace {

using model::Workbook;

// A fixture that can't be opened comes back as an empty string, which `read_back` then reports as
// a parse failure.
std::string fixture_text(std::string_view name) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/" + std::string(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parses and then runs `check_workbook`, which may change the book: sizes that aren't finite are
// put back to their defaults. A test that needs the values exactly as parsed has to call the
// parser itself.
Workbook read_back(const std::string& text) {
  auto book = parse_workbook_json(text);
  EXPECT_TRUE(book) << book.error().text();
  // The expectation above doesn't end the function, so a new workbook is returned instead of
  // moving from a result that holds none. It has one sheet, and the calling test carries on with
  // it.
  if (!book) return Workbook();
  EXPECT_EQ(check_workbook(*book), std::nullopt);
  return std::move(*book);
}

// Two workbooks hold the same model: the same cells (values, formulas, styles) and the same
// value of every other member the form holds, compared through their written form.
void expect_same_model(const Workbook& a, const Workbook& b) {
  // An ASSERT here leaves this function but not the test that called it. The counts are compared
  // first because the loops index `b` and advance through its cells without a bound of their own.
  ASSERT_EQ(a.sheets.size(), b.sheets.size());
  for (std::size_t i = 0; i < a.sheets.size(); ++i) {
    const model::CellStore& x = a.sheets[i]->cells;
    const model::CellStore& y = b.sheets[i]->cells;
    ASSERT_EQ(x.size(), y.size());
    // Both stores are walked in step, which works because equal stores yield their cells in the
    // same order. The equal sizes checked just before keep `it` from passing the end of `y`.
    auto it = y.iter().begin();
    for (const model::CellEntry& e : x.iter()) {
      const model::CellEntry f = *it;
      ++it;
      ASSERT_EQ(e.row, f.row);
      ASSERT_EQ(e.col, f.col);
      EXPECT_TRUE(values_equal(e.cell.value, f.cell.value)) << e.row << "," << e.col;
      EXPECT_EQ(e.cell.style, f.cell.style);
      // Once both formulas are known to be null or both set, testing the one in `e` is enough to
      // dereference the two of them.
      ASSERT_EQ(e.cell.formula == nullptr, f.cell.formula == nullptr);
      if (e.cell.formula) {
        EXPECT_EQ(e.cell.formula->text, f.cell.formula->text);
        EXPECT_EQ(e.cell.formula->array, f.cell.formula->array);
      }
    }
  }
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.calc, b.calc);
  EXPECT_EQ(a.props, b.props);
  EXPECT_EQ(a.structure_password, b.structure_password);
  EXPECT_EQ(a.vba_project, b.vba_project);
  EXPECT_EQ(a.csv_delimiter, b.csv_delimiter);
  // Covers everything without a comparison of its own above, such as charts, tables and styles. A
  // member that the writer doesn't write would go unnoticed here.
  EXPECT_EQ(serialize_workbook_json(a), serialize_workbook_json(b));
}

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  // Moves on by one character and not by the length of `part`, so overlapping matches count too:
  // "aa" occurs twice in "aaa".
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The searches include the line break and the spaces before a key, so they pin its nesting depth
// (two spaces a level) as well as its text.
TEST(WorkbookWriter, NewWorkbookLayout) {
  const std::string text = serialize_workbook_json(Workbook());
  EXPECT_TRUE(text.starts_with("{\n  \"sheets\": [\n    {\n      \"name\": \"Sheet1\",\n"));
  EXPECT_TRUE(text.ends_with("\n}"));
  EXPECT_NE(text.find("\n  \"date_system\": \"D1900\",\n"), std::string::npos);
  EXPECT_NE(text.find("\n  \"custom_lists\": [],\n"), std::string::npos);
  EXPECT_NE(text.find("\n  \"vba_project\": null"), std::string::npos);
  EXPECT_NE(text.find("\"max_change\": 0.001,"), std::string::npos);
  EXPECT_NE(text.find("\"max_iterations\": 100,"), std::string::npos);
  EXPECT_NE(text.find("\"cells\": {\n        \"bands\": {},\n        \"len\": 0\n      }"), std::string::npos);
  EXPECT_NE(text.find("\"margins\": [\n          0.7,\n          0.7,\n          0.75,"), std::string::npos);
  // Sought without quotes, so the name turning up anywhere, even with a null value, fails the
  // check.
  for (std::string_view absent : {"structure_password", "csv_delimiter", "cell_pictures", "edit_ranges"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
  // The sheet's 33 keys: the six-space keys of the one sheet object.
  const auto sheet_start = text.find("    {\n");
  // Objects nested in the sheet close at a deeper indentation, so the first brace behind exactly
  // four spaces is the sheet's own. It is followed directly by a line break because the new
  // workbook has just this sheet.
  const auto sheet_end = text.find("\n    }\n");
  const std::string sheet = text.substr(sheet_start, sheet_end - sheet_start);
  // Six spaces and then a quote match the sheet's own keys alone, since deeper ones have a further
  // space where the quote is expected. The sheet has 35 members, and `cell_pictures` and
  // `edit_ranges` are left out of a new one, which gives 33.
  EXPECT_EQ(count(sheet, "\n      \""), 33u);
}

TEST(WorkbookWriter, FullFixtureReadsBackEqualWithEveryLeftOutMember) {
  Workbook first = read_back(fixture_text("full.json"));
  model::Sheet& sheet = *first.sheet_mut(0);
  // The edits below dereference the protection and take the first edit range and the first
  // comment, so a fixture lacking one of them must stop the test here.
  ASSERT_TRUE(sheet.protection && !sheet.edit_ranges.empty() && !sheet.comments.empty());
  sheet.protection->password = model::PasswordHash{};
  sheet.protection->password_hash = 42;
  // An empty text still counts as present. It has to be written as `""` and not dropped like a
  // descriptor that was never set.
  sheet.edit_ranges[0].security_descriptor = "";
  sheet.comments.begin()->second.dates = {"2026-01-02T03:04:05Z"};
  const std::string text = serialize_workbook_json(first);
  const Workbook second = read_back(text);
  // `first` was changed after it was read, so this also shows that the members set by hand survive
  // the way out and back.
  expect_same_model(first, second);
  // Every member the form may leave out is held here, so each is written.
  for (std::string_view key : {"\"structure_password\": {", "\"csv_delimiter\": 59", "\"cell_pictures\": [",
                               "\"edit_ranges\": [", "\"password\": {", "\"password_hash\": ",
                               "\"security_descriptor\": \"\"", "\"dates\": ["}) {
    // The keys are sought with their opening quote, so `"password"` can't be satisfied by the end
    // of `"structure_password"`. The delimiter is written as a number: 59 is the code of the
    // semicolon.
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  // The reader's test expects the bytes 1, 2, 3 from this fixture. Three bytes fill one base64
  // group, which gives four characters and no padding.
  EXPECT_NE(text.find("\"vba_project\": \"AQID\""), std::string::npos);
}

// A saved document streams in bounded pieces whose text is the document's, whatever the
// piece size; a sink that refuses a piece gets nothing more.
TEST(WorkbookWriter, StreamsTheDocumentInBoundedPieces) {
  Workbook book = read_back(fixture_text("full.json"));
  model::Sheet& sheet = *book.sheet_mut(0);
  // Three thousand more cells make the document many times longer than the 4096-byte chunk, so it
  // has to be split.
  for (std::uint32_t row = 0; row < 3000; ++row) sheet.put_value(row, 7, core::Value::number(row));
  const std::string whole = serialize_workbook_json(book);
  // The same book is written with a chunk of one byte, where a piece can be no larger than 257
  // bytes, with a middling one, and with the size the library names itself.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}, kStreamChunkBytes}) {
    SCOPED_TRACE(chunk);
    std::string joined;
    std::size_t pieces = 0, largest = 0;
    // The sink copies each piece before it returns, and its `true` asks for the next one.
    ASSERT_TRUE(write_workbook_json(book, [&](std::string_view piece) {
      joined += piece;
      ++pieces;
      largest = std::max(largest, piece.size());
      return true;
    }, chunk));
    EXPECT_EQ(joined, whole);
    // A piece ends with the first member or element past the chunk: a cell at most.
    EXPECT_LE(largest, chunk + 256);
    // With pieces of at most chunk + 256 bytes, a long document needs at least its length divided
    // by that many: for 4096, one piece for every 4352 bytes. When the chunk is larger than the
    // document there is no such lower bound to check.
    if (chunk < whole.size()) {
      EXPECT_GT(pieces, whole.size() / (chunk + 256));
    }
  }
  std::size_t calls = 0;
  EXPECT_FALSE(write_workbook_json(book, [&](std::string_view) {
    ++calls;
    return false;
  }, 4096));
  // One call in total means that the refusal also holds back whatever is still buffered at the
  // end.
  EXPECT_EQ(calls, 1u);
}

TEST(WorkbookWriter, MinimalFixtureAndEmptyMembers) {
  const Workbook book = read_back(fixture_text("minimal.json"));
  const std::string text = serialize_workbook_json(book);
  // Writes the book, reads the text back and compares, so members that are empty in the fixture
  // must stay empty and not turn into something else.
  expect_same_model(book, read_back(text));
  // The fixture sets no delimiter, and the key is then left out altogether instead of being
  // written as null.
  EXPECT_EQ(text.find("csv_delimiter"), std::string::npos);
}

TEST(WorkbookWriter, RecordForms) {
  struct Case {
    std::string written;
    std::string_view expected;
  };
  model::Style style;
  // 10.5 is exact in binary, so the float is written as 10.5 with no stray digits.
  style.font.size = 10.5f;
  model::CfRule blanks{model::CfRule::Blanks{}};
  model::TrendlineKind poly;
  poly.kind = model::TrendlineKind::Polynomial{2};
  model::CfValue percent;
  percent.kind = model::CfValue::Percent{90};
  // Without a second argument the text is indented by two spaces; -1 puts it on one line. A
  // variant with contents becomes an object keyed by its name, one without is a bare string. An
  // RGB color is one decimal number: 0x336699 is 51 * 65536 + 102 * 256 + 153 = 3368601.
  // Floating-point members keep a fraction even when whole (90.0), while the polynomial's order
  // stays an integer.
  const Case kCases[] = {
      {write_json(model::Color::automatic()), "\"Auto\""},
      {write_json(model::Color::rgb(0x336699)), "{\n  \"Rgb\": 3368601\n}"},
      {write_json(model::Color::theme(4, -250)), "{\n  \"Theme\": [\n    4,\n    -250\n  ]\n}"},
      {write_json(core::Value::number(1)), "{\n  \"t\": \"Number\",\n  \"v\": 1.0\n}"},
      {write_json(core::Value(), -1), R"({"t":"Empty"})"},
      {write_json(core::Value::error(core::CellError::Div0), -1), R"({"t":"Error","v":"Div0"})"},
      {write_json(core::Value::error(core::CellError::Field), -1), R"({"t":"Error","v":"Field"})"},
      {write_json(core::Value::boolean(true), -1), R"({"t":"Bool","v":true})"},
      {write_json(core::Value::number(std::nan("")), -1), R"({"t":"Number","v":null})"},
      {write_json(poly, -1), R"({"Polynomial":2})"},
      {write_json(percent, -1), R"({"Percent":90.0})"},
      {write_json(model::CfValue{}, -1), R"("Min")"},
      {write_json(core::RangeRef{{0, 0}, {1, 1}}, -1), R"({"start":{"row":0,"col":0},"end":{"row":1,"col":1}})"},
      {write_json(style.font, -1).substr(0, 36), R"({"name":"Calibri","size":10.5,"bold")"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.written, c.expected);
  }
  // Compares the beginning alone, enough to show the variant's name and that its style is nested
  // inside.
  EXPECT_TRUE(write_json(blanks, -1).starts_with(R"({"Blanks":{"style":{"font":)"));
}

TEST(WorkbookWriter, CellStoreKeysAreNumericAndBandsHoldTheirRows) {
  Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  // The rows are put in out of order, 10 before 2, so the order in the text must come from the
  // store and not from the calls.
  sheet.put_value(10, 0, core::Value::number(3));
  sheet.put_value(2, 0, core::Value::text_from_str("ab"));
  sheet.put_value(64, 16383, core::Value::boolean(false));
  sheet.put_value(core::kLastRow, 2, core::Value::number(-0.0));
  const std::string text = serialize_workbook_json(book);
  // Rows are ordered as numbers. Ordered as text, "10" would come before "2".
  EXPECT_LT(text.find("\"2\": {"), text.find("\"10\": {"));
  // Row 64 is the first row of band 1, as 64 / 64 is 1, and keeps its sheet-wide number inside the
  // band instead of restarting at 0.
  EXPECT_NE(text.find("\"1\": {\n            \"rows\": {\n              \"64\": {\n                \"16383\": {"),
            std::string::npos);
  // The last row, 1048575, lies in band 16383, since 16384 bands of 64 rows make 1048576. This
  // 16383 is a band key, while the one in the search above is a column.
  EXPECT_NE(text.find("\"16383\": {\n            \"rows\": {\n              \"1048575\": {"), std::string::npos);
  EXPECT_NE(text.find("\"len\": 4"), std::string::npos);
  expect_same_model(book, read_back(text));
}

// A chart is written on one line with only what it holds: a new chart's values are left
// out and read back, and a chart with every option set reads back equal.
TEST(WorkbookWriter, ChartsWriteWhatTheyHold) {
  Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  model::Chart plain;
  plain.id = 1;
  plain.anchor.cell = {2, 3};
  plain.series.push_back(model::Series{.values = "Sheet1!$B$2:$B$9"});
  sheet.charts.push_back(plain);

  // Sets values that differ from those of a new chart, such as no legend, no gridlines and data
  // labels on, so an option that the writer leaves out by mistake reads back as the default and
  // breaks the comparison. The fractions used (1.5, 7.5, 0.5, 1.25) are exact in binary, so
  // equality after the trip through text is a fair test.
  model::Chart full;
  full.id = 2;
  full.kind = model::ChartKind::Combo;
  full.anchor = {{5, 6}, 1.5f, 2.5f, 300, 200, model::AnchorMode::Absolute};
  full.title = "Sales";
  full.legend = model::LegendPos::None;
  full.data_labels = true;
  full.gridlines = false;
  full.style = 7;
  full.x_title = "Month";
  full.y_title = "Units";
  full.source = "Sheet1!$A$1:$C$9";
  full.by_rows = true;
  full.pivot = "PivotTable1";
  full.text_sizes = {.base = 10, .title = 18, .legend = 9, .axis = 8, .value_axis = 7.5f, .data_labels = 11};
  full.title_look = {.bold = true, .color = model::Color::rgb(0xC00000), .font = "Georgia"};
  full.y_title_look = {.bold = false, .color = model::Color::theme(5, -250)};
  model::Trendline line;
  line.kind.kind = model::TrendlineKind::MovingAverage{3};
  line.name = "Trend";
  line.forward = 2;
  line.backward = 1;
  line.intercept = 0.5;
  line.display_equation = true;
  line.display_r_squared = true;
  line.color = model::Color::rgb(0x112233);
  line.width = 1.25f;
  line.dash = model::LineDash::DashDot;
  full.series.push_back(model::Series{.name = "Sheet1!$B$1", .categories = "Sheet1!$A$2:$A$9",
                                      .values = "Sheet1!$B$2:$B$9", .bubble_sizes = "Sheet1!$D$2:$D$9",
                                      .color = model::Color::theme(4, 0), .secondary = true,
                                      .kind = model::ChartKind::Line, .smooth = true, .trendlines = {line}});
  sheet.charts.push_back(full);

  const std::string text = serialize_workbook_json(book);
  // The anchor's cell, width and height are written even at zero, whereas its offsets and mode are
  // left out at their defaults. The line sits eight spaces deep and ends in a comma because the
  // second chart follows it.
  EXPECT_NE(text.find("\n        {\"id\":1,\"anchor\":{\"cell\":{\"row\":2,\"col\":3},\"width\":0.0,\"height\":0.0},"
                      "\"series\":[{\"values\":\"Sheet1!$B$2:$B$9\"}]},\n"),
            std::string::npos)
      << text;
  const Workbook back = read_back(text);
  ASSERT_EQ(back.sheets[0]->charts.size(), 2u);
  // A left-out key is read as the default of `model::Chart`. Changing one of those defaults would
  // therefore change what charts already written mean.
  EXPECT_EQ(back.sheets[0]->charts[0], plain);
  EXPECT_EQ(back.sheets[0]->charts[1], full);
  // A chart written with every key, as older files hold it, reads the same.
  auto written_whole = read_json<model::Chart>(
      R"({"id": 1, "kind": "ColumnClustered", "anchor": {"cell": {"row": 2, "col": 3}, "dx": 0.0, "dy": 0.0,
          "width": 0.0, "height": 0.0, "mode": "MoveAndSize"}, "title": null,
          "series": [{"name": null, "categories": null, "values": "Sheet1!$B$2:$B$9", "bubble_sizes": null,
                      "color": null, "secondary": false, "kind": null, "smooth": false, "trendlines": []}],
          "legend": "Right", "data_labels": false, "gridlines": true, "style": 0, "x_title": null,
          "y_title": null, "source": null, "by_rows": false, "pivot": null})");
  ASSERT_TRUE(written_whole) << written_whole.error().text();
  // The text spells out each default, so it also pins them: clustered columns, legend on the
  // right, gridlines on. It has no keys for text sizes or title looks, which must fall back to
  // those of a new chart.
  EXPECT_EQ(*written_whole, plain);
  // The document around the charts keeps its layout.
  EXPECT_NE(text.find("\n      \"images\": [],\n"), std::string::npos);
}

// A slicer of a PivotTable names it; a table's slicer leaves the key out, and a file
// without it reads as a table's slicer.
TEST(WorkbookWriter, SlicersNameThePivotTheyServe) {
  Workbook book;
  model::Slicer of_table{.id = 1, .table = "Sales", .column = "Region", .caption = "Region"};
  model::Slicer of_pivot = of_table;
  of_pivot.id = 2;
  // The copy brought the table's name along. It is cleared so that this slicer refers to the pivot
  // alone.
  of_pivot.table.clear();
  of_pivot.pivot = "PivotTable1";
  of_pivot.selected = std::vector<std::string>{"East", "South"};
  book.sheet_mut(0)->slicers = {of_table, of_pivot};
  const std::string text = serialize_workbook_json(book);
  // Two slicers are written but the key and value occur once, so the table's slicer doesn't pick
  // up the pivot's name.
  EXPECT_EQ(count(text, "\"pivot\": \"PivotTable1\""), 1u);
  const Workbook back = read_back(text);
  EXPECT_EQ(back.sheets[0]->slicers, book.sheets[0]->slicers);
}

// Numbers without a JSON form are written null, which every member reads back: a cell as
// #NUM!, a plain float member as NaN (the check then puts sizes back to their defaults),
// an optional one as absent.
TEST(WorkbookWriter, NonFiniteNumbersReadBack) {
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    // The conversion to float keeps NaN and both infinities, so one loop serves the float and the
    // double members alike.
    const float badf = static_cast<float>(bad);
    Workbook book = read_back(fixture_text("full.json"));
    model::Sheet& sheet = *book.sheet_mut(0);
    sheet.put_value(0, 5, core::Value::number(bad));
    sheet.default_col_width = badf;
    sheet.cols.begin()->second.size = badf;
    sheet.print.margins[0] = badf;
    model::Chart& chart = sheet.charts.at(0);
    chart.anchor.dx = badf;
    model::Trendline line;
    line.forward = bad;
    line.intercept = bad;
    line.width = badf;
    // Added behind the trendlines the fixture already has, which is why the check below looks at
    // `back()`. The same goes for the cell style named "odd".
    chart.series.at(0).trendlines.push_back(line);
    sheet.shapes.at(0).format = model::ShapeFormat{};
    sheet.shapes.at(0).format->font_size = badf;
    model::CfValue number;
    number.kind = model::CfValue::Number{bad};
    model::CfRule::DataBar bar;
    bar.min = number;
    sheet.cond_formats.at(0).rule.kind = bar;
    book.calc.max_change = bad;
    model::Style big;
    big.font.size = badf;
    book.cell_styles.emplace_back("odd", big);

    // Parsed directly and not through `read_back`, whose check would replace the sizes before the
    // NaN they were read as could be seen.
    auto back = parse_workbook_json(serialize_workbook_json(book));
    ASSERT_TRUE(back) << back.error().text();
    const model::Sheet& read = *back->sheets[0];
    EXPECT_EQ(read.value_at(0, 5), core::Value::error(core::CellError::Num));
    // NaN is unequal to itself, so these members are tested with `isnan`. An infinity comes back
    // as NaN as well: null carries neither the kind nor the sign.
    EXPECT_TRUE(std::isnan(read.default_col_width));
    // The width is optional, so null reads as no width at all and the column falls back to having
    // none of its own.
    EXPECT_EQ(read.cols.begin()->second.size, std::nullopt);
    EXPECT_TRUE(std::isnan(read.print.margins[0]));
    EXPECT_TRUE(std::isnan(read.charts[0].anchor.dx));
    const model::Trendline& t = read.charts[0].series[0].trendlines.back();
    EXPECT_TRUE(std::isnan(t.forward));
    EXPECT_EQ(t.intercept, std::nullopt);
    EXPECT_EQ(t.width, std::nullopt);
    EXPECT_EQ(read.shapes[0].format->font_size, std::nullopt);
    const auto& read_bar = std::get<model::CfRule::DataBar>(read.cond_formats[0].rule.kind);
    EXPECT_TRUE(std::isnan(std::get<model::CfValue::Number>(read_bar.min.kind).value));
    EXPECT_TRUE(std::isnan(back->calc.max_change));
    EXPECT_TRUE(std::isnan(back->cell_styles.back().second.font.size));
    // After the check the sizes are usable again.
    ASSERT_EQ(check_workbook(*back), std::nullopt);
    // The check turns the NaN width into 64 and the NaN change limit into 0.001, the same limit a
    // new workbook is written with.
    EXPECT_EQ(back->sheets[0]->default_col_width, 64.0f);
    EXPECT_EQ(back->calc.max_change, 0.001);
  }
}

TEST(WorkbookWriter, GeneratedBooksReadBackEqual) {
  // A fixed seed makes each run of a build produce the same books, so a failing round can be
  // repeated. The generator isn't reseeded between rounds, and each round gets different cells.
  std::mt19937 rng(7);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Workbook book;
    ASSERT_TRUE(book.insert_sheet(1, "Two"));
    for (int i = 0; i < 400; ++i) {
      model::Sheet& sheet = *book.sheet_mut(rng() % 2);
      // Rows up to 4999 spread the cells over as many as 79 bands (4999 / 64 is 78, counted from
      // 0). A position drawn twice overwrites the earlier cell, so a book may hold fewer than 400.
      const std::uint32_t row = rng() % 5000, col = rng() % 40;
      switch (rng() % 5) {
        // Divides a 32-bit integer by a power of two, which is exact: 3 with an exponent of -2
        // gives 0.75. The remainder is made an int before the minus, as negating the unsigned
        // value would wrap.
        case 0: sheet.put_value(row, col, core::Value::number(std::ldexp(static_cast<double>(rng()), -(int)(rng() % 60)))); break;
        // Mixes characters that JSON must escape (quote, backslash, line break, a control
        // character) with one outside ASCII.
        case 1: sheet.put_value(row, col, core::Value::text_from_str("t\"\\\n\x01é" + std::to_string(rng()))); break;
        case 2: sheet.put_value(row, col, core::Value::boolean(rng() % 2)); break;
        // The remainder runs from 0 to 10, so the cast yields one of eleven error codes.
        case 3: sheet.put_value(row, col, core::Value::error(core::CellError(static_cast<core::CellError::Code>(rng() % 11)))); break;
        // Gives large negative numbers between -1e300 and -1e297, whose written form must bring
        // back the same double.
        default: sheet.put_value(row, col, core::Value::number(-1e300 / (1 + rng() % 1000))); break;
      }
    }
    const std::string text = serialize_workbook_json(book);
    expect_same_model(book, read_back(text));
  }
}

}  // namespace
}  // namespace tabulon::jsonbook
