// Chart parts: every kind written and read back, series names and caches, the forms of the
// classic part, extended charts with their hidden `_xlchart` names, and damaged parts.
#include <gtest/gtest.h>

#include <algorithm>

#include "tabulon/xlsx/workbook_reader.hpp"
#include "workbook/records/chart_parts.hpp"
#include "model_print.hpp"
#include "saved_package.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using core::Value;
using model::ChartKind;
using testing::save;

bool has(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// The search resumes one character after the last hit, not after its end, so overlapping hits
// count as well: "aa" is found twice in "aaa".
std::size_t count(const std::string& text, std::string_view piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Sheet "Data": labels in A2:A5, numbers in B2:D5 (C holds negatives), headers in row 1.
model::Workbook data_book() {
  model::Workbook wb;
  (void)wb.rename_sheet(0, "Data");
  model::Sheet& s = *wb.sheet_mut(0);
  s.put_value(0, 1, Value::text_from_str("Sales"));
  // C1 holds an error instead of a text, so a series name that points at it shows how an error is
  // cached.
  s.put_value(0, 2, Value::error(core::CellError::NA));
  // Rows are zero-based here, so r = 1 to 4 fills rows 2 to 5. B gets 10, 20, 30, 40; C gets 1,
  // -2, 3, -4; D gets 1.5 to 4.5. The tests on negative points and cached names rely on these
  // values.
  for (std::uint32_t r = 1; r <= 4; ++r) {
    s.put_value(r, 0, Value::text_from_str("Q" + std::to_string(r)));
    s.put_value(r, 1, Value::number(r * 10.0));
    s.put_value(r, 2, Value::number(r % 2 == 0 ? -1.0 * r : r));
    s.put_value(r, 3, Value::number(r + 0.5));
  }
  return wb;
}

// Makes a series over the given values with the labels A2:A5 as its categories. Without a name the
// series stays unnamed, which differs from an empty name.
model::Series series(std::string values, std::optional<std::string> name = std::nullopt) {
  model::Series s;
  s.values = std::move(values);
  s.categories = "Data!$A$2:$A$5";
  s.name = std::move(name);
  return s;
}

// Makes a chart whose series run over B, C and D and then B again, named by the header cell of
// their column. Since the first three differ in their values, a test can tell from the references
// whether the series came back in order.
model::Chart chart_of(ChartKind kind, std::size_t series_count) {
  model::Chart c;
  c.kind = kind;
  c.style = 2;
  c.gridlines = true;
  c.anchor.cell = {6, 1};
  c.anchor.width = 300;
  c.anchor.height = 200;
  static const char* kCols[] = {"B", "C", "D", "B"};
  for (std::size_t i = 0; i < series_count; ++i) {
    const std::string col = kCols[i % 4];
    c.series.push_back(series("Data!$" + col + "$2:$" + col + "$5", "Data!$" + col + "$1"));
  }
  return c;
}

// Saves the workbook and reads the bytes back. A failure is recorded without ending the test, and
// an empty result is returned in place of the workbook, so callers assert the size of a chart or
// series list, or use at(), before they index into it.
ImportedWorkbook reread(const model::Workbook& wb) {
  auto saved = write_xlsx(wb, XlsxVariant::Xlsx);
  EXPECT_TRUE(saved);
  auto back = read_xlsx(saved ? saved->bytes : std::string());
  EXPECT_TRUE(back) << (back ? "" : back.error().display());
  return back ? std::move(*back) : ImportedWorkbook{};
}

// Saves one chart per case and compares what comes back with the chart that was written. The table
// pairs the kind written with the kind expected on reading, because for a few series counts the
// two differ.
TEST(ChartParts, EveryKindReadsBackAsWritten) {
  struct Case {
    ChartKind kind;
    std::size_t series;
    ChartKind read_as;
  };
  // Three rows read back as another kind. A stock chart part needs at least three series, so Stock
  // with two comes back as Line. A Line or Scatter chart with no series comes back as LineMarkers
  // or ScatterLines, as there is no series left to carry the setting that tells the two apart.
  const Case kCases[] = {
      {ChartKind::ColumnClustered, 2, ChartKind::ColumnClustered}, {ChartKind::ColumnStacked, 2, ChartKind::ColumnStacked},
      {ChartKind::ColumnStacked100, 2, ChartKind::ColumnStacked100}, {ChartKind::BarClustered, 2, ChartKind::BarClustered},
      {ChartKind::BarStacked, 2, ChartKind::BarStacked},            {ChartKind::BarStacked100, 2, ChartKind::BarStacked100},
      {ChartKind::Line, 2, ChartKind::Line},                        {ChartKind::LineMarkers, 2, ChartKind::LineMarkers},
      {ChartKind::LineStacked, 2, ChartKind::LineStacked},          {ChartKind::Pie, 1, ChartKind::Pie},
      {ChartKind::Doughnut, 1, ChartKind::Doughnut},                {ChartKind::Area, 2, ChartKind::Area},
      {ChartKind::AreaStacked, 2, ChartKind::AreaStacked},          {ChartKind::Scatter, 2, ChartKind::Scatter},
      {ChartKind::ScatterLines, 2, ChartKind::ScatterLines},        {ChartKind::Bubble, 1, ChartKind::Bubble},
      {ChartKind::Radar, 2, ChartKind::Radar},                      {ChartKind::Stock, 3, ChartKind::Stock},
      {ChartKind::Stock, 2, ChartKind::Line},                       {ChartKind::Line, 0, ChartKind::LineMarkers},
      {ChartKind::Scatter, 0, ChartKind::ScatterLines},             {ChartKind::Histogram, 1, ChartKind::Histogram},
      {ChartKind::Waterfall, 1, ChartKind::Waterfall},              {ChartKind::Funnel, 1, ChartKind::Funnel},
      {ChartKind::Treemap, 1, ChartKind::Treemap},                  {ChartKind::Sunburst, 1, ChartKind::Sunburst},
      {ChartKind::BoxWhisker, 2, ChartKind::BoxWhisker},
  };
  for (const Case& c : kCases) {
    // Packs kind and series count into one number for the failure message. The last digit is the
    // count, so the two Stock rows, with 3 and 2 series, can be told apart.
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + static_cast<int>(c.series));
    model::Workbook wb = data_book();
    model::Chart chart = chart_of(c.kind, c.series);
    chart.title = "Title";
    chart.legend = model::LegendPos::Bottom;
    chart.style = 7;
    wb.sheet_mut(0)->charts.push_back(chart);
    const ImportedWorkbook back = reread(wb);
    // Asserted, not just expected: the next line indexes the list, and a failed reread returns a
    // workbook without this chart.
    ASSERT_EQ(back.workbook.sheet(0)->charts.size(), 1u);
    const model::Chart& read = back.workbook.sheet(0)->charts[0];
    EXPECT_EQ(read.kind, c.read_as);
    EXPECT_EQ(read.title, chart.title);
    EXPECT_EQ(read.legend, model::LegendPos::Bottom);
    EXPECT_EQ(read.style, 7u);  // extended charts too
    EXPECT_EQ(read.anchor.cell, chart.anchor.cell);
    ASSERT_EQ(read.series.size(), c.series);
    for (std::size_t i = 0; i < c.series; ++i) {
      EXPECT_EQ(read.series[i].values, chart.series[i].values);
      EXPECT_EQ(read.series[i].name, chart.series[i].name);
      EXPECT_EQ(read.series[i].categories, chart.series[i].categories);
      // Bubbles written at the size of their values read back as a series without sizes.
      EXPECT_FALSE(read.series[i].bubble_sizes);
      // A series kind of its own belongs to combination charts; in a chart of one kind the reader
      // has to leave it unset.
      EXPECT_FALSE(read.series[i].kind);
    }
    EXPECT_TRUE(back.workbook.names.empty());  // the hidden chart names stay out of the model
  }
}

// One chart with three series lands in three plot groups: columns and a line on the first pair of
// axes, and a second line group on axes 3 and 4. The checks go from the XML written to the model
// read back.
TEST(ChartParts, ComboSplitsIntoColumnLineAndSecondaryGroups) {
  model::Workbook wb = data_book();
  model::Chart chart = chart_of(ChartKind::Combo, 3);
  // The first series keeps no kind and is drawn as columns; this one asks for the line it would
  // get by its place anyway, which is why it reads back without a kind.
  chart.series[1].kind = ChartKind::Line;
  chart.series[2].secondary = true;
  chart.series[2].kind = ChartKind::Pie;  // a secondary group draws as lines unless it is a bar kind
  wb.sheet_mut(0)->charts.push_back(chart);
  const std::string part = save(wb).part("xl/charts/chart1.xml");
  EXPECT_TRUE(has(part, "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"));
  // One line group for the second series on the primary axes and one for the third on the
  // secondary axes; lines on different axes can't share a group.
  EXPECT_EQ(count(part, "<c:lineChart>"), 2u);
  EXPECT_TRUE(has(part, "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"));
  // The secondary category axis is marked deleted, so it exists for its value axis to cross but
  // isn't drawn a second time.
  EXPECT_TRUE(has(part, "<c:delete val=\"1\"/><c:axPos val=\"b\"/>"));
  // Crossing at the maximum puts the secondary value axis at the far end of the categories,
  // opposite the primary one.
  EXPECT_TRUE(has(part, "<c:crosses val=\"max\"/>"));
  const ImportedWorkbook back = reread(wb);
  const model::Chart& read = back.workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(read.kind, ChartKind::Combo);
  ASSERT_EQ(read.series.size(), 3u);
  // A series drawn as its place draws a series without a kind (the first as columns, the
  // others as lines) keeps none.
  EXPECT_FALSE(read.series[0].kind);
  EXPECT_FALSE(read.series[1].kind);
  EXPECT_FALSE(read.series[1].secondary);
  EXPECT_FALSE(read.series[2].kind);
  EXPECT_TRUE(read.series[2].secondary);
}

// A combination chart's series come back in their plotting order with the kinds they were
// drawn as, whichever group the file lists them in.
TEST(ChartParts, ComboSeriesKeepTheirOrderAndOwnKinds) {
  // A case gives the kind and the axis of each series as written, and the kind expected after
  // reading. The three lists run in parallel and must have the same length, since the loops index
  // them all by the count of kinds.
  struct Case {
    std::vector<std::optional<ChartKind>> kinds;
    std::vector<bool> secondary;
    std::vector<std::optional<ChartKind>> read;
  };
  using K = ChartKind;
  // Without a kind, the first series is drawn as columns and later ones as lines, and a series
  // drawn that way reads back without a kind. The second case swaps both, so both kinds are kept.
  // In the last two, a column series stands after the first place, once on the primary axes and
  // once beside a line on the secondary axes, so its kind has to survive there as well.
  const Case kCases[] = {
      {{std::nullopt, std::nullopt}, {false, false}, {std::nullopt, std::nullopt}},
      {{K::Line, K::ColumnClustered}, {false, false}, {K::Line, K::ColumnClustered}},
      {{std::nullopt, K::ColumnClustered, std::nullopt}, {false, false, true}, {std::nullopt, K::ColumnClustered, std::nullopt}},
      {{std::nullopt, std::nullopt, K::ColumnClustered}, {false, true, true}, {std::nullopt, std::nullopt, K::ColumnClustered}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.secondary));
    model::Workbook wb = data_book();
    model::Chart chart = chart_of(ChartKind::Combo, c.kinds.size());
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      chart.series[i].kind = c.kinds[i];
      chart.series[i].secondary = c.secondary[i];
    }
    wb.sheet_mut(0)->charts.push_back(chart);
    const ImportedWorkbook back = reread(wb);
    const model::Chart& read = back.workbook.sheet(0)->charts.at(0);
    EXPECT_EQ(read.kind, ChartKind::Combo);
    ASSERT_EQ(read.series.size(), c.kinds.size());
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      SCOPED_TRACE(i);
      // The series cover different columns, so this fails if the reader lists them group by group
      // instead of in plotting order: in the second case the line over B has to come before the
      // columns over C.
      EXPECT_EQ(read.series[i].values, chart.series[i].values);
      EXPECT_EQ(read.series[i].kind, c.read[i]);
      EXPECT_EQ(read.series[i].secondary, c.secondary[i]);
    }
  }
}

// A literal name that reads as a cell address stays a literal; names marked as references
// (a sheet, a "$" or a leading "=") are written as references with their cached text.
TEST(ChartParts, LiteralSeriesNamesStayLiterals) {
  // A case holds the name set on the series, a piece of XML that the chart part must contain, and
  // the name expected after a save and a read.
  struct Case {
    std::string name;
    std::string_view written;
    std::string read_back;
  };
  // Q1 and FY2024 are both valid cell addresses (column FY, row 2024), yet carry no mark of a
  // reference. Quotes around a name are taken off together with the blanks outside them, while
  // blanks in an unquoted name stay. Data!C1 caches the text of the error in that cell. "=B1" is
  // written as B1, without the sign, and gets the sign back on reading, as B1 alone would be a
  // literal.
  const Case kCases[] = {
      {"Q1", "<c:tx><c:v>Q1</c:v></c:tx>", "Q1"},
      {"FY2024", "<c:tx><c:v>FY2024</c:v></c:tx>", "FY2024"},
      {" \"Sales\" ", "<c:tx><c:v>Sales</c:v></c:tx>", "Sales"},
      {"  spaced  ", "<c:tx><c:v>  spaced  </c:v></c:tx>", "  spaced  "},
      {"Data!$B$1", "<c:f>Data!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Sales</c:v>",
       "Data!$B$1"},
      {"Data!C1", "<c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>#N/A</c:v>", "Data!C1"},
      {"=B1", "<c:f>B1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Sales</c:v>", "=B1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb = data_book();
    model::Chart chart = chart_of(ChartKind::Line, 1);
    chart.series[0].name = c.name;
    wb.sheet_mut(0)->charts.push_back(chart);
    EXPECT_TRUE(has(save(wb).part("xl/charts/chart1.xml"), c.written));
    EXPECT_EQ(reread(wb).workbook.sheet(0)->charts.at(0).series.at(0).name, c.read_back);
  }
  // The extended chart parts follow the same rule.
  model::Workbook wb = data_book();
  // A funnel is written as an extended chart, where a literal name is a cx:v element with no cx:f
  // formula beside it.
  model::Chart chart = chart_of(ChartKind::Funnel, 1);
  chart.series[0].name = "Q1";
  wb.sheet_mut(0)->charts.push_back(chart);
  EXPECT_TRUE(has(save(wb).part("xl/charts/chartEx1.xml"), "<cx:tx><cx:txData><cx:v>Q1</cx:v></cx:txData></cx:tx>"));
  EXPECT_EQ(reread(wb).workbook.sheet(0)->charts.at(0).series.at(0).name, "Q1");
}

// Checks which references yield cached values and how many. A reference is first cut to the used
// cells of its sheet and then measured against the limit; past the limit there is no cache at all,
// not a shortened one.
TEST(ChartParts, SeriesCachesCoverTheUsedCellsUpTo100000) {
  model::Workbook wb = data_book();
  EXPECT_EQ(series_cache_values(wb, 0, "Data!$B:$B")->size(), 5u);  // cut to the used range
  EXPECT_EQ(series_cache_values(wb, 0, "B2:B3")->size(), 2u);       // the chart's own sheet
  // An unknown sheet and an expression that isn't a plain reference both give no cache, which is a
  // different result from an empty one.
  EXPECT_FALSE(series_cache_values(wb, 0, "Nowhere!A1:A3"));
  EXPECT_FALSE(series_cache_values(wb, 0, "SUM(A1:A3)"));
  // Row index 99,999 is row 100,000, so the used range now reaches exactly to the limit and the
  // full column part is still cached.
  wb.sheet_mut(0)->put_value(99'999, 1, Value::number(1));
  EXPECT_EQ(series_cache_values(wb, 0, "Data!$B$1:$B$100000")->size(), 100'000u);
  // This cell is needed for the next check: without it the range would be cut back to the 100,000
  // used rows and would still fit.
  wb.sheet_mut(0)->put_value(100'000, 1, Value::number(1));
  EXPECT_FALSE(series_cache_values(wb, 0, "Data!$B$1:$B$100001"));
  model::Chart chart = chart_of(ChartKind::ColumnClustered, 1);
  chart.series[0].values = "Data!$B$1:$B$100001";
  wb.sheet_mut(0)->charts.push_back(chart);
  const std::string part = save(wb).part("xl/charts/chart1.xml");
  // The chart is still saved with its reference; just the numCache element is left out, so the
  // formula closes the numRef directly.
  EXPECT_TRUE(has(part, "<c:val><c:numRef><c:f>Data!$B$1:$B$100001</c:f></c:numRef></c:val>"));
  // With no cells in the workbook there is no used range to cut a whole column to, so no cache
  // results.
  model::Workbook empty;
  EXPECT_FALSE(series_cache_values(empty, 0, "Sheet1!$A:$A"));
}

// Two charts gather the edge cases of the classic part. The first has empty titles, literal arrays
// and out-of-range trendline settings; the second has a style past the limit, a title of two
// lines, no legend and a blank pivot name. Most checks look at the XML, the last ones at what is
// read back.
TEST(ChartParts, ClassicPartForms) {
  model::Workbook wb = data_book();
  model::Chart a = chart_of(ChartKind::ColumnStacked, 1);
  a.title = "";
  // 48 is the highest style that is written; the second chart takes 49, and its part has to come
  // out with no style element.
  a.style = 48;
  a.y_title = "";
  // The middle entry isn't a number. It is left out of the points but keeps its place: the count
  // written is 3 and the points have indexes 0 and 2. Reading joins the points that exist, so
  // {1,x,3} comes back as {1,3}.
  a.series[0].values = "{1,x,3}";
  // A doubled quote inside a quoted entry stands for one quote, and blanks around an unquoted
  // entry are dropped, which gives the labels a "b" and c. On the way back both are written in
  // quotes.
  a.series[0].categories = "{\"a \"\"b\"\"\", c }";
  model::Trendline t;
  // An order of 9 is lowered to 6, the highest a polynomial trendline can have in the file, and so
  // reads back as 6.
  t.kind.kind = model::TrendlineKind::Polynomial{9};
  // Line widths are stored in EMU, 12,700 to the point: 2.25 × 12,700 = 28,575.
  t.width = 2.25f;
  // A negative forecast isn't written. The check on the trendline XML shows it: dispRSqr follows
  // directly after the order, with no forward element between them.
  t.forward = -1;
  a.series[0].trendlines.push_back(t);
  model::Chart b = chart_of(ChartKind::BarClustered, 1);
  b.style = 49;
  b.title = "A\nB";
  b.legend = model::LegendPos::None;
  // A pivot name of blanks counts as no name, so no pivotSource element may appear.
  b.pivot = "   ";
  wb.sheet_mut(0)->charts = {a, b};
  const auto saved = save(wb);
  const std::string one = saved.part("xl/charts/chart1.xml"), two = saved.part("xl/charts/chart2.xml");
  EXPECT_TRUE(has(one, "<c:autoTitleDeleted val=\"1\"/>"));
  EXPECT_TRUE(has(one, "<c:style val=\"48\"/>"));
  // Stacked columns need a full overlap of 100; with less, the parts of a stack would stand side
  // by side.
  EXPECT_TRUE(has(one, "<c:gapWidth val=\"150\"/><c:overlap val=\"100\"/>"));
  EXPECT_TRUE(has(one, "<a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t></a:t></a:r></a:p>"));  // empty axis title
  EXPECT_TRUE(has(one, "<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v>"
                       "</c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt></c:numLit>"));
  EXPECT_TRUE(has(one, "<c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>a \"b\"</c:v></c:pt><c:pt idx=\"1\"><c:v>c</c:v>"));
  EXPECT_TRUE(has(one, "<a:ln w=\"28575\" cap=\"rnd\"></a:ln></c:spPr><c:trendlineType val=\"poly\"/><c:order val=\"6\"/>"
                       "<c:dispRSqr val=\"0\"/>"));
  EXPECT_FALSE(has(two, "<c:style"));
  EXPECT_FALSE(has(two, "<c:legend>"));
  EXPECT_FALSE(has(two, "pivotSource"));
  // The line break in the title splits it into two paragraphs, each with its own properties and
  // run.
  EXPECT_TRUE(has(two, "<a:t>A</a:t></a:r></a:p><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t>B</a:t>"));
  // On a bar chart the categories run along the left side, so the category axis has position "l"
  // and not "b".
  EXPECT_TRUE(has(two, "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete "
                       "val=\"0\"/><c:axPos val=\"l\"/>"));
  // Literal arrays come back as the same literal points.
  const ImportedWorkbook back = reread(wb);
  const model::Chart& read = back.workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(read.series.at(0).values, "{1,3}");
  EXPECT_EQ(read.series.at(0).categories, "{\"a \"\"b\"\"\",\"c\"}");
  ASSERT_EQ(read.series.at(0).trendlines.size(), 1u);
  EXPECT_EQ(read.series[0].trendlines[0].width, 2.25f);
  EXPECT_EQ(read.series[0].trendlines[0].kind, (model::TrendlineKind{model::TrendlineKind::Polynomial{6}}));
}

// Frames that show the same chart share one part (one relationship), however many there are;
// each frame comes back at its own place, and a chart that differs gets a part of its own.
TEST(ChartParts, FramesOfOneChartShareItsPart) {
  model::Workbook wb = data_book();
  model::Sheet& sheet = *wb.sheet_mut(0);
  // Large enough that a part or relationship written per frame would show up at once in the lists
  // and counts below.
  constexpr std::uint32_t kFrames = 2'000;
  for (std::uint32_t i = 0; i < kFrames; ++i) {
    model::Chart chart = chart_of(ChartKind::Line, 2);
    // The frames differ in id, cell and width (100 to 106), which all belong to the frame and not
    // to the chart, so they must not keep the charts from sharing a part.
    chart.id = i + 1;
    chart.anchor.cell = {i, 6};
    chart.anchor.width = 100.0f + static_cast<float>(i % 7);
    sheet.charts.push_back(std::move(chart));
  }
  // One series in place of two makes this a different chart, which gets the second part.
  sheet.charts.push_back(chart_of(ChartKind::Line, 1));
  for (std::uint32_t i = 0; i < 3; ++i) {
    model::Chart fall = chart_of(ChartKind::Waterfall, 1);
    fall.id = kFrames + 10 + i;
    fall.anchor.cell = {i, 12};
    sheet.charts.push_back(std::move(fall));
  }
  const auto saved = save(wb);
  std::vector<std::string> chart_parts;
  for (const std::string& name : saved.order)
    if (name.starts_with("xl/charts/")) chart_parts.push_back(name);
  // Sorted so that the check doesn't depend on the order in which the package lists its parts.
  // "_rels" sorts ahead of "chart", and digits ahead of the "E" of chartEx.
  std::sort(chart_parts.begin(), chart_parts.end());
  // Classic and extended charts draw their numbers from one counter, so after chart1 and chart2
  // the shared waterfall part is chartEx3; its style, colours and relationships take the same
  // number.
  ASSERT_EQ(chart_parts, (std::vector<std::string>{"xl/charts/_rels/chartEx3.xml.rels", "xl/charts/chart1.xml",
                                                   "xl/charts/chart2.xml", "xl/charts/chartEx3.xml",
                                                   "xl/charts/colors3.xml", "xl/charts/style3.xml"}))
      << chart_parts.size() << " chart parts";
  // The blank after the element name keeps the enclosing Relationships element out of the count.
  // Three parts give three relationships.
  EXPECT_EQ(count(saved.part("xl/drawings/_rels/drawing1.xml.rels"), "<Relationship "), 3u);
  // 2,000 shared line frames, the one that differs and three waterfall frames: 2,004 frames in one
  // drawing.
  EXPECT_EQ(count(saved.part("xl/drawings/drawing1.xml"), "<xdr:graphicFrame "), kFrames + 4);
  // One extended chart's series name, categories and values.
  EXPECT_EQ(count(saved.part("xl/workbook.xml"), "<definedName name=\"_xlchart."), 3u);

  const ImportedWorkbook back = reread(wb);
  const std::vector<model::Chart>& read = back.workbook.sheet(0)->charts;
  ASSERT_EQ(read.size(), kFrames + 4);
  for (std::uint32_t i = 0; i < kFrames + 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].kind, sheet.charts[i].kind);
    EXPECT_EQ(read[i].anchor.cell, sheet.charts[i].anchor.cell);
    EXPECT_EQ(read[i].anchor.width, sheet.charts[i].anchor.width);
    EXPECT_EQ(read[i].series.size(), sheet.charts[i].series.size());
    // Stops at the first bad frame, since one fault in the shared part would otherwise be reported
    // for thousands of frames.
    if (::testing::Test::HasFailure()) break;
  }
}

// Extended charts name their data through hidden workbook names, numbered across sheets,
// and read back through them.
TEST(ChartParts, ExtendedChartsNameTheirDataBothWays) {
  model::Workbook wb = data_book();
  (void)wb.insert_sheet(1, "Two");
  model::Chart fall = chart_of(ChartKind::Waterfall, 1);
  // C2:C5 holds 1, -2, 3, -4. The negative points, indexes 1 and 3, get a colour of their own in
  // the waterfall, and the first point gets none.
  fall.series[0].values = "Data!$C$2:$C$5";
  fall.id = 5;
  model::Chart column = chart_of(ChartKind::ColumnClustered, 1);
  model::Chart tree = chart_of(ChartKind::Treemap, 1);
  tree.series[0].values = "Data!$B$2:$D$2";  // one row: dir="row"
  // The part numbers run on across chart kinds and sheets: the waterfall is chartEx1, the column
  // chart chart2 and the treemap on the second sheet chartEx3. Hence there is no chart1.xml.
  wb.sheet_mut(0)->charts = {fall, column};
  wb.sheet_mut(1)->charts = {tree};
  const auto saved = save(wb);
  const std::string ex = saved.part("xl/charts/chartEx1.xml");
  EXPECT_TRUE(has(ex, "<cx:strDim type=\"cat\"><cx:f>_xlchart.v1.0</cx:f></cx:strDim><cx:numDim type=\"val\"><cx:f>"
                      "_xlchart.v1.1</cx:f></cx:numDim>"));
  // The series name is a reference too, registered after the values.
  EXPECT_TRUE(has(ex, "<cx:tx><cx:txData><cx:f>_xlchart.v1.2</cx:f><cx:v>Sales</cx:v></cx:txData></cx:tx>"));
  // The chart id 5 goes into the last group of the identifier, followed by four more digits.
  EXPECT_TRUE(has(ex, "uniqueId=\"{00000000-0000-0000-0000-000000050000}\""));
  EXPECT_TRUE(has(ex, "<cx:dataPt idx=\"1\"><cx:spPr><a:solidFill><a:schemeClr val=\"accent2\"/>"));
  EXPECT_TRUE(has(ex, "<cx:dataPt idx=\"3\">"));
  EXPECT_FALSE(has(ex, "<cx:dataPt idx=\"0\">"));
  EXPECT_TRUE(has(saved.part("xl/charts/chart2.xml"), "<c:chartSpace"));
  EXPECT_EQ(saved.parts.count("xl/charts/chart1.xml"), 0u);
  // The numbering of the names goes on from the first sheet: the waterfall took 0 to 2 for
  // categories, values and series name, so the treemap has 3 for its categories and 4 for its
  // values. A treemap's numbers form a "size" dimension where the waterfall has "val".
  EXPECT_TRUE(has(saved.part("xl/charts/chartEx3.xml"), "<cx:numDim type=\"size\"><cx:f dir=\"row\">_xlchart.v1.4</cx:f>"));
  // One data point for each of the three cells in B2:D2.
  EXPECT_EQ(count(saved.part("xl/charts/chartEx3.xml"), "<cx:dataPt "), 3u);
  EXPECT_EQ(count(saved.part("xl/charts/style1.xml"), "<cs:fontRef"), 30u);
  // The colours part doesn't depend on the chart; the waterfall and the treemap get identical
  // ones.
  EXPECT_EQ(saved.part("xl/charts/colors1.xml"), saved.part("xl/charts/colors3.xml"));
  EXPECT_TRUE(has(saved.part("xl/charts/_rels/chartEx1.xml.rels"), "Target=\"style1.xml\""));
  EXPECT_TRUE(has(saved.part("xl/drawings/_rels/drawing1.xml.rels"),
                  "Type=\"http://schemas.microsoft.com/office/2014/relationships/chartEx\" Target=\"../charts/chartEx1.xml\""));
  const std::string book = saved.part("xl/workbook.xml");
  EXPECT_TRUE(has(book, "<definedName name=\"_xlchart.v1.0\" hidden=\"1\">Data!$A$2:$A$5</definedName>"));
  EXPECT_TRUE(has(book, "<definedName name=\"_xlchart.v1.4\" hidden=\"1\">Data!$B$2:$D$2</definedName>"));

  // The parts hold just the names, so the references below can come back right only if the reader
  // looks them up in the workbook, on the second sheet as well, and then drops them from the names
  // it returns.
  const ImportedWorkbook back = reread(wb);
  EXPECT_TRUE(back.workbook.names.empty());
  const model::Chart& read = back.workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(read.kind, ChartKind::Waterfall);
  EXPECT_EQ(read.series.at(0).values, "Data!$C$2:$C$5");
  EXPECT_EQ(read.series.at(0).categories, "Data!$A$2:$A$5");
  EXPECT_EQ(back.workbook.sheet(1)->charts.at(0).series.at(0).values, "Data!$B$2:$D$2");
}

// A drawing with one extended chart, as another program writes it.
std::string chartex_book(std::string_view series) {
  // The chart frame sits in the Choice branch of an AlternateContent element, with a plain shape
  // as the Fallback for programs that can't show it. The reader has to take the first and must not
  // count the second as another object.
  const std::string frame =
      R"(<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:row>1</xdr:row></xdr:from><xdr:to><xdr:col>5</xdr:col><xdr:row>9</xdr:row></xdr:to><mc:AlternateContent><mc:Choice Requires="cx1"><xdr:graphicFrame><a:graphic><a:graphicData><cx:chart r:id="rId1"/></a:graphicData></a:graphic></xdr:graphicFrame></mc:Choice><mc:Fallback><xdr:sp><xdr:spPr/></xdr:sp></mc:Fallback></mc:AlternateContent><xdr:clientData/></xdr:twoCellAnchor>)";
  // The smallest set of parts that leads from the workbook through sheet and drawing to the chart.
  // Most relationship types are shortened to forms such as x/worksheet, so the reader must accept
  // them by their last segment. The legend position "x" is no valid one, and the given series go
  // into the plot area unchanged.
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets><definedNames><definedName name="_xlchart.v1.0" hidden="1">S!$A$1:$A$4</definedName><definedName name="_xlchart.v1.1" hidden="1">S!$B$1:$B$4</definedName></definedNames></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData/><drawing r:id="rId1"/></worksheet>)"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/drawing" Target="../drawings/drawing1.xml"/></Relationships>)"},
      {"xl/drawings/drawing1.xml", "<xdr:wsDr>" + frame + "</xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="http://schemas.microsoft.com/office/2014/relationships/chartEx" Target="../charts/chartEx1.xml"/></Relationships>)"},
      {"xl/charts/chartEx1.xml",
       R"(<cx:chartSpace><cx:chartData><cx:data id="0"><cx:strDim type="cat"><cx:f>_xlchart.v1.0</cx:f></cx:strDim><cx:numDim type="val"><cx:f>_xlchart.v1.1</cx:f></cx:numDim></cx:data></cx:chartData><cx:chart><cx:plotArea><cx:plotAreaRegion>)" +
           std::string(series) +
           R"(</cx:plotAreaRegion><cx:axis id="0"><cx:title><cx:tx><cx:txData><cx:v>Bins</cx:v></cx:txData></cx:tx></cx:title></cx:axis></cx:plotArea><cx:legend pos="x"/></cx:chart></cx:chartSpace>)"}};
  return testing::make_zip(entries);
}

// The first block reads a histogram with a pareto line as one chart. The loop after it feeds in
// series that can't be read and expects the workbook to open all the same, without the chart and
// with a warning.
TEST(ChartParts, ExtendedChartsOfOtherProgramsAndTheirDamage) {
  const std::string pareto = R"(<cx:series layoutId="paretoLine"><cx:dataId val="0"/></cx:series>)";
  const std::string column =
      R"(<cx:series layoutId="clusteredColumn"><cx:tx><cx:txData><cx:v>Counts</cx:v></cx:txData></cx:tx><cx:spPr><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></cx:spPr><cx:dataId val="0"/></cx:series>)";
  {
    auto book = read_xlsx(chartex_book(column + pareto));
    ASSERT_TRUE(book);
    const model::Chart& chart = book->workbook.sheet(0)->charts.at(0);
    EXPECT_EQ(chart.kind, ChartKind::Histogram);
    ASSERT_EQ(chart.series.size(), 1u);  // the pareto line is not a series of its own
    EXPECT_EQ(chart.series[0].values, "S!$B$1:$B$4");
    EXPECT_EQ(chart.series[0].categories, "S!$A$1:$A$4");
    EXPECT_EQ(chart.series[0].name, "Counts");
    // The file states accent1, which the first series would get anyway, so the reader leaves the
    // colour unset and doesn't treat it as a choice of the user.
    EXPECT_FALSE(chart.series[0].color);  // the default colour of the first series
    EXPECT_EQ(chart.x_title, "Bins");
    // The unknown position "x" falls back to the right side; the legend isn't lost.
    EXPECT_EQ(chart.legend, model::LegendPos::Right);
    EXPECT_EQ(chart.anchor.cell, (core::CellRef{1, 1}));
    EXPECT_TRUE(book->workbook.names.empty());
  }
  // A pareto line with no columns to belong to, a layout that isn't supported, and a good series
  // followed by one without a layout. The last case shows that one unreadable series is enough to
  // drop the whole chart.
  for (const std::string& series : {pareto, std::string(R"(<cx:series layoutId="regionMap"><cx:dataId val="0"/></cx:series>)"),
                                     column + R"(<cx:series><cx:dataId val="0"/></cx:series>)"}) {
    SCOPED_TRACE(series);
    auto book = read_xlsx(chartex_book(series));
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->workbook.sheet(0)->charts.empty());
    // The warning names the part and is the sole sign to the user that something was left out, so
    // its exact text is checked.
    EXPECT_NE(std::find(book->warnings.begin(), book->warnings.end(),
                        "chart xl/charts/chartEx1.xml holds no chart this program reads; skipped"),
              book->warnings.end());
  }
}

// Declared ahead because long_series_book calls it and stands before its definition.
std::string classic_chart_book(const std::string& chart);

// A classic chart as another program writes it: a referenced series with its cache and a
// literal one, each far longer than a chart keeps.
std::string long_series_book(std::size_t cached, std::size_t literal) {
  // The cached points hold their own index; the literal ones hold the last digit of theirs, so ten
  // points give the digits 0 to 9 that the short case expects.
  std::string cache, points;
  for (std::size_t i = 0; i < cached; ++i) cache += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(i) + "</c:v></c:pt>";
  for (std::size_t i = 0; i < literal; ++i) points += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(i % 10) + "</c:v></c:pt>";
  // The title is a reference to S!$A$1, a cell that stays empty in this workbook, so its text can
  // come just from the cache. Neither series states a point count, which leaves the reader to
  // count the points it meets.
  const std::string chart =
      R"(<c:chartSpace><c:chart><c:title><c:tx><c:strRef><c:f>S!$A$1</c:f><c:strCache><c:pt idx="0"><c:v>Sales</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title><c:plotArea><c:lineChart><c:ser><c:val><c:numRef><c:f>S!$B$1:$B$)" +
      std::to_string(cached) + "</c:f><c:numCache>" + cache +
      R"(</c:numCache></c:numRef></c:val></c:ser><c:ser><c:val><c:numLit>)" + points +
      R"(</c:numLit></c:val></c:ser></c:lineChart></c:plotArea></c:chart></c:chartSpace>)";
  return classic_chart_book(chart);
}

// A workbook of one sheet "S" showing the given classic chart part.
std::string classic_chart_book(const std::string& chart) {
  // Unlike the extended chart, a classic one stands in its frame directly, with no alternative
  // content around it.
  const std::string frame =
      R"(<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:row>1</xdr:row></xdr:from><xdr:to><xdr:col>5</xdr:col><xdr:row>9</xdr:row></xdr:to><xdr:graphicFrame><a:graphic><a:graphicData><c:chart r:id="rId1"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>)";
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData/><drawing r:id="rId1"/></worksheet>)"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/drawing" Target="../drawings/drawing1.xml"/></Relationships>)"},
      {"xl/drawings/drawing1.xml", "<xdr:wsDr>" + frame + "</xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/chart" Target="../charts/chart1.xml"/></Relationships>)"},
      {"xl/charts/chart1.xml", chart}};
  return testing::make_zip(entries);
}

// A chart keeps at most the points a saved series caches; a reference's cached points are
// never held (the values are the cells'), and literal points past the bound are dropped
// with a warning.
TEST(ChartParts, LongSeriesKeepAtMostTheBoundAndSaySo) {
  // Both series are longer than the limit of 100,000, by 50,000 and 20,000 points, but the limit
  // must act on the literal one alone.
  auto book = read_xlsx(long_series_book(150'000, 120'000));
  ASSERT_TRUE(book);
  const model::Chart& chart = book->workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(chart.title, "Sales");
  ASSERT_EQ(chart.series.size(), 2u);
  EXPECT_EQ(chart.series[0].values, "S!$B$1:$B$150000");
  // Values are separated by commas, so their number is the commas plus one: 99,999 commas for
  // 100,000 values.
  EXPECT_EQ(count(chart.series[1].values, ",") + 1, 100'000u);
  const std::string dropped = "chart xl/charts/chart1.xml: data points past the first 100000 were dropped";
  EXPECT_NE(std::find(book->warnings.begin(), book->warnings.end(), dropped), book->warnings.end());

  // The same book with ten points a series is kept whole and must not raise the warning.
  auto short_book = read_xlsx(long_series_book(10, 10));
  ASSERT_TRUE(short_book);
  EXPECT_EQ(short_book->workbook.sheet(0)->charts.at(0).series[1].values, "{0,1,2,3,4,5,6,7,8,9}");
  EXPECT_EQ(std::find(short_book->warnings.begin(), short_book->warnings.end(), dropped), short_book->warnings.end());
}

// A pie as another program writes it: the chart's text size, the title's on its run, the
// legend's own, every slice pulled out 25 % and the second 40 %; all of it survives a save.
TEST(ChartParts, PulledOutSlicesAndTextSizesReadAndWriteBack) {
  // Sizes are in hundredths of a point, so 1800, 900 and 1050 read as 18, 9 and 10.5. The title's
  // size stands on its run, those of the legend and the chart on paragraph defaults, and the
  // reader has to look in both places. The third slice has a dPt element with no explosion in it.
  const std::string chart =
      R"(<c:chartSpace><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:rPr lang="en-US" sz="1800" b="1"/><a:t>Share</a:t></a:r></a:p></c:rich></c:tx></c:title>)"
      R"(<c:plotArea><c:pieChart><c:varyColors val="1"/><c:ser><c:idx val="0"/><c:order val="0"/><c:explosion val="25"/>)"
      R"(<c:dPt><c:idx val="1"/><c:bubble3D val="0"/><c:explosion val="40"/></c:dPt><c:dPt><c:idx val="2"/></c:dPt>)"
      R"(<c:val><c:numRef><c:f>S!$B$1:$B$3</c:f></c:numRef></c:val></c:ser></c:pieChart></c:plotArea>)"
      R"(<c:legend><c:legendPos val="r"/><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz="900"/></a:pPr></a:p></c:txPr></c:legend></c:chart>)"
      R"(<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz="1050"/></a:pPr></a:p></c:txPr></c:chartSpace>)";
  auto book = read_xlsx(classic_chart_book(chart));
  ASSERT_TRUE(book);
  const model::Chart& read = book->workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(read.kind, ChartKind::Pie);
  EXPECT_EQ(read.text_sizes.base, 10.5f);
  EXPECT_EQ(read.text_sizes.title, 18.0f);
  EXPECT_EQ(read.text_sizes.legend, 9.0f);
  // A pie has no axes, and the chart's base size isn't copied into the axis size; it stays unset.
  EXPECT_FALSE(read.text_sizes.axis);
  ASSERT_EQ(read.series.size(), 1u);
  EXPECT_EQ(read.series[0].explosion, 25u);
  // Just the second slice is listed. The entry for index 2 gives no explosion of its own, so that
  // slice follows the 25 of the series.
  EXPECT_EQ(read.series[0].point_explosions, (std::vector<model::PointExplosion>{{1, 40}}));

  // Saves the model that was just read, not one built by the test, so anything the reader lost or
  // altered can't be hidden by the writer.
  const ImportedWorkbook back = reread(book->workbook);
  ASSERT_EQ(back.workbook.sheet(0)->charts.size(), 1u);
  const model::Chart& again = back.workbook.sheet(0)->charts[0];
  EXPECT_EQ(again.text_sizes, read.text_sizes);
  EXPECT_EQ(again.series.at(0).explosion, 25u);
  EXPECT_EQ(again.series[0].point_explosions, read.series[0].point_explosions);

  // Each axis's labels keep theirs on a column chart; a chart that stores no size writes none.
  model::Workbook wb = data_book();
  model::Chart columns = chart_of(ChartKind::ColumnClustered, 1);
  // The two axes get different sizes so that a mix-up shows: 8 points are written as 800 on the
  // category axis and 7 points as 700 on the value axis, once each.
  columns.text_sizes.axis = 8.0f;
  columns.text_sizes.value_axis = 7.0f;
  wb.sheet_mut(0)->charts = {columns, chart_of(ChartKind::Line, 1)};
  const auto saved = save(wb);
  EXPECT_EQ(count(saved.part("xl/charts/chart1.xml"), "<a:defRPr sz=\"800\"/>"), 1u);
  EXPECT_EQ(count(saved.part("xl/charts/chart1.xml"), "<a:defRPr sz=\"700\"/>"), 1u);
  // No text properties at all may appear for a chart without sizes, or a save would pin sizes that
  // were left to the program showing it.
  EXPECT_FALSE(has(saved.part("xl/charts/chart2.xml"), "txPr"));
  const model::Chart again_columns = reread(wb).workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(again_columns.text_sizes.axis, 8.0f);
  EXPECT_EQ(again_columns.text_sizes.value_axis, 7.0f);
}

// A column chart as another program writes it: the title bold, red and in Georgia on its run,
// the value axis's title bold in a theme colour on its paragraph, each axis's labels at their own
// size and the data labels at theirs; all of it comes back after a save.
TEST(ChartParts, TitleLooksAndEachTextSizeReadAndWriteBack) {
  // The main title has its look on the run, the value axis title on the paragraph's default
  // properties, and the category axis title has none. The three together cover both places a look
  // can be read from, and its absence.
  const std::string chart =
      R"(<c:chartSpace><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:rPr lang="en-US" b="1"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill><a:latin typeface="Georgia"/></a:rPr><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>)"
      R"(<c:plotArea><c:barChart><c:barDir val="col"/><c:ser><c:idx val="0"/><c:order val="0"/>)"
      R"(<c:val><c:numRef><c:f>S!$B$1:$B$3</c:f></c:numRef></c:val></c:ser>)"
      R"(<c:dLbls><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz="1100"/></a:pPr></a:p></c:txPr><c:showVal val="1"/></c:dLbls>)"
      R"(<c:axId val="1"/><c:axId val="2"/></c:barChart>)"
      R"(<c:catAx><c:axId val="1"/><c:axPos val="b"/><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Quarter</a:t></a:r></a:p></c:rich></c:tx></c:title>)"
      R"(<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz="800"/></a:pPr></a:p></c:txPr><c:crossAx val="2"/></c:catAx>)"
      R"(<c:valAx><c:axId val="2"/><c:axPos val="l"/><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:pPr><a:defRPr b="1"><a:solidFill><a:schemeClr val="accent2"/></a:solidFill></a:defRPr></a:pPr><a:r><a:t>Units</a:t></a:r></a:p></c:rich></c:tx></c:title>)"
      R"(<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz="1200"/></a:pPr></a:p></c:txPr><c:crossAx val="1"/></c:valAx>)"
      R"(</c:plotArea></c:chart></c:chartSpace>)";
  auto book = read_xlsx(classic_chart_book(chart));
  ASSERT_TRUE(book);
  const model::Chart& read = book->workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(read.title_look, (model::ChartTextLook{.bold = true, .color = model::Color::rgb(0xC00000), .font = "Georgia"}));
  // A title without text properties gives an empty look, with bold unset and not false.
  EXPECT_EQ(read.x_title_look, model::ChartTextLook{});
  EXPECT_EQ(read.y_title_look.bold, true);
  // Asserted because the colour is dereferenced in the next check and again further down.
  ASSERT_TRUE(read.y_title_look.color);
  EXPECT_EQ(read.y_title_look.color->kind(), model::Color::Kind::Theme);
  EXPECT_FALSE(read.y_title_look.font);
  EXPECT_EQ(read.text_sizes.axis, 8.0f);
  EXPECT_EQ(read.text_sizes.value_axis, 12.0f);
  EXPECT_EQ(read.text_sizes.data_labels, 11.0f);
  EXPECT_TRUE(read.data_labels);

  const ImportedWorkbook back = reread(book->workbook);
  const model::Chart& again = back.workbook.sheet(0)->charts.at(0);
  EXPECT_EQ(again.text_sizes, read.text_sizes);
  EXPECT_EQ(again.title_look, read.title_look);
  EXPECT_EQ(again.x_title_look, read.x_title_look);
  // A theme colour is written as the colour it shows.
  const model::Rgb8 shown = *read.y_title_look.color->resolve_rgb(book->workbook.theme);
  // Packs the three channels into one number, red in the top byte: 0xC0, 0, 0 becomes 0xC00000.
  // The value is compared with the theme colour as resolved in the workbook first read, since the
  // second one holds a plain RGB colour.
  EXPECT_EQ(again.y_title_look.color,
            model::Color::rgb((std::uint32_t{shown.r} << 16) | (std::uint32_t{shown.g} << 8) | shown.b));
  EXPECT_EQ(again.y_title_look.bold, true);

  // A typeface with markup in its name is written escaped; a chart with no look writes none.
  model::Workbook wb = data_book();
  model::Chart odd = chart_of(ChartKind::ColumnClustered, 1);
  odd.title = "T";
  odd.title_look.font = "A&B \"C\"";
  // False is a setting of its own and not the same as unset: it is written as b="0" and has to
  // come back as false.
  odd.title_look.bold = false;
  model::Chart plain = chart_of(ChartKind::Line, 1);
  plain.title = "P";
  wb.sheet_mut(0)->charts = {odd, plain};
  const auto saved = save(wb);
  // As an attribute value the name needs its ampersand and its quotes escaped; a raw quote would
  // end the attribute early.
  EXPECT_TRUE(has(saved.part("xl/charts/chart1.xml"), "<a:defRPr b=\"0\"><a:latin typeface=\"A&amp;B &quot;C&quot;\"/></a:defRPr>"));
  EXPECT_FALSE(has(saved.part("xl/charts/chart2.xml"), "latin"));
  // The leading blank ties the search to an attribute named b, so that names merely ending in b
  // don't match.
  EXPECT_FALSE(has(saved.part("xl/charts/chart2.xml"), " b="));
  EXPECT_EQ(reread(wb).workbook.sheet(0)->charts.at(0).title_look, odd.title_look);
}

// The default title as another program stores it: the text colour lightened by lumMod and
// lumOff, which becomes its tint (the grey it shows), and the theme's face by reference, which
// names no face of its own.
TEST(ChartParts, TitleColourKeepsItsLightnessAndThemeFacesNameNone) {
  // Tints are in thousandths. A lumMod of 65 % with a lumOff of 35 % lightens by 35 %, giving 350;
  // a lumMod of 75 % alone darkens by 25 %, giving -250; with neither the tint is 0. The theme
  // indexes expected are 1 for tx1, 4 for accent1 and 5 for accent2.
  struct Case { std::string_view name, fill; model::Color color; };
  const Case cases[] = {
      {"lightened", R"(<a:schemeClr val="tx1"><a:lumMod val="65000"/><a:lumOff val="35000"/></a:schemeClr>)",
       model::Color::theme(1, 350)},
      {"darkened", R"(<a:schemeClr val="accent2"><a:lumMod val="75000"/></a:schemeClr>)", model::Color::theme(5, -250)},
      {"as it is", R"(<a:schemeClr val="accent1"/>)", model::Color::theme(4, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's fill is set into the default properties of the title paragraph, next to b="0" and
    // the face "+mn-lt", which refers to the theme's minor Latin font.
    const std::string chart =
        R"(<c:chartSpace><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:pPr><a:defRPr sz="1400" b="0"><a:solidFill>)" +
        std::string(c.fill) +
        R"(</a:solidFill><a:latin typeface="+mn-lt"/></a:defRPr></a:pPr><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>)"
        R"(<c:plotArea><c:pieChart><c:ser><c:idx val="0"/><c:order val="0"/><c:val><c:numRef><c:f>S!$B$1:$B$3</c:f></c:numRef></c:val></c:ser></c:pieChart></c:plotArea>)"
        R"(</c:chart></c:chartSpace>)";
    auto book = read_xlsx(classic_chart_book(chart));
    ASSERT_TRUE(book);
    // The whole look is compared, so a theme face that was taken for a font name would fail here,
    // as would a b="0" that was read as unset.
    EXPECT_EQ(book->workbook.sheet(0)->charts.at(0).title_look,
              (model::ChartTextLook{.bold = false, .color = c.color, .font = std::nullopt}));
  }
}

}  // namespace
}  // namespace tabulon::xlsx
