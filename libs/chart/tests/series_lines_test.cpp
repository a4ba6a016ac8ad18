/*
 * Checks the drawing steps that line-like charts share: lines broken at gaps, smoothed curves,
 * point thinning, markers, trend labels and category names. Most tests draw into an empty scene
 * and then count or measure the items, since the number of points shows which path was taken. Many
 * expected counts are limits that keep large data sets affordable to draw, so a change to a step
 * count or a cap shows up here.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "series_lines.hpp"

namespace tabulon::chart::series_lines_test {
namespace {

using testing::FixedMeasure;
using testing::items_of;

std::vector<SeriesPoint> points_of(const std::vector<std::optional<float>>& ys) {
  std::vector<SeriesPoint> points;
  for (std::size_t i = 0; i < ys.size(); ++i) {
    // A missing point keeps its place along x, and its y of 0 is only a filler: drawing must look
    // at the flag first, or gaps would turn into dips to 0.
    points.push_back({ys[i].has_value(), static_cast<float>(i) * 10, ys[i].value_or(0)});
  }
  return points;
}

TEST(SeriesLine, BreaksAtGaps) {
  // The expected runs are the point counts of the lines in drawing order. A run of one point gives
  // no line, so values that alternate with gaps expect an empty list.
  struct Case { std::vector<std::optional<float>> ys; std::vector<std::size_t> runs; };
  const Case cases[] = {
      {{1, 2, std::nullopt, 4, 5}, {2, 2}},
      {{1, std::nullopt, 3, std::nullopt, 5}, {}},
      {{std::nullopt, 1, 2, 3}, {3}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Scene scene;
    // Passing no plot asks for straight segments, so a run keeps exactly its own points.
    draw_series_line(scene, points_of(c.ys), rgb(0x156082), 2.25F, std::nullopt);
    std::vector<std::size_t> runs;
    for (const Polyline& line : items_of<Polyline>(scene)) {
      runs.push_back(line.points.size());
      EXPECT_EQ(line.width, 2.25F);
      EXPECT_FALSE(line.dashed);
    }
    EXPECT_EQ(runs, c.runs) << scene_text(scene);
  }
}

TEST(SeriesLine, SmoothedRunsStayInsideThePlot) {
  const PlotRect plot{0, 10, 100, 50};
  Scene scene;
  // The peak in the middle makes the curve overshoot above the plot's top edge.
  std::vector<SeriesPoint> points = {{true, 0, 60}, {true, 30, 10}, {true, 60, 10}, {true, 90, 60}};
  // The same four points serve three calls: the first three make two segments, all four make
  // three, and the first two make a single one.
  draw_series_line(scene, {points.begin(), points.begin() + 3}, rgb(0), 2, plot);
  draw_series_line(scene, points, rgb(0), 2, plot);
  draw_series_line(scene, {points.begin(), points.begin() + 2}, rgb(0), 2, plot);
  const auto lines = items_of<Polyline>(scene);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0].points.size(), 201U);  // 100 points a segment, then the last
  EXPECT_EQ(lines[1].points.size(), 301U);
  EXPECT_EQ(lines[2].points.size(), 2U);    // two points stay a straight line
  const auto& curve = lines[1].points;
  EXPECT_EQ(curve.front(), (Point{0, 60}));
  EXPECT_EQ(curve.back(), (Point{90, 60}));
  EXPECT_TRUE(std::all_of(curve.begin(), curve.end(), [](Point p) { return p.y >= 10 && p.y <= 60; }));
  // Points 101 to 199 lie strictly inside the middle segment, between two data points on the top
  // edge at 10. The curve bulges past the edge there, so a y of exactly 10 shows that it was held
  // at the plot's edge.
  EXPECT_TRUE(std::any_of(curve.begin() + 101, curve.begin() + 200, [](Point p) { return p.y == 10; }));

  Scene fifty;
  std::vector<SeriesPoint> many;
  for (int i = 0; i < 50; ++i) many.push_back({true, static_cast<float>(i), 30});
  draw_series_line(fifty, many, rgb(0), 2, plot);
  // Fifty points make 49 segments with 80 steps each, fewer than the 100 used for short lines, so
  // that long curves do not grow without bound. The one added is the final point.
  EXPECT_EQ(items_of<Polyline>(fifty).at(0).points.size(), 49U * 80 + 1);
}

TEST(DecimatePoints, KeepsEachColumnsExtremes) {
  // 10,000 points over 500 units: twenty to a unit column, zig-zagging.
  std::vector<Point> points;
  for (int i = 0; i < 10'000; ++i) {
    points.push_back({static_cast<float>(i) * 0.05F, static_cast<float>((i * 37) % 101)});
  }
  const std::vector<Point> kept = decimate_points(points, 2000);
  // A column keeps its first, last, lowest and highest point, at most 4 * 500 = 2000 in all. The
  // count falls below that where the first or last point is also an extreme, but stays above three
  // a column on average.
  EXPECT_LE(kept.size(), 2000U);
  EXPECT_GT(kept.size(), 1500U);
  for (int column = 0; column < 500; ++column) {
    SCOPED_TRACE(column);
    std::vector<Point> in, out;
    std::copy_if(points.begin(), points.end(), std::back_inserter(in),
                 [&](Point p) { return std::floor(p.x) == column; });
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(out),
                 [&](Point p) { return std::floor(p.x) == column; });
    ASSERT_FALSE(in.empty());
    ASSERT_FALSE(out.empty());
    // Comparing the ends of the two lists works because thinning keeps the points in their order
    // along x. The ends matter since they join one column to the next.
    EXPECT_EQ(out.front(), in.front());
    EXPECT_EQ(out.back(), in.back());
    const auto by_y = [](Point a, Point b) { return a.y < b.y; };
    EXPECT_EQ(std::min_element(out.begin(), out.end(), by_y)->y, std::min_element(in.begin(), in.end(), by_y)->y);
    EXPECT_EQ(std::max_element(out.begin(), out.end(), by_y)->y, std::max_element(in.begin(), in.end(), by_y)->y);
  }
  // Few points pass unchanged; too many columns are strided down, keeping the last point.
  EXPECT_EQ(decimate_points({{0, 1}, {0.5F, 2}}, 1).size(), 2U);
  std::vector<Point> wide;
  // Each point has a column to itself, so keeping the extremes of each column removes nothing and
  // the points must be skipped at a fixed step. The last one is then kept separately, which
  // explains the one added to the limit.
  for (int i = 0; i < 10'001; ++i) wide.push_back({static_cast<float>(i), 0});
  const std::vector<Point> strided = decimate_points(wide, 100);
  EXPECT_LE(strided.size(), 2U * 100 + 1);
  EXPECT_EQ(strided.front(), wide.front());
  EXPECT_EQ(strided.back(), wide.back());
}

TEST(PointMarkers, OnePerCell) {
  Scene scene;
  std::vector<SeriesPoint> points(10'000, {true, 20, 20});
  // With cells 2 wide, 20 and 21 fall in cell 10 and 23 falls in cell 11. The first point of a
  // cell gets the marker, so the result shows 20 and not 21. The point flagged as missing gets
  // none.
  points.push_back({true, 21, 20});  // the same 2 x 2 cell
  points.push_back({false, 50, 50});
  points.push_back({true, 23, 20});
  draw_point_markers(scene, points, rgb(0x156082));
  EXPECT_EQ(scene_text(scene),
            "Circle 20,20 r 3.5 fill 156082 stroke FFFFFF/0.75\n"
            "Circle 23,20 r 3.5 fill 156082 stroke FFFFFF/0.75\n");

  Scene capped;
  std::vector<SeriesPoint> spread;
  // Points 4 apart never share a cell, so the limit of 5,000 alone cuts the 6,000.
  for (int i = 0; i < 6000; ++i) spread.push_back({true, static_cast<float>(i) * 4, 0});
  draw_point_markers(capped, spread, rgb(0));
  EXPECT_EQ(capped.size(), 5000U);
}

TEST(TrendLabels, StackWhileTheyFit) {
  const FixedMeasure measure;
  const std::vector<std::string> texts(8, "y = 2x + 1");
  Scene scene;
  draw_trend_labels(scene, PlotRect{10, 20, 200, 60}, texts, measure);
  const auto labels = items_of<Text>(scene);
  ASSERT_EQ(labels.size(), 4U);
  // Labels start 4 below the plot's top and follow 11.7 apart. A fifth would start at 70.8 and end
  // at 82.5, past the bottom at 80, so it and the rest are left out. The right edge is 10 + 200 -
  // 4 = 206.
  const float expected_y[] = {24, 35.7F, 47.4F, 59.1F};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_NEAR(labels[i].y, expected_y[i], 0.01);
    EXPECT_EQ(labels[i].x, 206);
    EXPECT_EQ(labels[i].halign, HAlign::Right);
    EXPECT_EQ(labels[i].size, 9);
  }
  Scene narrow;
  draw_trend_labels(narrow, PlotRect{0, 0, 30, 60}, {"R\u00b2 = 0.9876"}, measure);
  // A width of 30 less 4 on each side leaves 22. At size 9 a character takes 4.5, so three
  // characters and the ellipsis need 18, while one more would need 22.5.
  EXPECT_EQ(items_of<Text>(narrow).at(0).text, "R\u00b2 \u2026");
}

TEST(CategoryLabel, NumbersPastTheTexts) {
  ChartData data;
  data.categories = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(category_label(data, 4), "e");
  // Index 9 has no text, so its number counted from one is used instead.
  EXPECT_EQ(category_label(data, 9), "10");
}

}  // namespace
}  // namespace tabulon::chart::series_lines_test
