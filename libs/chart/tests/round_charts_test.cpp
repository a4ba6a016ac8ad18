/*
 * Checks the scenes that the pie-family and radar layouts fill, with a fixed-width text measurer
 * so that expected positions can be worked out by hand. Small helpers build one-series data, run a
 * layout into a fresh scene and filter the result by item type, colour or text. The tests then
 * compare angles, radii and label places with formulas written beside them. The radar tests tell
 * parts apart by look: light grey lines of two points are spokes, longer ones are rings, text of
 * size 9 is a category label and text of size 8.1 a tick label.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "axis.hpp"
#include "kinds.hpp"

namespace tabulon::chart::round_charts_test {
namespace {

using model::ChartKind;
using testing::FixedMeasure;
using testing::items_of;
using Values = std::vector<std::optional<double>>;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Rgba kSeries = rgb(0x156082);

// Gives the series the fixed colour kSeries, so a test can find its line or first slice again by
// colour.
ChartData data_of(Values values, std::vector<std::string> categories = {}) {
  return testing::one_series(std::move(values), std::move(categories), kSeries);
}

// The plot is a square at the origin. With the default side of 200 the centre is (100, 100) and
// the outer radius 0.92 * 100 = 92, the numbers used below. The null series means that no slice is
// pulled out.
Scene pie(const ChartData& data, ChartKind kind = ChartKind::Pie, bool labels = true, float side = 200) {
  Scene scene;
  layout_pie(scene, data, {0, 0, side, side}, labels, kind, nullptr, FixedMeasure{});
  return scene;
}

std::vector<std::string> texts(const Scene& scene) {
  std::vector<std::string> out;
  for (const Text& t : items_of<Text>(scene)) out.push_back(t.text);
  return out;
}

// Slices pulled out move along their middle line by their share of the radius, and the pie
// shrinks so that the furthest still ends inside the plot; a sunburst pulls nothing out.
TEST(Pie, PulledOutSlicesMoveAlongTheirMiddle) {
  const ChartData data = data_of({1, 1, 1, 1});
  model::Series series;
  series.explosion = 10;
  // The entry for slice 1 replaces the series-wide 10 percent, while slices without an entry keep
  // it, hence the shares 0.1, 0.5, 0.1, 0.1 below.
  series.point_explosions = {{1, 50}, {7, 80}};  // a point past the last slice changes nothing
  for (const ChartKind kind : {ChartKind::Pie, ChartKind::Doughnut}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Scene scene;
    layout_pie(scene, data, {0, 0, 200, 200}, false, kind, &series, FixedMeasure{});
    const std::vector<Wedge> wedges = items_of<Wedge>(scene);
    ASSERT_EQ(wedges.size(), 4U);
    // The radius is divided by one plus the largest pull: 92 / 1.5 = 61.33, so the slice pulled
    // out by half ends at 61.33 * 1.5 = 92 again. Were the stray 80 percent entry counted, the
    // divisor would be 1.8.
    const float outer = 100 * 0.92F / 1.5F;
    const float pulled[] = {0.1F, 0.5F, 0.1F, 0.1F};
    for (std::size_t i = 0; i < 4; ++i) {
      // Angles run clockwise from twelve o'clock and y grows downwards, so x adds the sine and y
      // subtracts the cosine. Slice 1 has its middle at 3/4 pi and moves 0.5 * 61.33 * 0.707 =
      // 21.7 both right and down.
      const float middle = (static_cast<float>(i) + 0.5F) * kPi / 2;
      EXPECT_NEAR(wedges[i].outer_radius, outer, 1e-3) << i;
      EXPECT_NEAR(wedges[i].cx, 100 + pulled[i] * outer * std::sin(middle), 1e-3) << i;
      EXPECT_NEAR(wedges[i].cy, 100 - pulled[i] * outer * std::cos(middle), 1e-3) << i;
    }
  }
  Scene sunburst;
  layout_pie(sunburst, data, {0, 0, 200, 200}, false, ChartKind::Sunburst, &series, FixedMeasure{});
  for (const Wedge& w : items_of<Wedge>(sunburst)) EXPECT_EQ(std::pair(w.cx, w.cy), std::pair(100.0F, 100.0F));
}

TEST(Pie, SlicesSweepFromTwelveOClock) {
  const Scene scene = pie(data_of({1, 1, 2}));
  const std::vector<Wedge> wedges = items_of<Wedge>(scene);
  ASSERT_EQ(wedges.size(), 3U);
  // Neighbours share an entry, so the test also proves that each slice starts where the one before
  // it ends. With a total of 4 the slices take a quarter, a quarter and a half of the turn.
  const float ends[] = {0, kPi / 2, kPi, 2 * kPi};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(wedges[i].start_angle, ends[i], 1e-5) << i;
    EXPECT_NEAR(wedges[i].end_angle, ends[i + 1], 1e-5) << i;
    EXPECT_EQ(wedges[i].stroke, (Stroke{rgb(0xFFFFFF), 1.5F}));
  }
  EXPECT_EQ(wedges[0].fill, kSeries);
  // Labels come after every slice.
  EXPECT_TRUE(std::holds_alternative<Text>(scene.back()));
  EXPECT_TRUE(std::holds_alternative<Wedge>(scene[2]));

  // Negative values count by magnitude and keep their sign in the label; a zero takes
  // nothing and shifts nothing.
  const Scene signed_scene = pie(data_of({5, -5}));
  ASSERT_EQ(items_of<Wedge>(signed_scene).size(), 2U);
  // Both magnitudes are 5 out of 10, so the second slice starts half way round. Summing the signed
  // values would give a total of zero.
  EXPECT_NEAR(items_of<Wedge>(signed_scene)[1].start_angle, kPi, 1e-5);
  EXPECT_EQ(texts(signed_scene), (std::vector<std::string>{"5", "-5"}));
  const Scene zero = pie(data_of({1, 0, 1}));
  const std::vector<Wedge> two = items_of<Wedge>(zero);
  ASSERT_EQ(two.size(), 2U);
  EXPECT_NEAR(two[1].start_angle, kPi, 1e-5);
  EXPECT_EQ(texts(zero), (std::vector<std::string>{"1", "1"}));
}

TEST(Pie, RadiiAndLabelPlaces) {
  // 1, 1: the first label sits at three o'clock, at the label radius from the centre.
  const Scene doughnut = pie(data_of({1, 1}), ChartKind::Doughnut);
  const Wedge ring = items_of<Wedge>(doughnut).front();
  EXPECT_FLOAT_EQ(ring.outer_radius, 92);
  // The hole is half the outer radius, and the label sits midway through the ring: (46 + 92) / 2 =
  // 69. The first of two equal slices has its middle at a quarter turn, so the whole label radius
  // goes into x.
  EXPECT_FLOAT_EQ(ring.inner_radius, 46);
  EXPECT_NEAR(items_of<Text>(doughnut).front().x, 100 + 69, 1e-3);
  const Scene plain = pie(data_of({1, 1}));
  EXPECT_FLOAT_EQ(items_of<Wedge>(plain).front().inner_radius, 0);
  // Without a hole the label sits at 0.65 of the outer radius: 0.65 * 92 = 59.8.
  EXPECT_NEAR(items_of<Text>(plain).front().x, 100 + 59.8, 1e-3);
  EXPECT_NEAR(items_of<Text>(plain).front().y, 100, 1e-3);
  EXPECT_FLOAT_EQ(items_of<Wedge>(pie(data_of({1}), ChartKind::Sunburst)).front().inner_radius, 0.2F * 92);
}

TEST(Pie, WhichSlicesGetLabels) {
  const ChartData named = data_of({1, 1}, {"North", "South"});
  // With labels switched off a sunburst still writes its category names, while the other two kinds
  // write nothing.
  EXPECT_EQ(texts(pie(named, ChartKind::Sunburst, false)), (std::vector<std::string>{"North", "South"}));
  EXPECT_TRUE(texts(pie(named, ChartKind::Pie, false)).empty());
  EXPECT_TRUE(texts(pie(named, ChartKind::Doughnut, false)).empty());

  // At side 2000 the label radius is 0.65 * 920 = 598, which gives each slice an arc of about
  // 18.7. The number of slices, not a cramped plot, is therefore what removes the labels.
  Values many(201, 1.0);
  const Scene crowded = pie(data_of(many), ChartKind::Pie, true, 2000);
  EXPECT_EQ(items_of<Wedge>(crowded).size(), 201U);
  EXPECT_TRUE(texts(crowded).empty());

  // A 0.05 radian slice at label radius 100 has an arc of 5, below the label size.
  const float side = 100 / (0.65F * 0.46F);
  // The values add up to a full turn in radians, so each value is also the angle of its slice. The
  // side is solved from label radius = 0.65 * 0.46 * side = 100.
  const Scene thin = pie(data_of({0.05, 2 * std::numbers::pi - 0.05}), ChartKind::Pie, true, side);
  EXPECT_EQ(items_of<Wedge>(thin).size(), 2U);
  EXPECT_EQ(texts(thin).size(), 1U);
  // A label wider than both its arc and the ring is dropped.
  const Scene wide = pie(data_of({0.5, 99.5}, {"A very long category name", "B"}), ChartKind::Sunburst, false);
  EXPECT_EQ(texts(wide), (std::vector<std::string>{"B"}));
}

TEST(Pie, LabelColourFollowsTheSlice) {
  ChartData data = data_of({1, 1});
  // Colours given per point replace the series colour, and the label turns white on the dark slice
  // and dark on the light one.
  data.point_colors = {rgb(0x156082), rgb(0xE8E8E8)};
  const std::vector<Text> labels = items_of<Text>(pie(data));
  ASSERT_EQ(labels.size(), 2U);
  EXPECT_EQ(labels[0].color, rgb(0xFFFFFF));
  EXPECT_EQ(labels[1].color, rgb(0x262626));
  EXPECT_EQ(items_of<Wedge>(pie(data))[1].fill, rgb(0xE8E8E8));
}

TEST(Pie, NothingToDraw) {
  // No series, a series without values, a gap beside a zero, and two finite values whose sum
  // overflows to infinity: none of them has a usable total to divide by.
  const ChartData cases[] = {ChartData{}, data_of({}), data_of({std::nullopt, 0.0}), data_of({1.7e308, 1.7e308})};
  for (const ChartData& data : cases) EXPECT_TRUE(pie(data).empty()) << ::testing::PrintToString(data.series.size());
  // The limit lies at an outer radius of about 2: side 4.3 gives 0.46 * 4.3 = 1.98 and draws
  // nothing, side 4.4 gives 2.02 and draws.
  EXPECT_TRUE(pie(data_of({1}), ChartKind::Pie, true, 4.3F).empty());
  EXPECT_FALSE(pie(data_of({1}), ChartKind::Pie, true, 4.4F).empty());
}

Scene radar(const ChartData& data, bool gridlines = true, PlotRect plot = {0, 0, 400, 300}) {
  Scene scene;
  layout_radar(scene, data, plot, AxisStyle{gridlines}, FixedMeasure{});
  return scene;
}

std::vector<Polyline> lines_coloured(const Scene& scene, Rgba color) {
  std::vector<Polyline> out;
  for (const Polyline& p : items_of<Polyline>(scene)) {
    if (p.color == color) out.push_back(p);
  }
  return out;
}

TEST(Radar, SpokesAndTheirLabels) {
  ChartData data = data_of({1, 2, 3, 4, 5}, {"A", "B", "C", "D", "E"});
  // The copy in another colour must add a line of its own without adding spokes, which follow the
  // categories.
  data.series.push_back(data.series.front());
  data.series.back().color = rgb(0x00FF00);
  const Scene scene = radar(data);
  std::vector<Polyline> spokes;
  for (const Polyline& p : lines_coloured(scene, rgb(0xD9D9D9))) {
    if (p.points.size() == 2) spokes.push_back(p);
  }
  ASSERT_EQ(spokes.size(), 5U);
  // R = min(300 - 37.2, 400 - 2 (4.5 + 8)) / 2 = 131.4 around (200, 150).
  const float radius = 131.4F;
  for (std::size_t i = 0; i < 5; ++i) {
    const float theta = static_cast<float>(i) * 2 * kPi / 5;
    EXPECT_EQ(spokes[i].points[0], (Point{200, 150}));
    EXPECT_NEAR(spokes[i].points[1].x, 200 + radius * std::sin(theta), 1e-3) << i;
    EXPECT_NEAR(spokes[i].points[1].y, 150 - radius * std::cos(theta), 1e-3) << i;
  }
  std::vector<Text> labels;
  for (const Text& t : items_of<Text>(scene)) {
    if (t.size == 9) labels.push_back(t);
  }
  ASSERT_EQ(labels.size(), 5U);
  EXPECT_EQ(labels[0].text, "A");
  // Labels are anchored on the side facing the chart, so their text grows away from it. Spoke 0
  // points straight up, spoke 2 at 144 degrees to the lower right, and spoke 3 at 216 degrees to
  // the lower left.
  EXPECT_EQ(std::pair(labels[0].halign, labels[0].valign), std::pair(HAlign::Center, VAlign::Bottom));
  EXPECT_EQ(std::pair(labels[2].halign, labels[2].valign), std::pair(HAlign::Left, VAlign::Top));
  EXPECT_EQ(std::pair(labels[3].halign, labels[3].valign), std::pair(HAlign::Right, VAlign::Top));
  EXPECT_NEAR(labels[0].y, 150 - radius - 6, 1e-3);
  // Each series is a closed line of n + 1 points.
  EXPECT_EQ(lines_coloured(scene, kSeries).front().points.size(), 6U);
  EXPECT_EQ(lines_coloured(scene, rgb(0x00FF00)).size(), 1U);
}

TEST(Radar, ManyCategoriesLabelEveryFifthSpoke) {
  Values values(300, 1.0);
  const Scene scene = radar(data_of(values), true, {0, 0, 800, 800});
  std::size_t spokes = 0;
  for (const Polyline& p : lines_coloured(scene, rgb(0xD9D9D9))) spokes += p.points.size() == 2 ? 1 : 0;
  EXPECT_EQ(spokes, 60U);
  std::vector<std::string> labels;
  for (const Text& t : items_of<Text>(scene)) {
    if (t.size == 9) labels.push_back(t.text);
  }
  ASSERT_EQ(labels.size(), 60U);
  // Labels are taken from spokes 0, 5, 10 and so on. Without category texts they are numbers
  // counted from one, so the second label is 6.
  EXPECT_EQ(labels[1], "6");
}

TEST(Radar, RingsAndTickLabels) {
  // Two categories: rings are round; values 0..10 give ticks 0, 2, .., 10 (or so).
  const Scene two = radar(data_of({4, 10}));
  std::vector<Polyline> rings;
  for (const Polyline& p : lines_coloured(two, rgb(0xD9D9D9))) {
    if (p.points.size() > 2) rings.push_back(p);
  }
  ASSERT_FALSE(rings.empty());
  for (const Polyline& ring : rings) EXPECT_EQ(ring.points.size(), 49U);
  std::size_t tick_labels = 0;
  for (const Text& t : items_of<Text>(two)) tick_labels += t.size == 8.1F ? 1 : 0;
  EXPECT_GT(tick_labels, 1U);

  // Without gridlines the spokes and tick labels stay, the rings go.
  const Scene bare = radar(data_of({4, 10, 6}), false);
  std::size_t spokes = 0, others = 0, bare_ticks = 0;
  // The conditional yields one of the two counters itself, so the addition changes that counter.
  for (const Polyline& p : lines_coloured(bare, rgb(0xD9D9D9))) (p.points.size() == 2 ? spokes : others) += 1;
  for (const Text& t : items_of<Text>(bare)) bare_ticks += t.size == 8.1F ? 1 : 0;
  EXPECT_EQ(spokes, 3U);
  EXPECT_EQ(others, 0U);
  // The counts can be compared because both charts have 10 as their largest value and the same
  // plot size, hence the same scale and ring distance.
  EXPECT_EQ(bare_ticks, tick_labels);
}

TEST(Radar, TickLabelsThinnedWhenRingsCrowd) {
  // The tick count comes from the axis functions instead of a fixed number, so the test holds
  // whatever step the scale picks.
  const std::size_t ticks = axis_tick_values(nice_axis_scale(0, 10, true)).size();
  ASSERT_GT(ticks, 3U);
  const auto labelled = [&](float ring_gap) {
    // R = (height - 37.2) / 2 in a wide plot.
    const float radius = ring_gap * static_cast<float>(ticks - 1);
    // There is one ring gap fewer than there are ticks, as the first tick lies at the centre. The
    // plot height is solved back from the wanted radius, and the width of 1000 keeps the height
    // the limiting side.
    std::size_t count = 0;
    for (const Text& t : items_of<Text>(radar(data_of({0, 10, 5}), true, {0, 0, 1000, 2 * radius + 37.2F}))) {
      count += t.size == 8.1F ? 1 : 0;
    }
    return count;
  };
  EXPECT_EQ(labelled(11.7F), ticks);
  // Every other label stays, starting with the first, so the half is rounded up: 6 ticks leave 3
  // labels, 7 leave 4.
  EXPECT_EQ(labelled(6), (ticks + 1) / 2);
}

TEST(Radar, MissingValueSitsAtTheScaleMinimum) {
  const Scene scene = radar(data_of({4, 8, std::nullopt, 2}));
  const Polyline line = lines_coloured(scene, kSeries).front();
  // Four categories and the closing point make five. A gap does not break the outline here; the
  // missing point falls on the centre, (200, 150).
  ASSERT_EQ(line.points.size(), 5U);
  EXPECT_NEAR(line.points[2].x, 200, 1e-3);
  EXPECT_NEAR(line.points[2].y, 150, 1e-3);
  EXPECT_EQ(line.points[4], line.points[0]);
  EXPECT_TRUE(radar(ChartData{}).empty());
  // A height of 47 leaves a radius of (47 - 37.2) / 2 = 4.9, too small to draw.
  EXPECT_TRUE(radar(data_of({1, 2}), true, {0, 0, 400, 47}).empty());
}

}  // namespace
}  // namespace tabulon::chart::round_charts_test
