/*
 * Checks how a chart is turned into a scene of drawing items inside a given box. Small helpers
 * build a chart and its data by hand, and the layout calls then run with text measures whose
 * widths are known, so positions can be worked out on paper. layout_frame and place_legend both
 * append items to a scene and return the rectangle left for the plot, which expect_plot compares.
 * layout_chart covers the whole drawing, and build_chart_data comes before it where cells of a
 * workbook are the source. The last tests cover data limits and legends.
 */
#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "frame.hpp"
#include "legend.hpp"

namespace tabulon::chart::frame_test {
namespace {

using model::ChartKind;
using model::LegendPos;
using testing::FixedMeasure;
using testing::items_of;

// Used as a box width. NaN fails every ordered comparison, so a check that only asks whether a
// size is too small or too large would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each point is 1.0, and tests below depend on it: a pie of one such series has three equal
// slices, each labelled "1".
SeriesData series_named(std::string name, std::size_t points = 3) {
  SeriesData s;
  s.name = std::move(name);
  s.values.assign(points, 1.0);
  s.color = rgb(0x156082);
  return s;
}

// Gives no categories, so labels and legend entries that need them fall back to numbers. The
// number of names matters as well: a lone series lends its name to an untitled chart, so tests
// that want no title pass two.
ChartData data_of(std::vector<std::string> names) {
  ChartData data;
  for (auto& name : names) data.series.push_back(series_named(std::move(name)));
  return data;
}

// Leaves chart.series empty, because the layout takes its values from a separate ChartData. Only
// the tests that call build_chart_data add series to the chart itself.
model::Chart chart_of(ChartKind kind, LegendPos legend, std::optional<std::string> title = std::nullopt) {
  model::Chart chart;
  chart.kind = kind;
  chart.legend = legend;
  chart.title = std::move(title);
  return chart;
}

// With no plot the ASSERT ends this helper before the pointer is read, but the calling test goes
// on. The tolerance covers expected values rounded to four decimals, such as 38.2667.
void expect_plot(const std::optional<PlotRect>& plot, PlotRect expected) {
  ASSERT_TRUE(plot);
  EXPECT_NEAR(plot->left, expected.left, 0.01);
  EXPECT_NEAR(plot->top, expected.top, 0.01);
  EXPECT_NEAR(plot->width, expected.width, 0.01);
  EXPECT_NEAR(plot->height, expected.height, 0.01);
}

// Too small, too large, not a number and negative must each give an empty scene, whichever side is
// at fault.
TEST(LayoutChart, UnusableBoxesDrawNothing) {
  const FixedMeasure measure;
  const model::Chart chart = chart_of(ChartKind::Line, LegendPos::Right, "Title");
  const ChartData data = data_of({"a"});
  struct Case { float width, height; };
  const Case cases[] = {{0.5F, 100}, {100, 1e8F}, {kNaN, 100}, {100, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    EXPECT_TRUE(layout_chart(chart, data, c.width, c.height, measure).empty());
  }
  // The same chart and data do draw in a 1 by 1 box, so the empty scenes above come from the sizes
  // alone. The lower limit thus lies above 0.5 and is at most 1.
  EXPECT_FALSE(layout_chart(chart, data, 1, 1, measure).empty());
}

// Passes two series so that the only title is the stored one, and no legend so that only the
// margin and the title band shrink the plot.
TEST(LayoutChart, MarginAndTitleBand) {
  const FixedMeasure measure;
  const ChartData two = data_of({"a", "b"});
  Scene scene;
  // The stored title has spaces around it and is drawn without them. The plot top is 10 + 1.3 x
  // 18.67 + 4 = 38.27, and the height is what remains above the lower margin: 300 - 10 - 38.27 =
  // 251.73.
  const auto plot = layout_frame(scene, chart_of(ChartKind::Line, LegendPos::None, " Sales "), two, 400, 300, measure);
  // The title at 14 points, 18.67 units, takes 1.3 of that and 4 more.
  expect_plot(plot, {10, 38.2667F, 380, 251.7333F});
  EXPECT_EQ(scene_text(scene),
            "Rect 0,0 400x300 fill FFFFFF stroke D9D9D9/1\n"
            "Text \"Sales\" 200,10 size 18.67 595959 align ct\n");

  struct Case { std::string_view name; float width, height; std::optional<std::string> title; ChartData data; PlotRect plot;
                std::optional<float> points = std::nullopt; };
  // The margins expected here fit 4 percent of the shorter side, held between 2 and 10: a side of
  // 30 gives 2, 100 gives 4 and 300 gives 10. The title is held to a quarter of the height, so a
  // box 40 high has it at 10 units and the plot top at 2 + 13 + 4 = 19. Nine points are 12 units:
  // 10 + 15.6 + 4 = 29.6.
  const Case cases[] = {
      {"small box", 40, 30, std::nullopt, two, {2, 2, 36, 26}},
      {"low box", 400, 100, "T", two, {4, 32.2667F, 392, 63.7333F}},
      {"a quarter of a very low box", 400, 40, "T", two, {2, 19, 396, 19}},
      {"stored 9 points", 400, 300, "T", two, {10, 29.6F, 380, 260.4F}, 9.0F},
      {"blank title", 400, 300, "  ", two, {10, 10, 380, 280}},
      {"lone series names the chart", 400, 300, std::nullopt, data_of({"Revenue"}), {10, 38.2667F, 380, 251.7333F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    model::Chart chart = chart_of(ChartKind::Line, LegendPos::None, c.title);
    chart.text_sizes.title = c.points;
    expect_plot(layout_frame(s, chart, c.data, c.width, c.height, measure), c.plot);
  }
  // The last case above shows only that the band is taken. This checks that the text in it is the
  // name of the series.
  Scene lone;
  (void)layout_frame(lone, chart_of(ChartKind::Line, LegendPos::None), data_of({"Revenue"}), 400, 300, measure);
  EXPECT_EQ(items_of<Text>(lone).at(0).text, "Revenue");
}

// Elision shortens the text but never the band, so the plot does not move with the length of the
// title.
TEST(LayoutChart, LongTitlesAreElidedButKeepTheirBand) {
  const FixedMeasure measure;  // half the size a character: 9.33 units at 14 points
  Scene scene;
  const ChartData two = data_of({"a", "b"});
  (void)layout_frame(scene, chart_of(ChartKind::Line, LegendPos::None, std::string(80, 'x')), two, 400, 300, measure);
  EXPECT_EQ(items_of<Text>(scene).at(0).text, std::string(39, 'x') + "\u2026");  // 40 x 9.33 = 373.3 <= 380

  // A margin of 2 on both sides of a box 12 wide leaves 8 units, less than the 9.33 of one
  // character, so not even the ellipsis fits and no text is drawn.
  Scene tiny;
  const auto plot = layout_frame(tiny, chart_of(ChartKind::Line, LegendPos::None, "Wide"), two, 12, 100, measure);
  EXPECT_TRUE(items_of<Text>(tiny).empty());
  expect_plot(plot, {2, 30.2667F, 8, 67.7333F});  // the band is still taken
}

TEST(LayoutChart, AxisTitles) {
  const FixedMeasure measure;
  model::Chart chart = chart_of(ChartKind::ColumnClustered, LegendPos::None);
  chart.x_title = "Quarter";
  chart.y_title = " Units ";
  const ChartData two = data_of({"a", "b"});
  Scene scene;
  // At 10 points, 13.33 units, each title takes a band 1.6 of that.
  expect_plot(layout_frame(scene, chart, two, 400, 300, measure), {31.3333F, 10, 358.6667F, 258.6667F});
  EXPECT_EQ(scene_text(scene),
            "Rect 0,0 400x300 fill FFFFFF stroke D9D9D9/1\n"
            "Text \"Quarter\" 200,290 size 13.33 595959 align cb\n"
            "Text \"Units\" 10,139.33 size 13.33 595959 angle -1.57 align ct\n");

  chart.kind = ChartKind::Pie;  // no axes, no axis titles
  Scene pie;
  // The titles are still stored in the chart, so the full plot and the single item, the chart
  // area, show that the kind alone turns them off.
  expect_plot(layout_frame(pie, chart, two, 400, 300, measure), {10, 10, 380, 280});
  EXPECT_EQ(pie.size(), 1U);
}

// Each text takes its stored point size in chart units (96/72 of a point): the legend, each
// axis's labels and the data labels their own, else the chart's; without any, 10 points.
TEST(LayoutChart, TextsTakeTheirStoredSizes) {
  struct Case { std::string_view name; model::ChartTextSizes stored; float legend, category, value, label; };
  // Wanted sizes are points times 4/3: 6 gives 8, 7.5 gives 10 and 15 gives 20. Fields not named
  // in an initialiser keep their defaults, which is how the fallback to the base size is reached.
  const Case cases[] = {
      {"defaults", {}, 13.3333F, 13.3333F, 13.3333F, 13.3333F},
      {"the chart's own", {.base = 12}, 16, 16, 16, 16},
      {"each its own", {.base = 12, .legend = 9, .axis = 6, .value_axis = 7.5F, .data_labels = 15}, 12, 8, 10, 20},
      {"one axis its own", {.base = 12, .value_axis = 6}, 16, 16, 8, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Chart chart = chart_of(ChartKind::ColumnClustered, LegendPos::Right);
    chart.text_sizes = c.stored;
    chart.data_labels = true;
    const Scene scene = layout_chart(chart, data_of({"North", "South"}), 400, 300, FixedMeasure{});
    std::map<std::string, std::size_t> seen;
    for (const Text& t : items_of<Text>(scene)) {
      // Tick labels stand right-aligned left of the plot, category labels below it, data labels
      // on their columns.
      const bool is_legend = t.text == "North" || t.text == "South";
      // Legend texts must be picked out by name first: they are neither right-aligned nor
      // top-aligned, so by alignment alone they would count as data labels.
      const std::string role = is_legend                          ? "legend"
                               : t.halign == HAlign::Right        ? "value"
                               : t.valign == VAlign::Top          ? "category"
                                                                  : "label";
      const float want = role == "legend" ? c.legend : role == "value" ? c.value : role == "category" ? c.category : c.label;
      EXPECT_NEAR(t.size, want, 1e-3) << role << " " << t.text;
      ++seen[role];
    }
    // The loop above checks only texts that were drawn, so a role missing from the scene would
    // pass unnoticed. Looking up such a role here gives 0 and fails.
    EXPECT_EQ(seen["legend"], 2U);
    EXPECT_EQ(seen["label"], 6U);  // two series of three points
    EXPECT_GT(seen["category"], 0U);
    EXPECT_GT(seen["value"], 1U);
  }
}

// A pie's slice labels take the data labels' size, else the chart's.
TEST(LayoutChart, SliceLabelsTakeTheDataLabelsSize) {
  struct Case { std::string_view name; model::ChartTextSizes stored; float label; };
  const Case cases[] = {{"default", {}, 13.3333F}, {"the chart's", {.base = 9}, 12}, {"their own", {.base = 9, .data_labels = 12}, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Chart chart = chart_of(ChartKind::Pie, LegendPos::None);
    chart.text_sizes = c.stored;
    chart.data_labels = true;
    const Scene scene = layout_chart(chart, data_of({"Share"}), 400, 300, FixedMeasure{});
    const std::vector<Text> texts = items_of<Text>(scene);
    std::size_t labels = 0;
    for (const Text& t : texts) {
      // The points are all 1.0, so this text finds the slice labels and skips the title "Share",
      // which comes from the lone series and has its own size.
      if (t.text == "1") {
        EXPECT_NEAR(t.size, c.label, 1e-3);
        ++labels;
      }
    }
    EXPECT_EQ(labels, 3U) << scene_text(scene);
  }
}

// Titles keep their stored look: bold, colour and typeface; without one, plain grey in the
// painter's own face.
TEST(LayoutChart, TitlesKeepTheirStoredLook) {
  model::Chart chart = chart_of(ChartKind::ColumnClustered, LegendPos::None, "Sales");
  chart.x_title = "Quarter";
  chart.y_title = "Units";
  chart.title_look = {.bold = true, .color = model::Color::rgb(0xC00000), .font = "Georgia"};
  // Only bold is set for this title and nothing for the x axis title, so each fallback is tested
  // on its own.
  chart.y_title_look = {.bold = true};
  ChartData data = data_of({"North"});
  // Data made by hand has not been through build_chart_data, which fills in the resolved colour,
  // so it is set here to match the look stored in the chart.
  data.title_colors.title = rgb(0xC00000);
  const Scene scene = layout_chart(chart, data, 400, 300, FixedMeasure{});
  std::map<std::string, Text> by_text;
  for (const Text& t : items_of<Text>(scene)) by_text.emplace(t.text, t);
  // Has to come before the lookups below, since at() throws for a missing key. The message prints
  // the whole scene.
  ASSERT_TRUE(by_text.contains("Sales") && by_text.contains("Quarter") && by_text.contains("Units")) << scene_text(scene);
  const Text& title = by_text.at("Sales");
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.color, rgb(0xC00000));
  EXPECT_EQ(title.font, "Georgia");
  EXPECT_FALSE(by_text.at("Quarter").bold);
  EXPECT_EQ(by_text.at("Quarter").color, kTextGrey);
  EXPECT_EQ(by_text.at("Quarter").font, "");
  EXPECT_TRUE(by_text.at("Units").bold);

  // A theme colour is resolved under the workbook's theme when the data is built.
  model::Workbook wb;
  testing::put(wb, "A1", 1.0);
  chart.series = {model::Series{.values = "Sheet1!$A$1"}};
  chart.title_look.color = model::Color::theme(5, 400);
  // The expected colour is resolved from the same theme and not written as a number, so the test
  // does not depend on what the theme holds.
  const model::Rgb8 accent = *chart.title_look.color->resolve_rgb(wb.theme);
  const ChartData built = build_chart_data(wb, 0, chart);
  EXPECT_EQ(built.title_colors.title, (Rgba{accent.r, accent.g, accent.b, 255}));
  // No colour is stored for the x axis title, so its entry stays empty, the state in which the
  // first half of this test saw grey text.
  EXPECT_FALSE(built.title_colors.x_title);
}

// When too little room is left for marks, the frame is still drawn but grid, axes and lines are
// left out.
TEST(LayoutChart, TinyChartShowsAreaTitleAndLegendOnly) {
  const FixedMeasure measure;
  const model::Chart chart = chart_of(ChartKind::Line, LegendPos::Bottom, "Sales");
  const Scene scene = layout_chart(chart, data_of({"a", "b"}), 30, 30, measure);
  // Area, title, and the one legend entry that fits the row: the plot left is too low for marks.
  ASSERT_EQ(scene.size(), 4U) << scene_text(scene);
  EXPECT_TRUE(std::holds_alternative<Rect>(scene[0]));
  EXPECT_EQ(std::get<Text>(scene[1]).text, "Sales");
  EXPECT_EQ(std::get<Text>(scene[1]).size, 7.5F);  // a quarter of the height
  EXPECT_TRUE(std::holds_alternative<Polyline>(scene[2]));
  const float legend = 10 * 96.0F / 72;  // 10 points
  // The row is 1.6 text sizes high with the text at its middle: 28 - 21.33 + 10.67 = 17.33.
  EXPECT_NEAR(std::get<Text>(scene[3]).y, 28 - 1.6 * legend + 0.8 * legend, 0.01);  // the legend row ends at the margin
  Scene frame;
  // An empty result is how the frame says that the plot is too small, as opposed to a rectangle
  // with no area.
  EXPECT_FALSE(layout_frame(frame, chart, data_of({"a", "b"}), 30, 30, measure));
}

// Runs the whole path from cells to scene. The values are 20, 30, 40 and 10, 15, 20; the axis puts
// 0 at 157 and 50 at 14.3, so a unit is 2.854 high and 15 lands at 157 - 42.81 = 114.19.
TEST(LayoutChart, FromAWorkbook) {
  model::Workbook wb;
  testing::put(wb, "B1", "North");
  testing::put(wb, "C1", "South");
  for (int row = 2; row <= 4; ++row) {
    testing::put(wb, "A" + std::to_string(row), "Q" + std::to_string(row - 1));
    testing::put(wb, "B" + std::to_string(row), row * 10.0);
    testing::put(wb, "C" + std::to_string(row), row * 5.0);
  }
  model::Chart chart = chart_of(ChartKind::Line, LegendPos::Bottom);
  chart.text_sizes.base = 6.75F;  // its texts 9 units high
  // Builds references such as Sheet1!$B$2:$B$4, with the name in row 1. No colour is stored, so
  // the two line colours in the expected text are the defaults for the first and second series.
  for (const char* col : {"B", "C"}) {
    model::Series series;
    series.name = std::string("Sheet1!$") + col + "$1";
    series.values = std::string("Sheet1!$") + col + "$2:$" + col + "$4";
    series.categories = "Sheet1!$A$2:$A$4";
    chart.series.push_back(series);
  }
  const ChartData data = build_chart_data(wb, 0, chart);
  EXPECT_EQ(data.categories, (std::vector<std::string>{"Q1", "Q2", "Q3"}));
  // Two series: no title; one legend row centred at the bottom; the lines over a 0..50 axis.
  EXPECT_EQ(scene_text(layout_chart(chart, data, 300, 200, FixedMeasure{})),
            "Rect 0,0 300x200 fill FFFFFF stroke D9D9D9/1\n"
            "Polyline 156082 width 2 [2] 103.25,184.8 117.65,184.8\n"
            "Text \"North\" 121.65,184.8 size 9 595959 align lm\n"
            "Polyline E97132 width 2 [2] 155.85,184.8 170.25,184.8\n"
            "Text \"South\" 174.25,184.8 size 9 595959 align lm\n"
            "Polyline D9D9D9 width 0.75 [2] 23,157 288,157\n"
            "Text \"0\" 19,157 size 9 595959 align rm\n"
            "Polyline D9D9D9 width 0.75 [2] 23,128.46 288,128.46\n"
            "Text \"10\" 19,128.46 size 9 595959 align rm\n"
            "Polyline D9D9D9 width 0.75 [2] 23,99.92 288,99.92\n"
            "Text \"20\" 19,99.92 size 9 595959 align rm\n"
            "Polyline D9D9D9 width 0.75 [2] 23,71.38 288,71.38\n"
            "Text \"30\" 19,71.38 size 9 595959 align rm\n"
            "Polyline D9D9D9 width 0.75 [2] 23,42.84 288,42.84\n"
            "Text \"40\" 19,42.84 size 9 595959 align rm\n"
            "Polyline D9D9D9 width 0.75 [2] 23,14.3 288,14.3\n"
            "Text \"50\" 19,14.3 size 9 595959 align rm\n"
            "Polyline BFBFBF width 0.75 [2] 23,157 288,157\n"
            "Text \"Q1\" 67.17,160 size 9 595959 align ct\n"
            "Text \"Q2\" 155.5,160 size 9 595959 align ct\n"
            "Text \"Q3\" 243.83,160 size 9 595959 align ct\n"
            "Polyline 156082 width 2.25 [3] 67.17,99.92 155.5,71.38 243.83,42.84\n"
            "Polyline E97132 width 2.25 [3] 67.17,128.46 155.5,114.19 243.83,99.92\n");
}

// Without series there is neither grid nor legend, though the legend is switched on: just the
// chart area, and the title when there is one.
TEST(LayoutChart, NoSeriesGivesAnEmptyPlot) {
  const FixedMeasure measure;
  const Scene untitled = layout_chart(chart_of(ChartKind::Line, LegendPos::Right), {}, 200, 100, measure);
  EXPECT_EQ(untitled.size(), 1U);
  const Scene titled = layout_chart(chart_of(ChartKind::Line, LegendPos::Right, "T"), {}, 200, 100, measure);
  EXPECT_EQ(titled.size(), 2U);
}

TEST(LayoutChart, BoundedCopy) {
  ChartData data = data_of({"a"});
  // One value for each outcome: an ordinary number stays, an infinite one becomes an empty point,
  // huge ones are cut to 1e300 with their sign kept, and an empty one stays empty. Nothing is
  // removed, so later points keep their index.
  data.series[0].values = {1.0, std::numeric_limits<double>::infinity(), 1e308, -1e308, std::nullopt};
  // Grown before the series is repeated below, so each of the 300 copies carries 20 trend lines.
  data.series[0].trendlines.resize(20);
  data.series.resize(300, data.series[0]);
  const ChartData bounded = bounded_copy(data);
  ASSERT_EQ(bounded.series.size(), 255U);
  const std::vector<std::optional<double>> expected = {1.0, std::nullopt, 1e300, -1e300, std::nullopt};
  EXPECT_EQ(bounded.series[0].values, expected);
  EXPECT_EQ(bounded.series[0].trendlines.size(), 16U);

  // Data within the limits is laid out as it is; one value past them makes a copy.
  std::optional<ChartData> storage;
  const ChartData within = data_of({"a", "b"});
  // Comparing addresses proves that no copy was made. The result refers either to the argument or
  // to storage, so both must outlive its use.
  EXPECT_EQ(&bounded_data(within, storage), &within);
  EXPECT_FALSE(storage);
  ChartData past = within;
  // The bad value sits in the second series and among the x values, so a check of the first series
  // or of the plain values alone would miss it.
  past.series[1].x_values = std::vector<std::optional<double>>{std::numeric_limits<double>::quiet_NaN()};
  const ChartData& copied = bounded_data(past, storage);
  EXPECT_EQ(&copied, &*storage);
  EXPECT_EQ(copied.series[1].x_values, (std::vector<std::optional<double>>{std::nullopt}));
}

// Widths looked up by text, so entry widths are exact.
class TableMeasure final : public TextMeasure {
 public:
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, float, std::less<>> widths;
  // Size and weight are ignored. A text not in the table counts one unit a byte, so "bbb" with its
  // three-byte ellipsis measures 6.
  float text_width(std::string_view text, float, bool) const override {
    const auto it = widths.find(text);
    return it == widths.end() ? static_cast<float>(text.size()) : it->second;
  }
};

// An entry is its key, a gap of 4 and its text. At size 9 a box key is 7.2 wide, while line and
// marker keys take 14.4, so "North" needs 7.2 + 4 + 22.5 = 33.7. The row starts at 200 - 134.4 / 2
// = 132.8 and takes 14.4 + 4 = 18.4 from the plot height.
TEST(PlaceLegend, BottomAndTopRows) {
  const FixedMeasure measure;  // 4.5 a character at size 9
  const std::vector<LegendEntry> entries = {{"North", rgb(1), LegendKey::KeyBox},
                                            {"South", rgb(2), LegendKey::KeyLine},
                                            {"East", rgb(3), LegendKey::KeyMarker}};
  const PlotRect plot{10, 10, 380, 280};
  Scene bottom;
  expect_plot(place_legend(bottom, entries, LegendPos::Bottom, measure, plot, 9), {10, 10, 380, 261.6F});
  // One centred row: 33.7 + 11.7 + 40.9 + 11.7 + 36.4 = 134.4 wide.
  EXPECT_EQ(scene_text(bottom),
            "Rect 132.8,279.2 7.2x7.2 fill 000001\n"
            "Text \"North\" 144,282.8 size 9 595959 align lm\n"
            "Polyline 000002 width 2 [2] 178.2,282.8 192.6,282.8\n"
            "Text \"South\" 196.6,282.8 size 9 595959 align lm\n"
            "Circle 238,282.8 r 2.88 fill 000003\n"
            "Text \"East\" 249.2,282.8 size 9 595959 align lm\n");
  Scene top;
  expect_plot(place_legend(top, entries, LegendPos::Top, measure, plot, 9), {10, 28.4F, 380, 261.6F});
  EXPECT_NEAR(std::get<Text>(top[1]).y, 17.2, 0.01);

  // A plot 40 high allows one row: entries that would start a second are left out.
  Scene one_row;
  (void)place_legend(one_row, entries, LegendPos::Bottom, measure, PlotRect{0, 0, 80, 40}, 9);
  // The second entry would end at 33.7 + 11.7 + 40.9 = 86.3, past the width of 80, and so needs a
  // new row.
  EXPECT_EQ(items_of<Text>(one_row).size(), 1U);
}

TEST(PlaceLegend, SideColumns) {
  TableMeasure measure;
  measure.widths = {{"a", 18.8F}, {"bbbb", 68.8F}, {"c", 38.8F}};  // entries 30, 80 and 50 with a box key
  std::vector<LegendEntry> entries = {{"a", rgb(1)}, {"bbbb", rgb(2)}, {"c", rgb(3)}};
  Scene right;
  // The widest entry needs 80, but the column gets 70, which is 35 percent of the width. With a
  // gap of 8 the plot keeps 200 - 70 - 8 = 122, and the column starts at 130.
  expect_plot(place_legend(right, entries, LegendPos::Right, measure, PlotRect{0, 0, 200, 100}, 9), {0, 0, 122, 100});
  const auto texts = items_of<Text>(right);
  ASSERT_EQ(texts.size(), 3U);
  EXPECT_NEAR(texts[0].x, 130 + 11.2, 0.01);
  EXPECT_NEAR(texts[0].y, (100 - 3 * 14.4) / 2 + 7.2, 0.01);
  EXPECT_EQ(texts[1].text, "bbb\u2026");  // elided to 70 - 11.2 + 0.5

  std::vector<LegendEntry> many;
  // These names are not in the table, so they measure one or two units. The column is 2 + 11.2 =
  // 13.2 wide, set by the two-digit names although none of them is shown: only six rows of 14.4
  // fit into 100.
  for (int i = 0; i < 30; ++i) many.push_back({std::to_string(i), rgb(0)});
  Scene left;
  expect_plot(place_legend(left, many, LegendPos::Left, measure, PlotRect{10, 0, 200, 100}, 9), {10 + 13.2F + 8, 0, 178.8F, 100});
  const auto shown = items_of<Text>(left);
  ASSERT_EQ(shown.size(), 6U);
  EXPECT_EQ(shown.back().text, "5");
  EXPECT_NEAR(shown.front().y, (100 - 6 * 14.4) / 2 + 7.2, 0.01);
}

TEST(LegendEntries, ByKind) {
  ChartData data = data_of({"Sales", "Costs"});
  data.categories = {"Q1", "Q2"};
  data.point_colors = {rgb(0x111111), rgb(0x222222)};
  data.series[1].color = rgb(0x333333);
  // Has no name, so its legend text is made from its kind and its series, "Linear (Costs)". The
  // moving average below has one, which is used as it stands.
  model::Trendline linear;
  data.series[1].trendlines.push_back({linear, rgb(0x444444)});
  model::Trendline average;
  average.kind.kind = model::TrendlineKind::MovingAverage{3};
  average.name = "Smoothed";
  data.series[1].trendlines.push_back({average, rgb(0x555555)});
  // Differs from the chart's kind on purpose: a plain line chart ignores it and still lists
  // "Costs" with a line key, whereas a combination goes by it.
  data.series[1].kind = ChartKind::Area;

  using Entries = std::vector<LegendEntry>;
  const Entries series_and_trends = {{"Sales", rgb(0x156082), LegendKey::KeyLine},
                                     {"Costs", rgb(0x333333), LegendKey::KeyLine},
                                     {"Linear (Costs)", rgb(0x444444), LegendKey::KeyLine},
                                     {"Smoothed", rgb(0x555555), LegendKey::KeyLine}};
  EXPECT_EQ(legend_entries(chart_of(ChartKind::Line, LegendPos::Right), data), series_and_trends);
  EXPECT_TRUE(legend_entries(chart_of(ChartKind::Line, LegendPos::None), data).empty());
  EXPECT_EQ(legend_entries(chart_of(ChartKind::LineStacked, LegendPos::Right), data).size(), 2U);  // no trend entries
  EXPECT_EQ(legend_entries(chart_of(ChartKind::LineMarkers, LegendPos::Right), data)[0].key, LegendKey::KeyLineMarker);
  EXPECT_EQ(legend_entries(chart_of(ChartKind::Bubble, LegendPos::Right), data)[0].key, LegendKey::KeyMarker);

  // A combination lists each series by its own kind, and trend lines of listed kinds only.
  data.series[0].kind = ChartKind::ColumnClustered;
  const Entries combo = legend_entries(chart_of(ChartKind::Combo, LegendPos::Right), data);
  ASSERT_EQ(combo.size(), 4U);
  EXPECT_EQ(combo[0].key, LegendKey::KeyBox);
  // Stacking takes the second series out of the kinds whose trend lines are listed, so of the four
  // entries only the two series remain.
  data.series[1].kind = ChartKind::AreaStacked;
  EXPECT_EQ(legend_entries(chart_of(ChartKind::Combo, LegendPos::Right), data).size(), 2U);

  // One entry for each of the three points of the first series. The first takes the colour of the
  // series, and later ones take the point colours in turn: index 2 wraps round to 0 and gives
  // 111111. There are two categories, so the third entry is named by its number.
  const Entries pie = {{"Q1", rgb(0x156082), LegendKey::KeyBox}, {"Q2", rgb(0x222222), LegendKey::KeyBox},
                       {"3", rgb(0x111111), LegendKey::KeyBox}};
  EXPECT_EQ(legend_entries(chart_of(ChartKind::Pie, LegendPos::Right), data), pie);

  // The entries stand for kinds of step and not for series, so the series names do not appear.
  // Only "Total" takes the colour of the first series.
  const Entries waterfall = {{"Increase", rgb(0x3E9B5F), LegendKey::KeyBox},
                             {"Decrease", rgb(0xD64F45), LegendKey::KeyBox},
                             {"Total", rgb(0x156082), LegendKey::KeyBox}};
  EXPECT_EQ(legend_entries(chart_of(ChartKind::Waterfall, LegendPos::Right), data), waterfall);
  for (ChartKind kind : {ChartKind::Funnel, ChartKind::Histogram, ChartKind::Stock}) {
    EXPECT_TRUE(legend_entries(chart_of(kind, LegendPos::Right), data).empty());
  }
  EXPECT_TRUE(legend_entries(chart_of(ChartKind::Waterfall, LegendPos::Right), {}).empty());
}

}  // namespace
}  // namespace tabulon::chart::frame_test
