// The chart and sparkline commands on small workbooks: series read off blocks of cells,
// recommendations, edits, elements, colours, data selection, sparklines, and every kind
// saved to a package and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cmd/charts/chart_numbers.hpp"
#include "cmd/charts/chart_support.hpp"
#include "tabulon/engine/chart_from_range.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/zip_writer.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using core::Value;
using model::ChartKind;
using testing::active_doc;
using testing::engine_with_workbook;

JsonValue json(std::string_view text) { return JsonValue::parse(text); }

// The default is an empty object, so a command that needs no parameters can be run by its id
// alone.
std::expected<JsonValue, std::string> run(Engine& engine, std::string_view id, std::string_view params = "{}") {
  return engine.run(id, json(params));
}

// For steps that must succeed. ASSERT_TRUE leaves only this helper, so the calling test carries on
// after a failure, and the message names the command and its parameters.
void ok(Engine& engine, std::string_view id, std::string_view params = "{}") {
  const auto result = run(engine, id, params);
  ASSERT_TRUE(result) << id << " " << params << ": " << result.error();
}

// Compares workbook addresses, not contents: a refused command must leave the very same workbook
// object in place, not an equal copy. If the command goes through, the returned word "succeeded"
// matches no expected message, so the caller's comparison fails with readable text.
std::string refusal(Engine& engine, std::string_view id, std::string_view params) {
  const model::Workbook* before = active_doc(engine).workbook.get();
  const auto result = run(engine, id, params);
  EXPECT_EQ(active_doc(engine).workbook.get(), before) << "a refusal changed the workbook";
  return result ? "succeeded" : result.error();
}

// Cells as A1 text → value: a number when it reads as one, else text.
void put(Engine& engine, std::initializer_list<std::pair<std::string_view, std::string_view>> cells) {
  // Writes to a copy of the workbook and then swaps the copy in, without going through a command,
  // so a test can set up cells whatever the commands would accept.
  Document& doc = active_doc(engine);
  model::Workbook book = *doc.workbook;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[book.active_sheet]);
  for (const auto& [at, text] : cells) {
    const core::CellRef cell = *core::CellRef::parse_a1(at);
    char* end = nullptr;
    // strtod needs a terminated string, which a string_view doesn't promise, hence the copy.
    const std::string s(text);
    const double x = std::strtod(s.c_str(), &end);
    // The text is a number only if strtod read it to its end. "12" becomes 12, while "Q1" stops at
    // once and "2024-01-02" stops at the first hyphen, so both stay text. Empty text needs its own
    // test, because there strtod reads nothing and yet already stands at the terminator.
    sheet.put_value(cell.row, cell.col, !s.empty() && *end == '\0' ? Value::number(x) : Value::text_from_str(s));
  }
  doc.workbook = model::CowPtr<model::Workbook>(std::move(book));
}

// A column of numbers from `top` down.
void put_column(Engine& engine, std::uint32_t col, std::uint32_t top, const std::vector<double>& numbers) {
  // Rows and columns count from zero here, so column 0 with top 0 starts at A1. An empty list
  // writes no cells.
  Document& doc = active_doc(engine);
  model::Workbook book = *doc.workbook;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[book.active_sheet]);
  for (std::size_t i = 0; i < numbers.size(); ++i) sheet.put_value(top + static_cast<std::uint32_t>(i), col, Value::number(numbers[i]));
  doc.workbook = model::CowPtr<model::Workbook>(std::move(book));
}

// The reference points into the current workbook, and an edit may put another workbook in its
// place. Fetch it again after a command, or copy what must outlive one.
const std::vector<model::Chart>& charts(Engine& engine, std::size_t sheet = 0) {
  return active_doc(engine).workbook->sheets[sheet]->charts;
}
// Last by position in the list, not by highest id: after chart.move the moved chart is the one
// returned. The sheet must hold at least one chart, since back() on an empty vector is undefined.
const model::Chart& last_chart(Engine& engine) { return charts(engine).back(); }

// The references one series is expected to hold. An empty optional means the series has no name or
// no categories at all, which is not the same as an empty text.
struct SeriesText {
  std::optional<std::string> name, categories;
  std::string values;
};

// Compares only the three references, so colours, trendlines and smoothing need checks of their
// own.
void expect_series(const model::Chart& chart, const std::vector<SeriesText>& want) {
  // The sizes are asserted first because the loop indexes chart.series by the length of the
  // expected list.
  ASSERT_EQ(chart.series.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chart.series[i].name, want[i].name);
    EXPECT_EQ(chart.series[i].categories, want[i].categories);
    EXPECT_EQ(chart.series[i].values, want[i].values);
  }
}

// Region/Q1/Q2 over three regions: a header row and a header column.
void put_regions(Engine& engine) {
  // The numbers run 1 to 6 across the rows, so charting A1:C4 by columns gives two series of three
  // values, and by rows three series of two.
  put(engine, {{"A1", "Region"}, {"B1", "Q1"}, {"C1", "Q2"}, {"A2", "North"}, {"B2", "1"}, {"C2", "2"},
               {"A3", "South"}, {"B3", "3"}, {"C3", "4"}, {"A4", "West"}, {"B4", "5"}, {"C4", "6"}});
}

// Text in the top row names the series and text in the first column gives the categories. Charts
// an explicit range each time, so the selection plays no part.
TEST(ChartCreation, HeadersDecideNamesAndCategories) {
  using Cells = std::initializer_list<std::pair<std::string_view, std::string_view>>;
  struct Case {
    const char* label;
    Cells cells;
    const char* params;
    ChartKind kind;
    std::vector<SeriesText> series;
  };
  // In the empty corner case A2 is a number, yet column A still gives the categories because A1 is
  // blank above it. With numbers only, each column is a series, but a single row of three cells
  // becomes one series by rows. A scatter chart takes the first numeric column as its categories.
  // A one-cell reference is written as $A$2, without a colon.
  const Case kCases[] = {
      {"header row and column",
       {{"A1", "Region"}, {"B1", "Q1"}, {"C1", "Q2"}, {"A2", "N"}, {"B2", "1"}, {"C2", "2"}, {"A3", "S"}, {"B3", "3"}, {"C3", "4"}},
       R"({"range":"A1:C3"})", ChartKind::ColumnClustered,
       {{"Sheet1!$B$1", "Sheet1!$A$2:$A$3", "Sheet1!$B$2:$B$3"}, {"Sheet1!$C$1", "Sheet1!$A$2:$A$3", "Sheet1!$C$2:$C$3"}}},
      {"empty corner",
       {{"B1", "Q1"}, {"C1", "Q2"}, {"A2", "1"}, {"B2", "1"}, {"C2", "2"}},
       R"({"range":"A1:C2"})", ChartKind::ColumnClustered,
       {{"Sheet1!$B$1", "Sheet1!$A$2", "Sheet1!$B$2"}, {"Sheet1!$C$1", "Sheet1!$A$2", "Sheet1!$C$2"}}},
      {"numbers only", {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}}, R"({"range":"A1:B2"})",
       ChartKind::ColumnClustered, {{{}, {}, "Sheet1!$A$1:$A$2"}, {{}, {}, "Sheet1!$B$1:$B$2"}}},
      {"wide numbers run by rows", {{"A1", "1"}, {"B1", "2"}, {"C1", "3"}}, R"({"range":"A1:C1"})",
       ChartKind::ColumnClustered, {{{}, {}, "Sheet1!$A$1:$C$1"}}},
      {"one column with a name", {{"A1", "Sales"}, {"A2", "1"}, {"A3", "2"}}, R"({"range":"A1:A3"})",
       ChartKind::ColumnClustered, {{"Sheet1!$A$1", {}, "Sheet1!$A$2:$A$3"}}},
      {"two numeric columns as scatter", {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}},
       R"({"range":"A1:B2","type":"scatter"})", ChartKind::Scatter, {{{}, "Sheet1!$A$1:$A$2", "Sheet1!$B$1:$B$2"}}},
  };
  // A new engine for each case keeps the cells and charts of one case out of the next.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    Engine engine = engine_with_workbook();
    put(engine, c.cells);
    ok(engine, "insert.chart", c.params);
    const model::Chart& chart = last_chart(engine);
    EXPECT_EQ(chart.kind, c.kind);
    expect_series(chart, c.series);
  }
}

// A stock chart over a date column takes the dates as its categories, as it would labels, and
// saves as a stock chart; plain numbers there stay a series.
TEST(ChartCreation, StockChartTakesADateColumnAsCategories) {
  struct Case {
    const char* label;
    bool dates;
  };
  // The same block is charted twice, and only the contents of column A differ, so the difference
  // in the result comes from the dates.
  for (const Case& c : {Case{"dates", true}, Case{"numbers", false}}) {
    SCOPED_TRACE(c.label);
    Engine engine = engine_with_workbook();
    put(engine, {{"A1", "Date"}, {"B1", "Open"}, {"C1", "High"}, {"D1", "Low"}, {"E1", "Close"}});
    for (int row = 2; row <= 4; ++row) {
      const std::string day = c.dates ? "2024-01-0" + std::to_string(row) : std::to_string(row);
      // The day goes through cell.set, which turns typed text into a date. The put helper would
      // store "2024-01-02" as text, and a text column becomes categories anyway, so the rule for
      // dates would go untested.
      ok(engine, "cell.set", JsonValue{{"cell", "A" + std::to_string(row)}, {"value", day}}.dump());
      // The pairs hold views of temporary strings, which live until this call ends. That is long
      // enough, because put copies the text into the cells before it returns.
      put(engine, {{"B" + std::to_string(row), "10"}, {"C" + std::to_string(row), "12"},
                   {"D" + std::to_string(row), "9"}, {"E" + std::to_string(row), "11"}});
    }
    ok(engine, "insert.chart", R"({"range":"A1:E4","type":"stock"})");
    const model::Chart& chart = last_chart(engine);
    // The range has five columns. Dates in A become the categories and leave B to E as four
    // series; plain numbers in A count as a fifth series.
    ASSERT_EQ(chart.series.size(), c.dates ? 4u : 5u);
    // The checks below, on categories and on saving, hold only for the dated chart.
    if (!c.dates) continue;
    for (const model::Series& s : chart.series) EXPECT_EQ(s.categories, "Sheet1!$A$2:$A$4");
    EXPECT_EQ(chart.series[0].name, "Sheet1!$B$1");
    EXPECT_EQ(chart.series[3].values, "Sheet1!$E$2:$E$4");
    // Saving and reading back shows that the stock kind survives in the package and not just in
    // memory.
    const auto saved = xlsx::write_xlsx(*active_doc(engine).workbook, xlsx::XlsxVariant{});
    ASSERT_TRUE(saved);
    const auto read = xlsx::read_xlsx(saved->bytes);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->workbook.sheets[0]->charts.at(0).kind, ChartKind::Stock);
  }
}

TEST(ChartCreation, OneCellTakesItsRegionAndTheRecordGetsItsDefaults) {
  Engine engine = engine_with_workbook();
  put_regions(engine);
  // Row 2, column 1 counted from zero is B3, a single cell inside the block. The command has to
  // grow it to A1:C4 by itself, since no range is given.
  active_doc(engine).selection = Selection::single({2, 1});
  const auto made = run(engine, "insert.chart");
  ASSERT_TRUE(made) << made.error();
  const model::Chart& chart = last_chart(engine);
  // The result carries the id of the new chart, which is 1 for the first chart on the sheet.
  EXPECT_EQ(*made, json(R"({"chart":1})"));
  EXPECT_EQ(chart.source, "Sheet1!A1:C4");
  EXPECT_FALSE(chart.by_rows);
  EXPECT_EQ(chart.title, "Chart Title");
  // Two columns to the right of the block's last column, C, on its top row.
  EXPECT_EQ(chart.anchor.cell.to_a1(), "E1");
  EXPECT_EQ(chart.anchor.width, 480);
  EXPECT_EQ(chart.anchor.height, 288);
  EXPECT_EQ(chart.legend, model::LegendPos::Bottom);
  EXPECT_TRUE(chart.gridlines);
  EXPECT_EQ(chart.style, 1u);

  // An empty title is a choice and is kept, whereas a missing one gets the default text. A pie
  // also has its own defaults, a legend on the right and no gridlines, and the mode "one-cell" is
  // stored as MoveOnly.
  ok(engine, "insert.chart", R"({"range":"A1:B4","type":"pie","title":"","at":"H2","mode":"one-cell"})");
  const model::Chart& pie = last_chart(engine);
  EXPECT_EQ(pie.id, 2u);
  EXPECT_EQ(pie.title, "");
  EXPECT_EQ(pie.legend, model::LegendPos::Right);
  EXPECT_FALSE(pie.gridlines);
  EXPECT_EQ(pie.anchor.cell.to_a1(), "H2");
  EXPECT_EQ(pie.anchor.mode, model::AnchorMode::MoveOnly);

  // One named series takes its name cell's text as the title.
  ok(engine, "insert.chart", R"({"range":"B1:B4"})");
  EXPECT_EQ(last_chart(engine).title, "Q1");
}

// Building a chart and inserting one must agree, both in the record made and in the wording of a
// refusal, while building alone leaves the workbook untouched.
TEST(ChartCreation, ABuiltChartIsTheOneInsertedAndStoresNothing) {
  struct Case {
    const char* params;
    ChartFromRangeParams p;
  };
  // Each case gives the same request twice, as command parameters and as the struct. The two forms
  // must be changed together.
  const Case kCases[] = {
      {R"({"range":"A1:C4"})", {.range = "A1:C4"}},
      {R"({"range":"A1:B4","type":"auto","title":"T","at":"H2","width":200})",
       {.range = "A1:B4", .type = "auto", .title = "T", .at = AnyParam{JsonValue("H2")}, .width = 200}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    Engine engine = engine_with_workbook();
    put_regions(engine);
    const model::Workbook* before = active_doc(engine).workbook.get();
    // Building comes before inserting on the same engine, so both start from a sheet without
    // charts and arrive at the same id.
    const auto built = build_chart_from_range(engine, c.p);
    ASSERT_TRUE(built) << built.error().text();
    // The address is compared, so even a copy with equal contents would count as a change.
    EXPECT_EQ(active_doc(engine).workbook.get(), before);
    EXPECT_TRUE(charts(engine).empty());
    ok(engine, "insert.chart", c.params);
    EXPECT_EQ(built->sheet, 0u);
    EXPECT_TRUE(built->chart == last_chart(engine));
  }
  Engine engine = engine_with_workbook();
  // The sheet is empty, so auto finds no numbers to recommend a chart for. Both ways in must
  // refuse with the same text.
  const auto empty = build_chart_from_range(engine, {.range = "A1:A3", .type = "auto"});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(), refusal(engine, "insert.chart", R"({"range":"A1:A3","type":"auto"})"));
}

TEST(ChartCreation, ASheetPrefixPicksTheSheetReadAndChartedOn) {
  Engine engine = engine_with_workbook(2);
  // The new name has a space and an apostrophe, so references must put it in quotes and double the
  // apostrophe, as in 'It''s Q1'!A1:A3.
  ok(engine, "sheet.rename", R"({"sheet":"Sheet2","name":"It's Q1"})");
  ok(engine, "insert.chart", R"({"range":"'It''s Q1'!A1:A3","at":"'It''s Q1'!D4"})");
  // The chart lands on the sheet that its range names, the second one here, and the first sheet
  // gets none.
  ASSERT_EQ(charts(engine, 1).size(), 1u);
  EXPECT_TRUE(charts(engine, 0).empty());
  // The source keeps plain cell names, while the references of a series are written with dollar
  // signs. The quoting of the sheet is the same in both.
  EXPECT_EQ(charts(engine, 1)[0].source, "'It''s Q1'!A1:A3");
  EXPECT_EQ(charts(engine, 1)[0].series[0].values, "'It''s Q1'!$A$1:$A$3");
  EXPECT_EQ(charts(engine, 1)[0].anchor.cell.to_a1(), "D4");
  // A prefix on `at` is accepted only when it names the sheet the chart goes on, so a chart can't
  // read one sheet and be placed on another this way.
  EXPECT_EQ(refusal(engine, "insert.chart", R"({"range":"'It''s Q1'!A1:A3","at":"Sheet1!D4"})"),
            "invalid parameters for `cell`: `Sheet1!D4` for `at` names a sheet other than the one this command "
            "works on");
}

TEST(ChartCreation, DefaultAnchorSitsTwoColumnsRightButStaysOnTheSheet) {
  struct Case {
    const char* range;
    const char* at;
  };
  // The anchor takes the top row of the range. Two columns past E is G; two past XFC would be
  // beyond XFD, the last column of a sheet, so the column stops at XFD, even where that lies over
  // the data.
  constexpr Case kCases[] = {{"B3:E9", "G3"}, {"XFB1:XFC2", "XFD1"}, {"XFC5:XFD6", "XFD5"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.range);
    Engine engine = engine_with_workbook();
    ok(engine, "insert.chart", std::string(R"({"range":")") + c.range + "\"}");
    EXPECT_EQ(last_chart(engine).anchor.cell.to_a1(), c.at);
  }
}

TEST(ChartCreation, TypeWords) {
  struct Case {
    const char* type;
    const char* subtype;
    ChartKind kind;
  };
  // The type is matched without regard to case, and an empty one means a column chart. A subtype
  // that the type doesn't have is dropped and not refused: "line" with "stacked100" is a plain
  // line, and "pie" with "stacked" is a plain pie.
  constexpr Case kCases[] = {
      {"Column", "", ChartKind::ColumnClustered},   {"column", "stacked100", ChartKind::ColumnStacked100},
      {"line", "stacked100", ChartKind::Line},      {"line", "markers", ChartKind::LineMarkers},
      {"bar", "clustered", ChartKind::BarClustered}, {"scatter", "lines", ChartKind::ScatterLines},
      {"pie", "stacked", ChartKind::Pie},           {"boxWhisker", "", ChartKind::BoxWhisker},
      {"", "", ChartKind::ColumnClustered},         {"area", "stacked", ChartKind::AreaStacked},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.subtype);
    // This charts is the namespace and not the helper function above, because C++ ignores
    // functions when it looks up a name before a double colon.
    EXPECT_EQ(charts::parse_chart_type(c.type, c.subtype), c.kind);
  }
}

TEST(ChartCreation, RangeSizeBound) {
  Engine engine = engine_with_workbook();
  // 10 columns x 100,000 rows is exactly 1,000,000 cells, the largest range accepted. One cell
  // more, as in A1:A1000001, is refused.
  ok(engine, "insert.chart", R"({"range":"A1:J100000"})");
  const std::string refused = "invalid parameters for `insert.chart`: range too large for a chart";
  EXPECT_EQ(refusal(engine, "insert.chart", R"({"range":"A1:A1000001"})"), refused);
  // Two whole columns are 2 x 1,048,576 cells. The size is judged by the range as written, so it
  // makes no difference that the sheet is empty.
  EXPECT_EQ(refusal(engine, "insert.chart", R"({"range":"A:B"})"), refused);
  // The recommendation commands share the bound, and their message still names `insert.chart`.
  EXPECT_EQ(refusal(engine, "insert.chartRecommendations", R"({"range":"A:B"})"), refused);
  EXPECT_EQ(refusal(engine, "insert.recommendedCharts", R"({"range":"A:B"})"), refused);
}

// Keeps only the labels, in the order given, because the order of the recommendations is part of
// what is tested.
JsonValue labels(const JsonValue& list) {
  JsonValue out = JsonValue::array();
  for (const JsonValue& item : list) out.push_back(item["label"]);
  return out;
}

TEST(ChartRecommendations, FollowTheShapeOfTheData) {
  std::vector<double> twelve(12, 1.0);
  std::vector<double> thirteen(13, 1.0);
  std::vector<double> negative = twelve;
  // A single negative among twelve values is enough to rule out the pie and the doughnut, which
  // show parts of a whole.
  negative[5] = -1;
  struct Case {
    const char* label;
    std::vector<double> a, b;
    const char* want;
  };
  // Up to 12 values the pie and doughnut are offered; with 13 they give way to the line, which
  // then comes first. Two columns of numbers put the scatter chart first.
  const Case kCases[] = {
      {"12 values", twelve, {}, R"(["Clustered Column","Clustered Bar","Pie","Doughnut","Line with Markers"])"},
      {"13 values", thirteen, {}, R"(["Line","Clustered Column","Area"])"},
      {"a negative", negative, {}, R"(["Clustered Column","Clustered Bar","Line with Markers"])"},
      {"two numeric columns", {1, 2, 3}, {4, 5, 6}, R"(["Scatter","Line with Markers","Clustered Column"])"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    Engine engine = engine_with_workbook();
    put_column(engine, 0, 0, c.a);
    if (!c.b.empty()) put_column(engine, 1, 0, c.b);
    // One column takes its last row from the number of values, such as A1:A13. The two-column
    // range is fixed at row 3, so a case that fills b needs three values in each list.
    const std::string range = c.b.empty() ? "A1:A" + std::to_string(c.a.size()) : "A1:B3";
    const auto list = run(engine, "insert.chartRecommendations", R"({"range":")" + range + "\"}");
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(labels(*list), json(c.want));
  }
  Engine engine = engine_with_workbook();
  put_column(engine, 0, 0, twelve);
  const auto list = run(engine, "insert.chartRecommendations", R"({"range":"A1:A12"})");
  // One whole entry is compared here, since the table checks only labels. The clustered form has
  // an empty subtype, so type and subtype can be handed to insert.chart as they are.
  EXPECT_EQ((*list)[0], json(R"({"label":"Clustered Column","subtype":"","type":"column"})"));
}

TEST(ChartRecommendations, AutoTakesTheFirstAndTextIsRefused) {
  Engine engine = engine_with_workbook();
  // Thirteen values make Line the first recommendation. With twelve it would be the clustered
  // column, which is also the default, and the test couldn't tell the two apart.
  put_column(engine, 0, 0, std::vector<double>(13, 2.0));
  // The recommendation decides the subtype as well, so "stacked" has no effect.
  ok(engine, "insert.chart", R"({"range":"A1:A13","type":"auto","subtype":"stacked"})");
  EXPECT_EQ(last_chart(engine).kind, ChartKind::Line);
  ok(engine, "insert.recommendedCharts", R"({"range":"A1:A13"})");
  EXPECT_EQ(last_chart(engine).kind, ChartKind::Line);
  // Leaving the type out and giving it as null are different: left out, the first recommendation
  // is used; null makes the plain clustered column.
  ok(engine, "insert.recommendedCharts", R"({"range":"A1:A13","type":null})");
  EXPECT_EQ(last_chart(engine).kind, ChartKind::ColumnClustered);

  put(engine, {{"C1", "a"}, {"C2", "b"}});
  // Two text cells hold no numbers, so there is nothing to recommend, and both commands that
  // choose for themselves refuse.
  EXPECT_EQ(refusal(engine, "insert.chart", R"({"range":"C1:C2","type":"auto"})"), "Select data for the chart first.");
  EXPECT_EQ(refusal(engine, "insert.recommendedCharts", R"({"range":"C1:C2"})"), "Select data for the chart first.");
  ok(engine, "insert.chart", R"({"range":"C1:C2"})");  // an explicit type makes no such test
}

TEST(ChartNumbers, OnlyNumbersCountSpilledOnesToo) {
  model::Sheet sheet("S");
  sheet.put_value(0, 0, Value::text_from_str("x"));
  // A boolean is not a number here, so A1:B1, a text and a boolean, has none.
  sheet.put_value(0, 1, Value::boolean(true));
  sheet.put_value(1, 0, Value::number(5));
  sheet.put_value(1, 1, Value::number(0));
  // Row 3, column 3 counted from zero is D4. It is stored only as a spilled value, so the last but
  // one case below sees its -2 only if the summary reads spilled values too.
  sheet.spilled_values[{3, 3}] = Value::number(-2);
  struct Case {
    const char* ranges;
    bool any, non_negative;
  };
  // Without any numbers non_negative stays true, so a caller has to look at any as well. Zero
  // counts as a number and as not negative. C1:Z3 ends one row above D4 and so misses the -2.
  constexpr Case kCases[] = {{"A1:B1", false, true}, {"A1:B1,B2", true, true}, {"A1:B2,D4", true, false},
                             {"C1:Z3", false, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ranges);
    std::vector<core::RangeRef> ranges;
    std::string_view rest = c.ranges;
    // Reads the pieces before each comma. The piece after the last comma, or the whole text when
    // there is none, is added after the loop.
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1)) {
      ranges.push_back(*core::RangeRef::parse_a1(rest.substr(0, comma)));
    }
    ranges.push_back(*core::RangeRef::parse_a1(rest));
    const charts::NumberSummary s = charts::summarize_numbers(sheet, ranges);
    EXPECT_EQ(s.any, c.any);
    EXPECT_EQ(s.non_negative, c.non_negative);
  }
}

// Sheet1 with the regions block and one chart over it (id 1).
Engine engine_with_chart() {
  // The second sheet stays empty and serves as the destination when a chart is moved. The chart
  // has two series, Q1 and Q2, with the region names as categories.
  Engine engine = engine_with_workbook(2);
  put_regions(engine);
  ok(engine, "insert.chart", R"({"range":"A1:C4"})");
  return engine;
}

TEST(ChartEditing, SetClampsAndMapsItsMembers) {
  // A check is a function and not an expected value, because each case looks at different fields
  // of the chart.
  struct Case {
    const char* params;
    std::function<bool(const model::Chart&)> check;
  };
  // Numbers out of range are brought to the nearest limit: style 0 becomes 1 and 99 becomes 16,
  // width 5 becomes 20 and height 50000 becomes 10000. A title that is null or not a text clears
  // the title, while a member left out changes nothing, as the dataLabels case shows. Here "auto"
  // gives the clustered column, and an unknown legend word ends as Bottom.
  const Case kCases[] = {
      {R"({"style":0})", [](const model::Chart& c) { return c.style == 1; }},
      {R"({"style":99})", [](const model::Chart& c) { return c.style == 16; }},
      {R"({"width":5,"height":50000})", [](const model::Chart& c) { return c.anchor.width == 20 && c.anchor.height == 10000; }},
      {R"({"legend":"Bottom"})", [](const model::Chart& c) { return c.legend == model::LegendPos::Bottom; }},
      {R"({"legend":"sideways"})", [](const model::Chart& c) { return c.legend == model::LegendPos::Bottom; }},
      {R"({"legend":"none"})", [](const model::Chart& c) { return c.legend == model::LegendPos::None; }},
      {R"({"type":"auto"})", [](const model::Chart& c) { return c.kind == ChartKind::ColumnClustered; }},
      {R"({"title":null})", [](const model::Chart& c) { return !c.title; }},
      {R"({"title":5,"xTitle":"X","yTitle":true})", [](const model::Chart& c) { return !c.title && c.x_title == "X" && !c.y_title; }},
      {R"({"dataLabels":true})", [](const model::Chart& c) { return c.data_labels && c.title == "Chart Title"; }},
      {R"({"at":"K2","dx":3.5})", [](const model::Chart& c) { return c.anchor.cell.to_a1() == "K2" && c.anchor.dx == 3.5f; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    Engine engine = engine_with_chart();
    ok(engine, "chart.set", c.params);
    EXPECT_TRUE(c.check(last_chart(engine)));
  }
}

TEST(ChartEditing, TypeChangesKeepTheSeriesAndUndoInOneStep) {
  Engine engine = engine_with_chart();
  ok(engine, "chart.set", R"({"type":"column","subtype":"stacked"})");
  // A copy and not a reference, since the next command may replace the workbook that the series
  // live in.
  const std::vector<model::Series> series = last_chart(engine).series;
  ok(engine, "chart.set", R"({"type":"bar"})");
  EXPECT_EQ(last_chart(engine).kind, ChartKind::BarClustered);
  // Only the kind changes. "stacked" doesn't carry over either: a bar type without a subtype is
  // clustered.
  EXPECT_EQ(last_chart(engine).series, series);

  const std::size_t undo_before = active_doc(engine).undo.size();
  ok(engine, "chart.changeType", R"({"chart":1,"type":"line","subtype":"markers"})");
  EXPECT_EQ(last_chart(engine).kind, ChartKind::LineMarkers);
  // One changeType adds two entries to the undo stack, yet the single undo below brings back the
  // bar chart, so the size of the stack isn't the number of steps a user sees.
  EXPECT_EQ(active_doc(engine).undo.size(), undo_before + 2);
  ok(engine, "edit.undo");
  EXPECT_EQ(last_chart(engine).kind, ChartKind::BarClustered);
}

TEST(ChartEditing, LookupsRefuseWhatTheyCannotFind) {
  Engine engine = engine_with_chart();
  ok(engine, "insert.chart", R"({"range":"A1:B4"})");
  // An id given as text is no id: refused, and neither chart changes.
  EXPECT_EQ(refusal(engine, "chart.set", R"({"chart":"1","title":"x"})"),
            "invalid parameters for `chart.set`: invalid type: string \"1\", expected u64");
  EXPECT_EQ(refusal(engine, "chart.delete", R"({"chart":"1"})"),
            "invalid parameters for `chart.delete`: invalid type: string \"1\", expected u64");
  // A well-formed id that matches no chart gets a different message, with `chart` as its subject
  // in place of the command.
  EXPECT_EQ(refusal(engine, "chart.set", R"({"chart":7})"), "invalid parameters for `chart`: no such chart");
  ok(engine, "chart.delete", R"({"chart":1})");
  ASSERT_EQ(charts(engine).size(), 1u);
  // Ids aren't renumbered after a deletion, so the remaining chart keeps id 2.
  EXPECT_EQ(charts(engine)[0].id, 2u);
  // Without an id the command falls back on a chart of the sheet, here the only one left, which
  // empties the sheet for the refusals below.
  ok(engine, "chart.delete");
  EXPECT_EQ(refusal(engine, "chart.move", "{}"), "invalid parameters for `chart`: no chart on this sheet");
  EXPECT_EQ(refusal(engine, "chart.addElement", "{}"), "invalid parameters for `chart`: no chart on this sheet");
  // On a sheet without charts this command answers "no such chart", unlike the two before it. The
  // exact texts are fixed here.
  EXPECT_EQ(refusal(engine, "chart.switchRowColumn", "{}"), "invalid parameters for `chart`: no such chart");
}

TEST(ChartEditing, MoveGoesLastAndToOtherSheets) {
  Engine engine = engine_with_chart();
  ok(engine, "insert.chart", R"({"range":"A1:B4"})");
  // Without a target sheet the chart goes to the end of the list on its own sheet and keeps its
  // anchor.
  ok(engine, "chart.move", R"({"chart":1})");
  ASSERT_EQ(charts(engine).size(), 2u);
  EXPECT_EQ(charts(engine)[1].id, 1u);
  EXPECT_EQ(charts(engine)[1].anchor.cell.to_a1(), "E1");
  EXPECT_EQ(refusal(engine, "chart.move", R"({"sheet":"Nowhere"})"), "invalid parameters for `chart.move`: no such sheet");
  // No id is given, and chart 1 moves although 2 is the higher id: the default is the last chart
  // in the list, where the earlier move put it. The sheet name is matched without regard to case.
  ok(engine, "chart.move", R"({"sheet":"SHEET2","at":"C3"})");
  ASSERT_EQ(charts(engine, 1).size(), 1u);
  EXPECT_EQ(charts(engine, 1)[0].id, 1u);
  EXPECT_EQ(charts(engine, 1)[0].anchor.cell.to_a1(), "C3");
  // The series still point at Sheet1. Moving a chart changes where it is drawn, not where its data
  // comes from.
  EXPECT_EQ(charts(engine, 1)[0].series[0].values, "Sheet1!$B$2:$B$4");
}

TEST(ChartEditing, SwitchRowColumnRebuildsTheSeries) {
  Engine engine = engine_with_chart();
  // Without a series index the colour goes to the first series. It is set so that the test can see
  // it vanish when the series are rebuilt.
  ok(engine, "chart.formatSelection", R"({"color":"#FF0000"})");
  const std::vector<model::Series> first = last_chart(engine).series;
  ok(engine, "chart.switchRowColumn");
  EXPECT_TRUE(last_chart(engine).by_rows);
  // By rows, each region becomes a series named from column A, and the quarters in B1:C1 become
  // the categories.
  expect_series(last_chart(engine), {{"Sheet1!$A$2", "Sheet1!$B$1:$C$1", "Sheet1!$B$2:$C$2"},
                                     {"Sheet1!$A$3", "Sheet1!$B$1:$C$1", "Sheet1!$B$3:$C$3"},
                                     {"Sheet1!$A$4", "Sheet1!$B$1:$C$1", "Sheet1!$B$4:$C$4"}});
  ok(engine, "chart.switchRowColumn");
  EXPECT_FALSE(last_chart(engine).by_rows);
  EXPECT_FALSE(last_chart(engine).series[0].color);
  // Switching twice gives back the first series except for the colour, because they are built anew
  // from the source and not turned round in place.
  std::vector<model::Series> plain = first;
  plain[0].color.reset();
  EXPECT_EQ(last_chart(engine).series, plain);

  // A whole-column source (as files may hold) reads only the used rows.
  Document& doc = active_doc(engine);
  model::Workbook book = *doc.workbook;
  // Set directly, since the commands refuse a range this large: A:C is 3 x 1,048,576 cells, over
  // the bound of 1,000,000.
  model::sheet_make_mut(book.sheets[0]).charts[0].source = "Sheet1!A:C";
  doc.workbook = model::CowPtr<model::Workbook>(std::move(book));
  ok(engine, "chart.switchRowColumn");
  // The source keeps its text, so it still covers whole columns, while the series below stop at
  // row 4, the last row used.
  EXPECT_EQ(last_chart(engine).source, "Sheet1!A:C");
  expect_series(last_chart(engine), {{"Sheet1!$A$2", "Sheet1!$B$1:$C$1", "Sheet1!$B$2:$C$2"},
                                     {"Sheet1!$A$3", "Sheet1!$B$1:$C$1", "Sheet1!$B$3:$C$3"},
                                     {"Sheet1!$A$4", "Sheet1!$B$1:$C$1", "Sheet1!$B$4:$C$4"}});
}

TEST(ChartEditing, SwitchRowColumnDerivesAMissingSource) {
  Engine engine = engine_with_chart();
  Document& doc = active_doc(engine);
  model::Workbook book = *doc.workbook;
  // Without a source the block has to come from the series themselves. Their names in B1:C1,
  // categories in A2:A4 and values in B2:C4 together span A1:C4.
  model::sheet_make_mut(book.sheets[0]).charts[0].source.reset();
  doc.workbook = model::CowPtr<model::Workbook>(std::move(book));
  ok(engine, "chart.switchRowColumn");
  EXPECT_EQ(last_chart(engine).source, "Sheet1!A1:C4");
  // Three series, one for each region, show that the switch to rows was made as well as the source
  // filled in.
  EXPECT_EQ(last_chart(engine).series.size(), 3u);
}

TEST(ChartElements, TitleLegendAxisTitlesAndSmooth) {
  Engine engine = engine_with_chart();
  ok(engine, "chart.set", R"({"title":null})");
  // Without an element the command adds a title. The chart must have none beforehand, or the check
  // below would pass without the command doing anything.
  const auto result = run(engine, "chart.addElement");
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, json(R"({"chart":1})"));
  EXPECT_EQ(last_chart(engine).title, "Chart Title");
  ok(engine, "chart.set", R"({"title":"Sales"})");
  // Switching the title off stores an empty text, whereas chart.set with null removes it. Adding
  // it again gives the default text and doesn't bring back "Sales".
  ok(engine, "chart.addElement", R"({"element":"title","on":false})");
  EXPECT_EQ(last_chart(engine).title, "");
  ok(engine, "chart.addElement", R"({"element":"title"})");
  EXPECT_EQ(last_chart(engine).title, "Chart Title");

  // The capital letter matters: "Top" isn't taken as the top position, and the legend ends at the
  // bottom.
  ok(engine, "chart.addElement", R"({"element":"legend","position":"Top"})");
  EXPECT_EQ(last_chart(engine).legend, model::LegendPos::Bottom);
  // An empty axis title counts as present, so axisTitles leaves it alone and fills in only the
  // missing one.
  ok(engine, "chart.set", R"({"xTitle":""})");
  ok(engine, "chart.addElement", R"({"element":"axisTitles"})");
  EXPECT_EQ(last_chart(engine).x_title, "");
  EXPECT_EQ(last_chart(engine).y_title, "Axis Title");
  ok(engine, "chart.addElement", R"({"element":"smooth"})");
  // The second series is checked because no index was given, so smoothing has to reach beyond the
  // first.
  EXPECT_TRUE(last_chart(engine).series[1].smooth);
  // Element names are matched with their case, and an unknown one is refused instead of ignored.
  EXPECT_EQ(refusal(engine, "chart.addElement", R"({"element":"Legend"})"),
            "invalid parameters for `chart.addElement`: unknown element `Legend`");
}

TEST(ChartElements, TrendLines) {
  using K = model::TrendlineKind;
  struct Case {
    const char* params;
    model::TrendlineKind kind;
    double forward;
  };
  // A polynomial order is kept within 2 to 6, a moving average's period is capped at 255, and a
  // negative forecast becomes 0. "linearForecast" is stored as a linear trendline that reaches 2
  // ahead unless `forward` says otherwise, so the record has no separate kind for it.
  const Case kCases[] = {
      {R"({"type":"polynomial","order":1})", {K::Polynomial{2}}, 0},
      {R"({"type":"polynomial","order":9})", {K::Polynomial{6}}, 0},
      {R"({"type":"movingAverage","period":1000})", {K::MovingAverage{255}}, 0},
      {R"({"forward":-3})", {K::Linear{}}, 0},
      {R"({"type":"linearForecast"})", {K::Linear{}}, 2},
      {R"({"type":"linearForecast","forward":5})", {K::Linear{}}, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    Engine engine = engine_with_chart();
    JsonValue params = json(c.params);
    // Added here so that the table lists only what differs between trendlines.
    params["element"] = "trendline";
    ok(engine, "chart.addElement", params.dump());
    const model::Chart& chart = last_chart(engine);
    ASSERT_EQ(chart.series[0].trendlines.size(), 1u);
    EXPECT_EQ(chart.series[0].trendlines[0].kind, c.kind);
    EXPECT_EQ(chart.series[0].trendlines[0].forward, c.forward);
    // Without a series index each of the two series gets its own trendline.
    EXPECT_EQ(chart.series[1].trendlines.size(), 1u);
  }

  Engine engine = engine_with_chart();
  ok(engine, "chart.addElement", R"({"element":"trendline","series":1})");
  // Adding twice piles up and doesn't replace. Indexes count from zero, so series 1 is the second
  // one, and 2 is already past the end.
  ok(engine, "chart.addElement", R"({"element":"trendline","series":1})");
  EXPECT_EQ(last_chart(engine).series[0].trendlines.size(), 0u);
  EXPECT_EQ(last_chart(engine).series[1].trendlines.size(), 2u);
  EXPECT_EQ(refusal(engine, "chart.addElement", R"({"element":"trendline","series":2})"),
            "invalid parameters for `chart.addElement`: no such series");
  EXPECT_EQ(refusal(engine, "chart.addElement", R"({"element":"trendline","type":"cubic"})"),
            "invalid parameters for `chart.addElement`: unknown trendline type `cubic`");
  // Switching off without an index removes both trendlines of the second series at once.
  ok(engine, "chart.addElement", R"({"element":"trendline","on":false})");
  EXPECT_EQ(last_chart(engine).series[1].trendlines.size(), 0u);

  // Stacking rules trendlines out even though the type is still column, so the test is on the kind
  // and not the type word. A combo chart is accepted again.
  ok(engine, "chart.set", R"({"type":"column","subtype":"stacked"})");
  EXPECT_EQ(refusal(engine, "chart.addElement", R"({"element":"trendline"})"),
            "invalid parameters for `chart.addElement`: trendlines need a 2-D column, bar, line, area, scatter or "
            "bubble series");
  ok(engine, "chart.set", R"({"type":"combo"})");
  ok(engine, "chart.addElement", R"({"element":"trendline"})");
}

TEST(ChartElements, QuickLayouts) {
  struct Case {
    int layout;
    model::LegendPos legend;
    bool labels, grid;
    std::optional<std::string> x_title;
  };
  // Layouts 0 and 7 give the same result as 1. Layout 5 is the one in this table that hides the
  // legend and has axis titles.
  const Case kCases[] = {
      {0, model::LegendPos::Right, false, true, {}},  {1, model::LegendPos::Right, false, true, {}},
      {2, model::LegendPos::Top, true, false, {}},    {4, model::LegendPos::Bottom, true, false, {}},
      {5, model::LegendPos::None, false, true, "Axis Title"}, {7, model::LegendPos::Right, false, true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.layout);
    Engine engine = engine_with_chart();
    // Gives the chart an axis title of its own, to show whether a layout clears it, keeps it or
    // writes over it.
    ok(engine, "chart.set", R"({"xTitle":"Kept"})");
    ok(engine, "chart.quickLayout", R"({"layout":)" + std::to_string(c.layout) + "}");
    const model::Chart& chart = last_chart(engine);
    EXPECT_EQ(chart.legend, c.legend);
    EXPECT_EQ(chart.data_labels, c.labels);
    EXPECT_EQ(chart.gridlines, c.grid);
    // The text in the table only says that an axis title is expected. A layout with axis titles
    // keeps the existing "Kept" and doesn't put "Axis Title" in its place; the others remove it.
    EXPECT_EQ(chart.x_title, c.x_title ? std::optional<std::string>("Kept") : std::nullopt);
    EXPECT_EQ(chart.title, "Chart Title");
  }
}

TEST(ChartColors, ListsRepeatAndPalettesStepTheirTints) {
  Engine engine = engine_with_workbook();
  // Five series are more than the two colours of the list below, so the list has to start again,
  // and the palettes have room to step their tints.
  for (std::uint32_t col = 0; col < 5; ++col) put_column(engine, col, 0, {1, 2, 3, 4});
  ok(engine, "insert.chart", R"({"range":"A1:E4","type":"line"})");
  ASSERT_EQ(last_chart(engine).series.size(), 5u);
  // Reads the chart afresh on each call, because every changeColors may replace the workbook.
  const auto colors = [&] {
    std::vector<std::optional<model::Color>> out;
    for (const model::Series& s : last_chart(engine).series) out.push_back(s.color);
    return out;
  };
  const model::Color red = model::Color::rgb(0xFF0000), green = model::Color::rgb(0x00FF00);
  // The number 5 and the word "red" aren't colours and are skipped, while "00FF00" counts without
  // its hash sign. That leaves two colours to repeat over five series. A list with a usable colour
  // wins over the palette.
  ok(engine, "chart.changeColors", R"({"colors":["#FF0000","00FF00",5,"red"],"palette":"monochrome"})");
  EXPECT_EQ(colors(), (std::vector<std::optional<model::Color>>{red, green, red, green, red}));
  struct Case {
    const char* palette;
    std::uint8_t slot;
    std::int16_t first_tint, last_tint;
  };
  // The slot is the accent number plus 3, with the number kept within 1 to 6: 0 or none gives 1 +
  // 3 = 4, and 7 gives 6 + 3 = 9. In "accent+3" the sign is accepted, giving 6. Tints run from the
  // first value to the last across the series, and only the two ends are checked.
  constexpr Case kCases[] = {{"accent0", 4, -500, 500}, {"accent", 4, -500, 500}, {"accent7", 9, -500, 500},
                             {"accent+3", 6, -500, 500}, {"monochrome", 4, -400, 400}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.palette);
    ok(engine, "chart.changeColors", std::string(R"({"palette":")") + c.palette + "\"}");
    EXPECT_EQ(colors().front(), model::Color::theme(c.slot, c.first_tint));
    EXPECT_EQ(colors().back(), model::Color::theme(c.slot, c.last_tint));
  }
  // With no usable colour in the list the palette applies after all. "colorful" stores no colour
  // of its own, so the tint left by the previous palette is cleared.
  ok(engine, "chart.changeColors", R"({"palette":"colorful","colors":["bad"]})");
  EXPECT_FALSE(colors().front());
}

TEST(ChartData, SelectDataRepointsTheChart) {
  Engine engine = engine_with_chart();
  // A leading equals sign is accepted, as in a formula, and isn't stored in the source.
  ok(engine, "chart.selectData", R"({"range":"=Sheet1!A1:C3"})");
  EXPECT_EQ(last_chart(engine).source, "Sheet1!A1:C3");
  expect_series(last_chart(engine), {{"Sheet1!$B$1", "Sheet1!$A$2:$A$3", "Sheet1!$B$2:$B$3"},
                                     {"Sheet1!$C$1", "Sheet1!$A$2:$A$3", "Sheet1!$C$2:$C$3"}});
  // Empty text and a lone equals sign between blanks both mean no categories. That is a valid
  // request and not a malformed range.
  for (const char* clear : {R"({"categories":""})", R"({"categories":" = "})"}) {
    ok(engine, "chart.selectData", clear);
    EXPECT_FALSE(last_chart(engine).series[1].categories);
  }
  // The range rebuilds the series first and the categories are then set over them, or else A2:A4
  // would win. A single cell is written here with both corners, $D$1:$D$1.
  ok(engine, "chart.selectData", R"({"range":"A1:C4","categories":"D1"})");
  EXPECT_EQ(last_chart(engine).series[0].categories, "Sheet1!$D$1:$D$1");

  const std::string subject = "invalid parameters for `chart.selectData`: ";
  EXPECT_EQ(refusal(engine, "chart.selectData", R"({"range":"Nope!A1"})"), subject + "no such sheet");
  EXPECT_EQ(refusal(engine, "chart.selectData", R"({"range":"A1:"})"), subject + "not a range");
  EXPECT_EQ(refusal(engine, "chart.selectData", R"({"categories":"x y"})"), subject + "`categories` is not a range");
  // One whole column is 1,048,576 cells, just over the bound of 1,000,000 that insert.chart also
  // keeps.
  EXPECT_EQ(refusal(engine, "chart.selectData", R"({"range":"A:A"})"), subject + "range too large for a chart");
  // Neither entry can be an index, so the list counts as missing, and with nothing else to do the
  // command refuses.
  EXPECT_EQ(refusal(engine, "chart.selectData", R"({"removeSeries":["a",-1]})"),
            subject + "missing `range`, `categories` or `removeSeries`");
}

TEST(ChartData, CategoriesNameTheActiveSheetQuoted) {
  Engine engine = engine_with_chart();
  ok(engine, "sheet.rename", R"({"sheet":"Sheet1","name":"My Sheet"})");
  // The reference names no sheet, so it gets the active one, and the space in the new name calls
  // for quotes.
  ok(engine, "chart.selectData", R"({"categories":"A2:A7"})");
  EXPECT_EQ(last_chart(engine).series[0].categories, "'My Sheet'!$A$2:$A$7");
}

TEST(ChartData, RemovingSeriesKeepsTheLastOne) {
  Engine engine = engine_with_workbook();
  put(engine, {{"A1", "1"}, {"B1", "2"}, {"C1", "3"}, {"A2", "4"}, {"B2", "5"}, {"C2", "6"}, {"A3", "1"},
               {"B3", "1"}, {"C3", "1"}});
  ok(engine, "insert.chart", R"({"range":"A1:C3"})");
  // A repeated index removes its series once. Series 0 and 1 go, which leaves column C.
  ok(engine, "chart.selectData", R"({"removeSeries":[0,0,1]})");
  expect_series(last_chart(engine), {{{}, {}, "Sheet1!$C$1:$C$3"}});
  // The range brings all three series back before any is removed. The list then names every one of
  // them, but a chart can't be left without series, so the first stays; index 9 matches nothing
  // and is passed over.
  ok(engine, "chart.selectData", R"({"range":"A1:C3","removeSeries":[0,1,2,9]})");
  expect_series(last_chart(engine), {{{}, {}, "Sheet1!$A$1:$A$3"}});
}

TEST(ChartData, SeriesAndShapeColours) {
  Engine engine = engine_with_chart();
  ok(engine, "chart.formatSelection", R"({"series":1,"color":"#00FF00"})");
  EXPECT_EQ(last_chart(engine).series[1].color, model::Color::rgb(0x00FF00));
  // Leaving the colour out clears it, so the series goes back to its automatic colour.
  ok(engine, "chart.formatSelection", R"({"series":1})");
  EXPECT_FALSE(last_chart(engine).series[1].color);
  // An index past the last series is accepted here, unlike for a trendline, where it is refused.
  ok(engine, "chart.formatSelection", R"({"series":7,"color":"#00FF00"})");
  // The capital in "Shape" matters: the colour goes to the first series of the chart. Only
  // lowercase "shape" reaches a drawn shape, as the last step shows.
  ok(engine, "chart.shapeFill", R"({"kind":"Shape","color":"#0000FF"})");
  EXPECT_EQ(last_chart(engine).series[0].color, model::Color::rgb(0x0000FF));

  EXPECT_EQ(refusal(engine, "chart.shapeOutline", R"({"color":"#123456"})"), "invalid parameters for `shape`: no such shape");
  Document& doc = active_doc(engine);
  model::Workbook book = *doc.workbook;
  // The shape starts with a line colour of its own, so the reset to automatic below is a visible
  // change.
  model::sheet_make_mut(book.sheets[0]).shapes.push_back(model::Shape{.id = 9, .line = model::Color::rgb(1)});
  doc.workbook = model::CowPtr<model::Workbook>(std::move(book));
  // Five digits don't make a colour, and an unreadable colour sets the line to automatic and isn't
  // refused. No id is given, so the sheet's only shape is taken.
  ok(engine, "chart.shapeOutline", R"({"color":"#12345"})");
  EXPECT_TRUE(active_doc(engine).workbook->sheets[0]->shapes[0].line.is_auto());
  ok(engine, "chart.shapeFill", R"({"kind":"shape","id":9,"color":"#ABCDEF"})");
  EXPECT_EQ(active_doc(engine).workbook->sheets[0]->shapes[0].fill, model::Color::rgb(0xABCDEF));
}

TEST(Sparklines, OnePerCellKeptLast) {
  Engine engine = engine_with_workbook();
  // The sparkline goes into a cell that already has a value, and the value has to survive both
  // inserts.
  put(engine, {{"N2", "7"}});
  const auto result = run(engine, "insert.sparkline", R"({"range":"B2:M2","location":"N2"})");
  ASSERT_TRUE(result);
  // A sparkline has no id to report, so the result is null, unlike insert.chart.
  EXPECT_TRUE(result->is_null());
  // "Column" with a capital isn't recognised and gives a line. The range is stored as the text
  // given, here with a sheet that the test never creates.
  ok(engine, "insert.sparkline", R"({"range":"Other!A1","location":"N3","type":"Column","markers":true})");
  // The second sparkline for N2 replaces the first and moves to the end, so the list becomes N3,
  // N2. Its markers are off again, because nothing carries over from the one replaced.
  ok(engine, "insert.sparkline", R"({"range":"","location":"N2","type":"column"})");
  const auto& list = active_doc(engine).workbook->sheets[0]->sparklines;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].cell.to_a1(), "N3");
  EXPECT_EQ(list[0].kind, model::SparklineKind::Line);
  EXPECT_TRUE(list[0].markers);
  EXPECT_EQ(list[0].source, "Other!A1");
  EXPECT_EQ(list[1].cell.to_a1(), "N2");
  EXPECT_EQ(list[1].kind, model::SparklineKind::Column);
  EXPECT_EQ(list[1].color, model::Color::theme(4));
  EXPECT_FALSE(list[1].markers);
  EXPECT_EQ(active_doc(engine).workbook->sheets[0]->value_at(1, 13), Value::number(7));

  EXPECT_EQ(refusal(engine, "insert.sparkline", R"({"range":"B2:M2"})"),
            "invalid parameters for `insert.sparkline`: missing `location`");
  // A missing range is refused, although an empty one was accepted above.
  EXPECT_EQ(refusal(engine, "insert.sparkline", R"({"location":"N2"})"),
            "invalid parameters for `insert.sparkline`: missing `range`");
  EXPECT_EQ(refusal(engine, "insert.sparkline", R"({"range":"A1","location":5})"),
            "invalid parameters for `cell`: invalid cell reference `5` for `location`");
  EXPECT_EQ(refusal(engine, "insert.sparkline", R"({"range":"A1","location":"Sheet9!N2"})"),
            "invalid parameters for `cell`: `Sheet9!N2` for `location` names a sheet other than the one this command "
            "works on");
}

// What a package keeps of a chart: it has no place for the block the chart was made from
// (a switch of rows and columns works it out again from the series).
model::Chart as_the_file_keeps_it(model::Chart chart) {
  // The chart is taken by value, so the caller's record keeps its source.
  chart.source.reset();
  return chart;
}

// Every kind insert.chart makes, with a sparkline beside it, is saved and read back as the
// same record.
TEST(ChartFiles, EveryKindSavesAndReopens) {
  constexpr const char* kTypes[][2] = {
      {"column", ""},    {"column", "stacked"}, {"column", "stacked100"}, {"bar", ""},         {"bar", "stacked"},
      {"bar", "stacked100"}, {"line", ""},      {"line", "markers"},       {"line", "stacked"}, {"pie", ""},
      {"doughnut", ""},  {"area", ""},          {"area", "stacked"},       {"scatter", ""},     {"scatter", "lines"},
      {"bubble", ""},    {"radar", ""},         {"histogram", ""},         {"waterfall", ""},   {"funnel", ""},
      {"treemap", ""},   {"sunburst", ""},      {"boxWhisker", ""},        {"stock", ""},       {"combo", ""},
  };
  const char* out_dir = std::getenv("TABULON_CHART_FILES_DIR");  // to hand the files to other readers
  for (const auto& [type, subtype] : kTypes) {
    SCOPED_TRACE(std::string(type) + "/" + subtype);
    Engine engine = engine_with_workbook();
    put_regions(engine);
    put(engine, {{"D1", "Q3"}, {"D2", "7"}, {"D3", "8"}, {"D4", "9"}});
    // These kinds are given a single column of values beside the labels, while the rest get at
    // least two.
    const bool one_series = std::string_view(type) == "pie" || std::string_view(type) == "doughnut" ||
                            std::string_view(type) == "funnel" || std::string_view(type) == "treemap" ||
                            std::string_view(type) == "sunburst" || std::string_view(type) == "histogram" ||
                            std::string_view(type) == "waterfall";
    // The stock chart gets three series, Q1 to Q3, with the regions as categories, which is why
    // column D is filled in above.
    const std::string range = std::string_view(type) == "stock" ? "A1:D4" : one_series ? "A1:B4" : "A1:C4";
    JsonValue params = {{"range", range}, {"type", type}, {"subtype", subtype}};
    // Starts at B so that both columns are numbers: the first gives the x values, and the region
    // names stay out.
    if (std::string_view(type) == "scatter" || std::string_view(type) == "bubble") params["range"] = "B1:C4";
    ok(engine, "insert.chart", params.dump());
    ok(engine, "insert.sparkline", R"({"range":"B2:D2","location":"F2","type":"column","markers":true})");
    // A copy, so the expected record doesn't depend on the engine's workbook.
    const model::Chart made = last_chart(engine);
    const auto saved = xlsx::write_xlsx(*active_doc(engine).workbook, xlsx::XlsxVariant{});
    ASSERT_TRUE(saved);
    // The file is written before the package is read back, so a kind that fails to reopen can
    // still be looked at. Without the variable nothing is written.
    if (out_dir != nullptr) {
      std::ofstream(std::string(out_dir) + "/chart_" + type + subtype + ".xlsx", std::ios::binary) << saved->bytes;
    }
    const auto read = xlsx::read_xlsx(saved->bytes);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->workbook.sheets[0]->charts.size(), 1u);
    // Comparing the JSON text shows the differing keys when a kind fails, and it leaves out the
    // name and drawing id that the package gives a chart.
    EXPECT_EQ(jsonbook::to_json_value(read->workbook.sheets[0]->charts[0]).dump(),
              jsonbook::to_json_value(as_the_file_keeps_it(made)).dump());
    EXPECT_EQ(read->workbook.sheets[0]->sparklines, active_doc(engine).workbook->sheets[0]->sparklines);
  }
}

// A drawing may place one chart part in many frames, a few bytes each in the package; each
// frame is a chart of its own in the JSON form, which stays a bounded multiple of the package
// and of the book saved again because a chart is written on one line with only the keys whose
// values differ from a new chart's, and reads back the same.
TEST(ChartJson, ManyFramesOfOneChartStayNearThePackageSize) {
  constexpr int kFrames = 100000;  // the book that once gave 131 times its package
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t r = 0; r < 5; ++r) {
    sheet.put_value(r, 0, core::Value::text_from_str("c" + std::to_string(r)));
    sheet.put_value(r, 1, core::Value::number(r));
  }
  model::Chart chart;
  chart.id = 1;
  chart.anchor = {{0, 4}, 0, 0, 480, 288, model::AnchorMode::MoveOnly};
  chart.series.push_back(model::Series{.name = "Sheet1!$B$1", .categories = "Sheet1!$A$2:$A$5",
                                       .values = "Sheet1!$B$2:$B$5"});
  sheet.charts.push_back(chart);
  // The single-chart book is saved first to get a valid package, whose drawing is then enlarged by
  // hand.
  auto saved = xlsx::write_xlsx(book, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(saved) << saved.error().display();

  auto package = xlsx::open_package(saved->bytes);
  ASSERT_TRUE(package);
  xlsx::ZipWriter zip;
  for (const std::string_view name : package->part_names()) {
    // Each part may hold at most 1 MiB. The line after tests both the outcome of the read and the
    // presence of the part before the text is unwrapped twice.
    auto part = xlsx::read_part_bytes(*package, name, 1 << 20);
    ASSERT_TRUE(part && *part) << name;
    std::string text = std::move(**part);
    if (name == "xl/drawings/drawing1.xml") {
      const std::size_t start = text.find("<xdr:twoCellAnchor");
      const std::string end_tag = "</xdr:twoCellAnchor>";
      const std::size_t end = text.find(end_tag);
      ASSERT_TRUE(start != std::string::npos && end != std::string::npos);
      // find gives the position where the closing tag begins, so the tag's length is added to take
      // in the whole frame.
      const std::string frame = text.substr(start, end + end_tag.size() - start);
      std::string frames;
      for (int i = 0; i < kFrames; ++i) frames += frame;
      // The copies take the place of the original frame, which makes the total exactly kFrames and
      // not one more.
      text.replace(start, frame.size(), frames);
    }
    ASSERT_TRUE(zip.add(name, text));
  }
  const std::string input = std::move(zip).finish();

  auto opened = xlsx::read_xlsx(input);
  ASSERT_TRUE(opened) << opened.error().display();
  // Every frame must come back as a chart, though all of them refer to the same chart part. If
  // charts were lost, the size limits below would be met too easily.
  ASSERT_EQ(opened->workbook.sheets[0]->charts.size(), std::size_t{kFrames});
  const std::string json = jsonbook::serialize_workbook_json(opened->workbook);
  // Once 131 times the package, every default and blank of each chart written out; the
  // floor is the chart's own reference texts, against a frame the package deflates to a few
  // bytes.
  EXPECT_LT(json.size(), 25 * input.size()) << json.size() << " bytes from " << input.size();
  auto resaved = xlsx::write_xlsx(opened->workbook, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(resaved) << resaved.error().display();
  // The same JSON is also measured against the book as the writer saves it, so the bound doesn't
  // rest on the handmade package alone.
  EXPECT_LT(json.size(), 14 * resaved->bytes.size()) << json.size() << " bytes, saved " << resaved->bytes.size();
  auto back = jsonbook::parse_workbook_json(json);
  ASSERT_TRUE(back) << back.error().text();
  // The frames' names and ids are the package's own, which the JSON form leaves out.
  std::vector<model::Chart> expected = opened->workbook.sheets[0]->charts;
  // Every copy has the name of the frame it was copied from. The names and ids are cleared in the
  // expected list, or the comparison with the charts read from JSON would fail on fields that form
  // doesn't carry.
  for (model::Chart& frame : expected) {
    EXPECT_EQ(frame.name, "Chart 1");
    frame.name.clear();
    frame.drawing_id = 0;
  }
  EXPECT_EQ(back->sheets[0]->charts, expected);
}

}  // namespace
}  // namespace tabulon::engine
