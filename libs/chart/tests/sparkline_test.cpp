/*
 * Checks the shapes of sparklines, the small charts that fit in a cell, from a list of values and
 * a box size. Nearly all tests go through one helper that fixes the colour and defaults to a 100 x
 * 20 box, whose inner area runs from 2 to 98 across and from 2 to 18 down; the expected
 * coordinates follow from that. The last test starts one step earlier and reads the values from
 * workbook cells, to show that text becomes a gap.
 */
#include "tabulon/chart/sparkline.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "chart_data_parts.hpp"
#include "chart_fixture.hpp"

namespace tabulon::chart::sparkline_test {
namespace {

using model::SparklineKind;
using testing::items_of;
using Values = std::vector<std::optional<double>>;

constexpr Rgba kBlue = rgb(0x156082);
// The colour expected for negative bars, whatever colour the caller passes for the sparkline.
constexpr Rgba kRed{214, 79, 69, 255};
constexpr auto kNone = std::nullopt;

Scene spark(SparklineKind kind, const Values& values, float width = 100, float height = 20, bool markers = false) {
  return sparkline_geometry(kind, values, kBlue, markers, width, height);
}

TEST(Sparkline, BoxesAndValuesThatDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A side below 1, a side far too large and a NaN on either side each give an empty scene. A box
  // of exactly 1 x 1 still draws.
  const std::pair<float, float> boxes[] = {{0.5F, 20}, {20, 0.9F}, {2'000'000, 20}, {nan, 20}, {20, nan}};
  for (const auto& [w, h] : boxes) EXPECT_TRUE(spark(SparklineKind::Column, {1, 2}, w, h).empty()) << w << " x " << h;
  EXPECT_FALSE(spark(SparklineKind::Column, {1, 2}, 1, 1).empty());
  for (const SparklineKind kind : {SparklineKind::Line, SparklineKind::Column, SparklineKind::WinLoss}) {
    // An infinite value counts as missing, so this list has nothing left to draw.
    EXPECT_TRUE(spark(kind, {kNone, std::numeric_limits<double>::infinity()}).empty());
    EXPECT_TRUE(spark(kind, {}).empty());
  }
}

TEST(Sparkline, Margins) {
  // Height 20: margin 2, inner 96 x 16; height 3: margin 0.5, inner 9 x 2.
  Rect bar = items_of<Rect>(spark(SparklineKind::Column, {1}, 100, 20)).front();
  EXPECT_FLOAT_EQ(bar.y, 2);
  EXPECT_FLOAT_EQ(bar.height, 16);
  // A single value has the whole inner width as its slot, and the bar takes 0.8 of it.
  EXPECT_FLOAT_EQ(bar.width, 0.8F * 96);
  bar = items_of<Rect>(spark(SparklineKind::Column, {1}, 10, 3)).front();
  EXPECT_FLOAT_EQ(bar.y, 0.5F);
  EXPECT_FLOAT_EQ(bar.height, 2);
  EXPECT_FLOAT_EQ(bar.width, 0.8F * 9);
}

TEST(Sparkline, ColumnsHangFromTheZeroLine) {
  // 3, gap, -1 in 100 x 20: slot 32, zero line at 18 - 16 / 4 = 14.
  const std::vector<Rect> bars = items_of<Rect>(spark(SparklineKind::Column, {3, kNone, -1}));
  ASSERT_EQ(bars.size(), 2U);
  EXPECT_FLOAT_EQ(bars[0].x, 2 + 3.2F);
  EXPECT_FLOAT_EQ(bars[0].y, 2);
  EXPECT_FLOAT_EQ(bars[0].height, 12);
  EXPECT_EQ(bars[0].fill, kBlue);
  // The gap keeps its slot, so the third value starts two slots of 32 in. The 3.2 is the tenth of
  // a slot left free on each side of a bar.
  EXPECT_FLOAT_EQ(bars[1].x, 2 + 64 + 3.2F);
  EXPECT_FLOAT_EQ(bars[1].y, 14);
  // The range from -1 to 3 spreads 4 values over 16 units, 4 units each: the bar for 3 is 12 high
  // and the one for -1 is 4.
  EXPECT_FLOAT_EQ(bars[1].height, 4);
  EXPECT_EQ(bars[1].fill, kRed);

  for (const Rect& flat : items_of<Rect>(spark(SparklineKind::Column, {0, 0}))) {
    // With nothing but zeros the zero line is the bottom edge, and a minimum height of 0.5 keeps
    // the bars visible.
    EXPECT_FLOAT_EQ(flat.y, 18);
    EXPECT_FLOAT_EQ(flat.height, 0.5F);
  }
}

TEST(Sparkline, WinLossBarsMeetInTheMiddle) {
  // Only the sign counts: 5 and -2 both give half the inner height, and a zero gives no bar.
  const std::vector<Rect> bars = items_of<Rect>(spark(SparklineKind::WinLoss, {5, 0, -2}));
  ASSERT_EQ(bars.size(), 2U);
  EXPECT_FLOAT_EQ(bars[0].y, 2);
  EXPECT_FLOAT_EQ(bars[0].height, 8);
  EXPECT_FLOAT_EQ(bars[1].y, 10);
  EXPECT_FLOAT_EQ(bars[1].height, 8);
  EXPECT_EQ(bars[1].fill, kRed);
}

TEST(Sparkline, LinesBreakAtGaps) {
  const Scene split = spark(SparklineKind::Line, {1, 2, kNone, 4, 5});
  const std::vector<Polyline> lines = items_of<Polyline>(split);
  ASSERT_EQ(lines.size(), 2U);
  // Five places over 96 units lie 24 apart, gap included. The values 1 to 5 spread over 16 units,
  // 4 each, so 1 lies at 18 and 2 at 14; unlike the columns, the scale does not start at zero.
  EXPECT_EQ(lines[0].points, (std::vector<Point>{{2, 18}, {26, 14}}));
  EXPECT_EQ(lines[1].points, (std::vector<Point>{{74, 6}, {98, 2}}));
  EXPECT_FLOAT_EQ(lines[0].width, 1.25F);
  EXPECT_TRUE(items_of<Circle>(split).empty());

  EXPECT_TRUE(spark(SparklineKind::Line, {1, kNone, 3}).empty());
  EXPECT_EQ(items_of<Circle>(spark(SparklineKind::Line, {1, kNone, 3}, 100, 20, true)).size(), 2U);

  // A list with one value would draw nothing as a line, so it gets a dot in the middle of the box
  // even with markers off. Two values parted by a gap get no such dot.
  const std::vector<Circle> single = items_of<Circle>(spark(SparklineKind::Line, {7}));
  ASSERT_EQ(single.size(), 1U);
  EXPECT_EQ((Point{single[0].cx, single[0].cy}), (Point{50, 10}));
  EXPECT_FLOAT_EQ(single[0].radius, 1.6F);
  const Polyline flat = items_of<Polyline>(spark(SparklineKind::Line, {3, 3, 3})).front();
  // Equal values leave no range to scale by, so the line runs at half height.
  for (const Point& p : flat.points) EXPECT_FLOAT_EQ(p.y, 10);
}

TEST(Sparkline, LongRunsAreThinned) {
  struct Case {
    std::size_t values, points;
  };
  // Up to 4,000 values are kept whole. Beyond that a fixed step applies: every sixth of 10,000
  // gives 1,667 and every third of 4,001 gives 1,334, so one more value can cut the count to a
  // third.
  for (const Case c : {Case{10'000, 1'667}, Case{4'000, 4'000}, Case{4'001, 1'334}}) {
    const Values values(c.values, 1.0);
    const std::vector<Polyline> lines = items_of<Polyline>(spark(SparklineKind::Line, values));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].points.size(), c.points) << c.values;
  }
  // Markers have a lower limit of their own: 1,000 points are few enough for a whole line but give
  // 500 circles.
  EXPECT_EQ(items_of<Circle>(spark(SparklineKind::Line, Values(1'000, 1.0), 100, 20, true)).size(), 500U);
  const Values many(150'000, 1.0);  // only the first 100,000 count
  EXPECT_EQ(items_of<Circle>(spark(SparklineKind::Line, many, 100, 20, true)).size(), 500U);
}

TEST(Sparkline, HugeValuesAreClampedBeforeScaling) {
  // The difference between the two ends, 2e308, does not fit in a double. Scaling by it would
  // divide by infinity, so the values must be limited first; the zero then still lies exactly half
  // way, at 10.
  const std::vector<Polyline> lines = items_of<Polyline>(spark(SparklineKind::Line, {-1e308, 0, 1e308}));
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].points, (std::vector<Point>{{2, 18}, {50, 10}, {98, 2}}));
  const std::vector<Rect> bars = items_of<Rect>(spark(SparklineKind::Column, {1e308, -1e308}));
  ASSERT_EQ(bars.size(), 2U);
  EXPECT_FLOAT_EQ(bars[0].height, 8);
}

TEST(Sparkline, SourceEvaluatedThroughChartReferences) {
  model::Workbook wb;
  testing::put(wb, "A1", 4);
  testing::put(wb, "B1", "n/a");
  testing::put(wb, "C1", 6);
  model::Sparkline line;
  line.source = "Sheet1!A1:C1";
  const Values values = series_numbers(wb, 0, line.source);
  // The result keeps one entry per cell in order, so the text in the middle leaves a gap instead
  // of moving 6 next to 4.
  EXPECT_EQ(values, (Values{4, kNone, 6}));
  // The text cell is a gap, so the line breaks into two single points: markers only.
  EXPECT_TRUE(items_of<Polyline>(spark(line.kind, values)).empty());
  EXPECT_EQ(items_of<Circle>(spark(line.kind, values, 100, 20, true)).size(), 2U);
}

}  // namespace
}  // namespace tabulon::chart::sparkline_test
