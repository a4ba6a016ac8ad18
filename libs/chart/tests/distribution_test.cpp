/*
 * Checks the layouts that derive their shapes from the data: histogram bins, waterfall running
 * totals, and box plots with quartiles. A helper for each chart runs the layout with FixedMeasure
 * and returns the scene or its sorted parts. The tests then read labels by alignment through
 * texts_aligned and compare bars by their edges. Box plots have no value labels to read, so their
 * values are recovered from the y positions.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "kinds.hpp"

namespace tabulon::chart::distribution_test {
namespace {

using testing::FixedMeasure;
using testing::items_of;
using Values = std::vector<std::optional<double>>;

constexpr Rgba kSeries = rgb(0x156082);

SeriesData series_of(Values values, std::string name = "S") {
  SeriesData s;
  s.name = std::move(name);
  s.values = std::move(values);
  s.color = kSeries;
  return s;
}

Values one_to(int n) {
  Values out;
  for (int i = 1; i <= n; ++i) out.emplace_back(i);
  return out;
}

// The pair of alignments tells the label's role: centre and top for categories or bins below the
// plot, centre and bottom for values above bars, right and middle for ticks.
std::vector<std::string> texts_aligned(const Scene& scene, HAlign h, VAlign v) {
  std::vector<std::string> out;
  for (const Text& t : items_of<Text>(scene)) {
    if (t.halign == h && t.valign == v) out.push_back(t.text);
  }
  return out;
}

Scene histogram(Values values, PlotRect area = {0, 0, 800, 300}) {
  std::vector<SeriesData> series{series_of(std::move(values))};
  Scene scene;
  layout_histogram(scene, FixedMeasure{}, true, AxisStyle{true}, series, area);
  return scene;
}

TEST(Histogram, Bins) {
  // A single value has no range to divide, so it gets one bin whose two edges are equal.
  Scene scene = histogram({5});
  EXPECT_EQ(texts_aligned(scene, HAlign::Center, VAlign::Top), (std::vector<std::string>{"[5.0, 5.0]"}));
  EXPECT_EQ(texts_aligned(scene, HAlign::Right, VAlign::Middle),
            (std::vector<std::string>{"0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2"}));

  // 1..10: ceil(sqrt(10)) = 4 bins with edges 3.25, 5.5, 7.75 and 10, labelled to the tenth
  // (a tenth of the bin width); values on an edge count below.
  scene = histogram(one_to(10));
  EXPECT_EQ(texts_aligned(scene, HAlign::Center, VAlign::Top),
            (std::vector<std::string>{"[1.0, 3.2]", "(3.2, 5.5]", "(5.5, 7.8]", "(7.8, 10.0]"}));
  EXPECT_EQ(texts_aligned(scene, HAlign::Center, VAlign::Bottom), (std::vector<std::string>{"3", "2", "2", "3"}));
  const std::vector<Rect> bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 4U);
  EXPECT_FLOAT_EQ(bars[1].x, bars[0].x + bars[0].width);  // bars touch

  // The square root rule would ask for 142 bins here; the count stops at 100.
  EXPECT_EQ(items_of<Rect>(histogram(one_to(20000), {0, 0, 2000, 300})).size(), 100U);
  EXPECT_TRUE(histogram({std::nullopt}).empty());
}

Scene waterfall(std::vector<std::string> categories, Values values, bool labels = true) {
  ChartData data;
  data.categories = std::move(categories);
  data.series = {series_of(std::move(values))};
  Scene scene;
  layout_waterfall(scene, FixedMeasure{}, labels, AxisStyle{true}, data, {0, 0, 400, 300});
  return scene;
}

TEST(Waterfall, RunningTotalAndTotalBar) {
  // The running total goes 10, 6, 12, so the bars span 0 to 10, 10 to 6, 6 to 12, and 0 to 12 for
  // the appended total.
  Scene scene = waterfall({"A", "B", "C"}, {10, -4, 6});
  EXPECT_EQ(texts_aligned(scene, HAlign::Right, VAlign::Middle),
            (std::vector<std::string>{"0", "2", "4", "6", "8", "10", "12", "14"}));
  EXPECT_EQ(texts_aligned(scene, HAlign::Center, VAlign::Top), (std::vector<std::string>{"A", "B", "C", "Total"}));
  EXPECT_EQ(texts_aligned(scene, HAlign::Center, VAlign::Bottom), (std::vector<std::string>{"10", "-4", "6", "12"}));
  std::vector<Rect> bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 4U);
  // Rises are green and falls are red, while a total takes the series colour.
  EXPECT_EQ(bars[0].fill, rgb(0x3E9B5F));
  EXPECT_EQ(bars[1].fill, rgb(0xD64F45));
  EXPECT_EQ(bars[3].fill, kSeries);
  EXPECT_FLOAT_EQ(bars[3].y, bars[2].y);  // the total reaches the running 12
  EXPECT_FLOAT_EQ(bars[3].y + bars[3].height, bars[0].y + bars[0].height);

  // A last category naming a total is the total, with the data's own value.
  scene = waterfall({"A", "B", "Grand TOTAL"}, {10, -4, 6});
  // No fourth bar is appended, and the last one shows 6 and not the running 12. The name is
  // matched inside the category text without regard to case.
  EXPECT_EQ(texts_aligned(scene, HAlign::Center, VAlign::Bottom), (std::vector<std::string>{"10", "-4", "6"}));
  bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 3U);
  EXPECT_EQ(bars[2].fill, kSeries);
  EXPECT_FLOAT_EQ(bars[2].y, bars[1].y + bars[1].height);  // 0 .. 6, the bottom of the 10 .. 6 bar

  // A zero step is a green bar of the least height.
  EXPECT_EQ(items_of<Rect>(waterfall({}, {0}))[0].height, 0.5F);
}

TEST(Waterfall, ConnectorsUpTo500Points) {
  for (int n : {499, 500}) {  // with the appended total: 500 and 501 points
    const Scene scene = waterfall({}, one_to(n), false);
    const auto lines = items_of<Polyline>(scene);
    // Dashes tell connectors from the other lines. One joins each pair of neighbouring bars, so
    // 500 bars have 499.
    const auto connectors = std::count_if(lines.begin(), lines.end(), [](const Polyline& l) { return l.dashed; });
    EXPECT_EQ(connectors, n == 499 ? 499 : 0) << n;
  }
}

struct BoxParts {
  std::vector<Polyline> lines;
  std::vector<Rect> boxes;
  std::vector<Circle> outliers;
};

BoxParts box_whisker(std::vector<SeriesData> series, PlotRect area = {0, 0, 400, 300}) {
  Scene scene;
  layout_box_whisker(scene, FixedMeasure{}, AxisStyle{false}, series, area);
  BoxParts parts{{}, items_of<Rect>(scene), items_of<Circle>(scene)};
  for (const Polyline& line : items_of<Polyline>(scene)) {
    // Lines in this grey belong to the axes. Dropping them lets the tests address a box's own
    // lines by fixed index.
    if (line.color != rgb(0xBFBFBF)) parts.lines.push_back(line);
  }
  return parts;
}

TEST(BoxWhisker, QuartilesWhiskersAndOutliers) {
  struct Case { Values values; double q1, median, q3, low, high; std::size_t outliers; };
  // Quartiles interpolate between sorted values at (n - 1) times the fraction: for four values q1
  // is at 0.75, giving 1.75. In the second case the box is 2 to 4, so the usual fence of 1.5 box
  // heights ends at 7; 100 is an outlier and the whisker stops at 4.
  const Case cases[] = {
      {one_to(9), 3, 5, 7, 1, 9, 0},
      {{1, 2, 3, 4, 100}, 2, 3, 4, 1, 4, 1},
      {{4, 1, 3, 2}, 1.75, 2.5, 3.25, 1, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.median);
    const BoxParts parts = box_whisker({series_of(c.values)});
    ASSERT_EQ(parts.boxes.size(), 1U);
    ASSERT_EQ(parts.lines.size(), 7U);
    // Recover values from the y of the box edges: y(q3) at the top, y(q1) at the bottom.
    const Rect& box = parts.boxes[0];
    const float y_q1 = box.y + box.height, y_q3 = box.y;
    // A straight line through the two box edges turns any y back into a value, without knowing the
    // axis scale.
    const auto value_at = [&](float y) { return c.q3 + (c.q1 - c.q3) * (y - y_q3) / (y_q1 - y_q3); };
    EXPECT_NEAR(value_at(parts.lines[4].points[0].y), c.median, 1e-4);  // the white median line
    EXPECT_NEAR(value_at(parts.lines[0].points[0].y), c.high, 1e-4);
    EXPECT_NEAR(value_at(parts.lines[1].points[1].y), c.low, 1e-4);
    EXPECT_EQ(parts.lines[4].color, rgb(0xFFFFFF));
    EXPECT_EQ(parts.outliers.size(), c.outliers);
  }
}

TEST(BoxWhisker, BoxesSideBySide) {
  // "0" .. "4" tick labels: a left margin of 10.5, so a 314.5-unit area leaves a plot of 300.
  const BoxParts parts =
      box_whisker({series_of({1, 2}, "a"), series_of({std::nullopt}, "b"), series_of({3, 4}, "c")}, {0, 0, 314.5F, 200});
  ASSERT_EQ(parts.boxes.size(), 2U);  // the empty series keeps its slot
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(parts.boxes[i].width, 40);
    // Three slots of 100 have centres at 50, 150 and 250. The second box found belongs to the
    // third series, so it must be at 250; at 150 the empty slot would have been closed up.
    EXPECT_FLOAT_EQ(parts.boxes[i].x + 20, 10.5F + (i == 0 ? 50 : 250));
  }
  EXPECT_TRUE(box_whisker({series_of({std::nullopt})}).boxes.empty());
}

}  // namespace
}  // namespace tabulon::chart::distribution_test
