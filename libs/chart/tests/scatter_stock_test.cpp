/*
 * Checks the scatter, bubble and stock layouts by running them on small series and measuring the
 * shapes that come out. Scenes carry no names for their parts, so the tests recognise them by
 * look: top-aligned text as X axis labels, right-aligned text as value axis labels, a dashed line
 * as the trend line, line width 2 as a series line. Expected positions are often taken from the
 * axis labels of the same scene, so that they do not depend on the exact size of the frame.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "kinds.hpp"

namespace tabulon::chart::scatter_stock_test {
namespace {

using model::ChartKind;
using testing::FixedMeasure;
using testing::items_of;
using Values = std::vector<std::optional<double>>;

constexpr Rgba kBase = rgb(0xBFBFBF);
constexpr Rgba kStockGrey = rgb(0x404040);

// Leaving out xs differs from passing xs with gaps: without them the points are placed by
// position, with them a missing entry removes its point.
SeriesData series_of(Values values, std::optional<Values> xs = std::nullopt) {
  SeriesData s;
  s.name = "S";
  s.values = std::move(values);
  s.x_values = std::move(xs);
  s.color = rgb(0x156082);
  return s;
}

// Axis and data labels at 6.75 points, 9 chart units, as the frame sizes below assume.
Scene scatter(ChartKind kind, std::vector<SeriesData> series, PlotRect area = {0, 0, 400, 300}) {
  model::Chart chart;
  chart.kind = kind;
  chart.text_sizes.axis = chart.text_sizes.value_axis = chart.text_sizes.data_labels = 6.75F;
  Scene scene;
  layout_scatter_chart(scene, FixedMeasure{}, chart, series, area);
  return scene;
}

std::vector<std::string> x_labels(const Scene& scene) {
  std::vector<std::string> out;
  for (const Text& t : items_of<Text>(scene)) {
    // X axis labels hang below the axis and so are anchored at their top, which sets them apart
    // from the labels of the value axis.
    if (t.valign == VAlign::Top) out.push_back(t.text);
  }
  return out;
}

TEST(ScatterChart, XValues) {
  Values ten;
  // The squares reach 81, so an axis that ends at 12 can only come from the positions of the ten
  // points and not from their values.
  for (int i = 0; i < 10; ++i) ten.emplace_back(i * i);
  EXPECT_EQ(x_labels(scatter(ChartKind::Scatter, {series_of(ten)})),
            (std::vector<std::string>{"0", "2", "4", "6", "8", "10", "12"}));

  // A missing X value is a gap although its value is present.
  const Scene gapped = scatter(ChartKind::ScatterLines, {series_of({1, 2, 3, 4}, Values{1, std::nullopt, 3, 4})});
  const auto gapped_lines = items_of<Polyline>(gapped);
  // The gap at the second point leaves runs of one and two points. A single point makes no line,
  // so one line of width 2 remains, but it still gets its marker, which makes three circles.
  EXPECT_EQ(std::count_if(gapped_lines.begin(), gapped_lines.end(), [](const Polyline& l) { return l.width == 2; }), 1);
  EXPECT_EQ(items_of<Circle>(gapped).size(), 3U);

  // A forward period of 5 stretches the X axis from data ending at 20 to 25.
  SeriesData forward = series_of({2, 2, 2}, Values{10, 15, 20});  // a flat trend stays in the plot
  TrendlineData trend;
  trend.line.forward = 5;
  forward.trendlines = {trend};
  const Scene extended = scatter(ChartKind::Scatter, {forward});
  const auto texts = items_of<Text>(extended);
  // The values are all 2, so the value axis stays far below 25 and this label can only belong to
  // the X axis.
  const auto label_25 = std::find_if(texts.begin(), texts.end(), [](const Text& t) { return t.text == "25"; });
  ASSERT_NE(label_25, texts.end());
  const auto lines = items_of<Polyline>(extended);
  const auto trend_line = std::find_if(lines.begin(), lines.end(), [](const Polyline& l) { return l.dashed; });
  ASSERT_NE(trend_line, lines.end());
  // The label is centred on its tick, so its x is the position of 25, where a trend from 20
  // carried on by 5 must end.
  EXPECT_NEAR(trend_line->points.back().x, label_25->x, 1e-3);
}

TEST(ScatterChart, MarkersOfLongSeries) {
  Values many;
  for (int i = 0; i < 600; ++i) many.emplace_back(i % 7);
  // A long series with lines loses its markers because the line still shows it. A plain scatter
  // keeps them, as it would otherwise show nothing.
  EXPECT_TRUE(items_of<Circle>(scatter(ChartKind::ScatterLines, {series_of(many)})).empty());
  EXPECT_FALSE(items_of<Circle>(scatter(ChartKind::Scatter, {series_of(many)})).empty());
}

TEST(ScatterChart, BubbleAreasFollowTheSizes) {
  SeriesData s = series_of({1, 1}, Values{1, 1});
  // Area follows size, so the radius follows its square root: the largest bubble gets 12 in a plot
  // 100 high, and the one with a quarter of its size gets 12 * sqrt(1 / 4) = 6.
  s.bubble_sizes = Values{1, 4};
  // A plot 100 high: 122.9 less the 22.9 of the frame.
  const std::vector<Circle> bubbles = items_of<Circle>(scatter(ChartKind::Bubble, {s}, {0, 0, 400, 122.9F}));
  ASSERT_EQ(bubbles.size(), 2U);
  EXPECT_NEAR(bubbles[0].radius, 12, 1e-3);  // the larger first, the smaller over it
  EXPECT_NEAR(bubbles[1].radius, 6, 1e-3);
  // The fill is partly transparent, so bubbles on the same point, as here, show through each
  // other.
  EXPECT_EQ(bubbles[0].fill->a, 192);

  // Neither a zero nor a missing size draws a bubble, even though both points have X and Y values.
  s.bubble_sizes = Values{0, std::nullopt};
  EXPECT_TRUE(items_of<Circle>(scatter(ChartKind::Bubble, {s})).empty());
}

// Each inner list is one series, and the layout reads its role from its position and the number of
// series: four or more give candles, three give ticks, one gives dots.
Scene stock(std::vector<Values> series, PlotRect area = {0, 0, 400, 300}) {
  ChartData data;
  for (Values& v : series) data.series.push_back(series_of(std::move(v)));
  Scene scene;
  layout_stock_chart(scene, FixedMeasure{}, AxisStyle{true}, data, area);
  return scene;
}

float tick_y(const Scene& scene, std::string_view label) {
  for (const Text& t : items_of<Text>(scene)) {
    if (t.text == label && t.halign == HAlign::Right) return t.y;
  }
  ADD_FAILURE() << "no tick " << label;
  // The NaN makes the comparisons that use this position fail as well, instead of passing by
  // chance with a made-up number.
  return NAN;
}

TEST(StockChart, CandleBodies) {
  // Here units is the body height measured on the value axis; it is empty for the flat body, whose
  // height is a fixed minimum instead.
  struct Case { double close; Rgba fill; std::optional<float> units; };
  // Rising white, falling dark grey, and a flat body still 0.75 high.
  const Case cases[] = {{11, rgb(0xFFFFFF), 1.0F}, {9.5, kStockGrey, 0.5F}, {10, rgb(0xFFFFFF), std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close);
    // Series past the fourth only widen the value range.
    const Scene scene = stock({{10}, {12}, {9}, {c.close}, {8}, {13}});
    // The scale is read from the axis labels: 10 and 12 lie two value units apart, so half their
    // distance is one unit in the scene.
    const float y10 = tick_y(scene, "10"), unit = (y10 - tick_y(scene, "12")) / 2;
    const std::vector<Rect> bodies = items_of<Rect>(scene);
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(bodies[0].fill, c.fill);
    EXPECT_EQ(bodies[0].stroke, (Stroke{kStockGrey, 1}));
    EXPECT_NEAR(bodies[0].height, c.units ? *c.units * unit : 0.75F, 1e-3);
    // A rectangle's y is its top edge. A rising body starts at the close, one unit above 10; a
    // falling or flat one starts at the open.
    EXPECT_NEAR(bodies[0].y, c.close > 10 ? y10 - unit : y10, 1e-3);
    // The line from high to low is the last one drawn, after the gridlines. It runs from 12, two
    // units above 10, down to 9, one unit below.
    const Polyline high_low = items_of<Polyline>(scene).back();
    EXPECT_NEAR(high_low.points[0].y, y10 - 2 * unit, 1e-3);
    EXPECT_NEAR(high_low.points[1].y, y10 + unit, 1e-3);
  }
}

TEST(StockChart, TicksAndDots) {
  const Scene three = stock({{12, 13}, {9, 10}, {11, 12}});
  const std::vector<Polyline> lines = items_of<Polyline>(three);
  ASSERT_GE(lines.size(), 2U);
  const Polyline& tick = lines.back();
  const float width = lines.front().points[1].x - lines.front().points[0].x;  // a gridline spans the plot
  EXPECT_NEAR(tick.points[1].x - tick.points[0].x, width / 2 / 4, 1e-3);  // a quarter of one of two slots
  EXPECT_EQ(tick.points[0].y, tick.points[1].y);

  // A single series gives one dot per present value, so the gap leaves two of three.
  const std::vector<Circle> dots = items_of<Circle>(stock({{1, std::nullopt, 3}}));
  ASSERT_EQ(dots.size(), 2U);
  EXPECT_EQ(dots[0].radius, 2.5F);
  EXPECT_EQ(dots[0].fill, kStockGrey);
  EXPECT_FALSE(dots[0].stroke);
}

}  // namespace
}  // namespace tabulon::chart::scatter_stock_test

namespace tabulon::chart::scatter_stock_test {
namespace {

TEST(ScatterChart, AtMost5000Bubbles) {
  Values ys, xs;
  for (int i = 0; i < 6000; ++i) {
    ys.emplace_back(i % 97);
    // Each point has its own X value, so no two bubbles coincide and the limit alone reduces 6,000
    // to 5,000. The series has no sizes, yet its bubbles are drawn.
    xs.emplace_back(i);
  }
  const Scene scene = scatter(ChartKind::Bubble, {series_of(ys, xs)});
  EXPECT_EQ(items_of<Circle>(scene).size(), 5'000U);
}

}  // namespace
}  // namespace tabulon::chart::scatter_stock_test
