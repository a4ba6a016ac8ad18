/*
 * Lays out category charts with a fixed-width text measurer and checks the geometry that comes
 * back. A test fills ChartData through series_of, picks the chart-wide settings through chart_of
 * and hands both to layout, which returns a flat Scene in drawing order. The tests then tell items
 * apart by type, colour, line width or text alignment; frame_of and tick_labels wrap two such
 * searches. Many expected positions are computed from the frame found in the same scene, so a
 * change to those colours, widths or alignments breaks the lookups before it breaks the geometry.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "axes.hpp"
#include "chart_fixture.hpp"
#include "kinds.hpp"

namespace tabulon::chart::category_chart_test {
namespace {

using model::ChartKind;
using testing::FixedMeasure;
using testing::items_of;
using Values = std::vector<std::optional<double>>;

constexpr Rgba kBase = rgb(0xBFBFBF);

// The kind is the series' own and matters in combo charts. Elsewhere the chart's kind decides:
// OnlyLinesLeaveZeroOut puts a series of the default column kind into a Line chart and still
// expects the scale of a line.
SeriesData series_of(Values values, Rgba color = rgb(0x156082), ChartKind kind = ChartKind::ColumnClustered) {
  SeriesData s;
  s.name = "S";
  s.values = std::move(values);
  s.color = color;
  s.kind = kind;
  return s;
}

// Axis and data labels stored at 6.75 points, 9 chart units: the size the geometry below is
// worked out at.
model::Chart chart_of(ChartKind kind, bool data_labels = false) {
  model::Chart chart;
  chart.kind = kind;
  chart.data_labels = data_labels;
  // At 9 units FixedMeasure makes each character 4.5 wide, so "3.5" takes 13.5. Another size would
  // move the left margin, and with it the plot widths written into the tests.
  chart.text_sizes.axis = chart.text_sizes.value_axis = chart.text_sizes.data_labels = 6.75F;
  return chart;
}

Scene layout(const model::Chart& chart, const ChartData& data, PlotRect area = {0, 0, 400, 300}) {
  Scene scene;
  // The layout takes the direction as a separate flag, so it has to agree with the chart's kind. A
  // horizontal kind left out of this list would be laid out as upright columns.
  const bool horizontal = chart.kind == ChartKind::BarClustered || chart.kind == ChartKind::BarStacked ||
                          chart.kind == ChartKind::BarStacked100;
  layout_category_chart(scene, FixedMeasure{}, chart, data, area, horizontal);
  return scene;
}

// The plot rectangle as the base line spans it; its y is the value axis's base value.
struct Frame {
  float left, right, base_y;
};

// Takes the first polyline in the base colour and reads its first point as the left end and its
// second as the right end. When there is none, the failure is recorded without stopping the test
// and a zero frame is returned, so read this failure before those that follow it.
Frame frame_of(const Scene& scene) {
  for (const Polyline& line : items_of<Polyline>(scene)) {
    if (line.color == kBase) return {line.points[0].x, line.points[1].x, line.points[0].y};
  }
  ADD_FAILURE() << "no base line";
  return {};
}

// Right-aligned, vertically centred text is how the labels of the left value axis are recognised.
// They come back in scene order, which the tests rely on being lowest value first: front() is the
// bottom tick and back() the top one.
std::vector<std::string> tick_labels(const Scene& scene) {
  std::vector<std::string> out;
  for (const Text& t : items_of<Text>(scene)) {
    if (t.halign == HAlign::Right && t.valign == VAlign::Middle) out.push_back(t.text);
  }
  return out;
}

TEST(CategoryChart, ClusteredBarsShareTheSlot) {
  ChartData data;
  data.series = {series_of({1, 2, 3}), series_of({3, 2, 1}, rgb(0xE97132))};
  // Tick labels "0" .. "3.5": the widest is 13.5 units, so a 323.5-unit area leaves 300.
  const Scene scene = layout(chart_of(ChartKind::ColumnClustered), data, {0, 0, 323.5F, 200});
  const Frame frame = frame_of(scene);
  ASSERT_FLOAT_EQ(frame.right - frame.left, 300);
  const std::vector<Rect> bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 6U);
  // Three categories over 300 units give slots of 100. A slot holds two bars plus a gap of one and
  // a half bar widths, 3.5 widths in all, so a bar is 28.57 wide and 21.43 stays free on either
  // side.
  const float bw = 100 / 3.5F;
  for (std::size_t j = 0; j < 3; ++j) {
    const float centre = frame.left + (j + 0.5F) * 100;
    // The scene lists all bars of the first series before those of the second, hence the offset of
    // 3. In the first slot the bars run from 21.43 to 50 and from 50 to 78.57, meeting at the
    // centre.
    EXPECT_NEAR(bars[j].x, centre - bw, 1e-3);
    EXPECT_NEAR(bars[3 + j].x, centre, 1e-3);
    EXPECT_NEAR(bars[j].width, 28.5714F, 1e-3);
    EXPECT_NEAR(bars[j].x - (centre - 50), 21.4286F, 1e-3);
    EXPECT_NEAR(bars[j].y + bars[j].height, frame.base_y, 1e-3);
  }
}

TEST(CategoryChart, StacksAndShares) {
  ChartData stacked;
  stacked.series = {series_of({5}), series_of({-3})};
  // Positive and negative values pile up separately from zero. If -3 were added to the running 5,
  // the second bar would span 5 to 2 instead of hanging below the zero line.
  Scene scene = layout(chart_of(ChartKind::ColumnStacked), stacked);
  const float zero = frame_of(scene).base_y;
  std::vector<Rect> bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 2U);
  EXPECT_FLOAT_EQ(bars[0].y + bars[0].height, zero);  // 0 .. 5 above the zero line
  EXPECT_FLOAT_EQ(bars[1].y, zero);                   // 0 .. -3 below it
  EXPECT_EQ(bars[0].x, bars[1].x);

  ChartData shares;
  shares.series = {series_of({1}), series_of({1}), series_of({2})};
  scene = layout(chart_of(ChartKind::ColumnStacked100), shares);
  EXPECT_EQ(tick_labels(scene), (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
  const float bottom = frame_of(scene).base_y;
  // The plot's top edge, where 100% sits, is at y 6.3, and y grows downwards, so the plot height
  // is the base line's y less that.
  const float height = bottom - 6.3F;
  bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 3U);
  // The values 1, 1 and 2 add up to 4, so the running shares are 0.25, 0.5 and 1. Bar i spans from
  // edges[i] to edges[i + 1].
  const float edges[] = {0, 0.25F, 0.5F, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(bars[i].y + bars[i].height, bottom - edges[i] * height, 1e-3);
    EXPECT_NEAR(bars[i].y, bottom - edges[i + 1] * height, 1e-3);
  }
}

// A column's length stands for its value, so its axis has to include zero. A line is read by
// position alone, so 95 to 100 may start at 95.
TEST(CategoryChart, OnlyLinesLeaveZeroOut) {
  ChartData data;
  data.series = {series_of({95, 97, 100})};
  EXPECT_EQ(tick_labels(layout(chart_of(ChartKind::Line), data)).front(), "95");
  EXPECT_EQ(tick_labels(layout(chart_of(ChartKind::ColumnClustered), data)).front(), "0");
}

TEST(CategoryChart, MissingValuesInAreas) {
  ChartData data;
  data.series = {series_of({2, 2, 2}), series_of({1, std::nullopt, 1}, rgb(0xE97132))};
  // Stacked: the second band keeps the running total 2 where its value is missing.
  Scene scene = layout(chart_of(ChartKind::AreaStacked), data);
  // A band's points begin with its upper edge from left to right, so points[1] is the top at the
  // second category, the one with the missing value. The stacked tops there are 2 for the first
  // band and 2 + nothing for the second.
  std::vector<Polygon> bands = items_of<Polygon>(scene);
  ASSERT_EQ(bands.size(), 2U);
  EXPECT_EQ(bands[1].points[1].y, bands[0].points[1].y);
  // Unstacked: it drops to the base line there.
  scene = layout(chart_of(ChartKind::Area), data);
  bands = items_of<Polygon>(scene);
  ASSERT_EQ(bands.size(), 2U);
  EXPECT_FLOAT_EQ(bands[1].points[1].y, frame_of(scene).base_y);
}

TEST(CategoryChart, DataLabelsUpTo200Positions) {
  for (std::size_t n : {200U, 201U}) {
    SCOPED_TRACE(n);
    ChartData data;
    data.series = {series_of(Values(n, 1.0))};
    // The wide area leaves each position nearly 20 units, so the labels vanish at 201 because of
    // the count and not for want of room.
    const Scene scene = layout(chart_of(ChartKind::ColumnClustered, true), data, {0, 0, 4000, 300});
    const auto texts = items_of<Text>(scene);
    // Bottom alignment marks the data labels, which sit above their bars; tick labels are centred
    // vertically and so are not counted.
    const auto labels = std::count_if(texts.begin(), texts.end(), [](const Text& t) { return t.valign == VAlign::Bottom; });
    EXPECT_EQ(labels, n == 200 ? 200 : 0);
  }
}

TEST(CategoryChart, ForwardTrendAddsEmptySlots) {
  ChartData data;
  data.series = {series_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, rgb(0x156082), ChartKind::Line)};
  TrendlineData trend;
  // A forecast of 2.5 periods is rounded up to 3 empty slots, so ten values share the plot with
  // three more and a slot is a thirteenth of its width. The series line still ends in the middle
  // of the tenth slot, at 9.5.
  trend.line.forward = 2.5;
  trend.color = rgb(0x000000);
  data.series[0].trendlines = {trend};
  const Scene scene = layout(chart_of(ChartKind::Line), data);
  const Frame frame = frame_of(scene);
  const float slot = (frame.right - frame.left) / 13;
  std::vector<Polyline> lines;
  for (const Polyline& line : items_of<Polyline>(scene)) {
    // Width 2.25 picks out the series' own line and leaves out the trend line and the axis lines.
    if (line.width == 2.25F) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NEAR(lines[0].points.front().x, frame.left + 0.5F * slot, 1e-3);
  EXPECT_NEAR(lines[0].points.back().x, frame.left + 9.5F * slot, 1e-3);
}

TEST(CategoryChart, ComboDrawsColumnsUnderLines) {
  ChartData data;
  data.series = {series_of({1, 2}, rgb(0x156082), ChartKind::Line),
                 series_of({2, 1}, rgb(0xE97132), ChartKind::ColumnClustered),
                 series_of({1, 1}, rgb(0x196B24), ChartKind::BarClustered)};
  const Scene scene = layout(chart_of(ChartKind::Combo), data);
  // Later items are painted over earlier ones, so the position in the scene is the stacking order.
  // The line series comes first in the data, yet the first column must still precede it in the
  // scene.
  const auto first_of = [&](auto pred) {
    return std::find_if(scene.begin(), scene.end(), pred) - scene.begin();
  };
  const auto column = first_of([](const ChartItem& item) { return std::holds_alternative<Rect>(item); });
  const auto line = first_of([](const ChartItem& item) {
    const auto* p = std::get_if<Polyline>(&item);
    return p != nullptr && p->width == 2.25F;
  });
  EXPECT_LT(column, line);
  // The bar-kind series stands upright beside the column: two bars of one slot's share each.
  const std::vector<Rect> bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 4U);
  EXPECT_FLOAT_EQ(bars[2].width, bars[0].width);
  EXPECT_NEAR(bars[2].y + bars[2].height, frame_of(scene).base_y, 1e-3);
}

TEST(CategoryChart, SecondaryAxis) {
  ChartData data;
  data.series = {series_of({1, 2}), series_of({100, 200})};
  data.series[1].secondary = true;
  Scene scene = layout(chart_of(ChartKind::ColumnClustered), data);
  // Left-aligned text stands for the tick labels of an axis on the right side of the plot.
  const auto right_labels = [](const Scene& s) {
    const auto texts = items_of<Text>(s);
    return std::count_if(texts.begin(), texts.end(), [](const Text& t) { return t.halign == HAlign::Left; });
  };
  EXPECT_GT(right_labels(scene), 0);
  // Both on the secondary axis: one primary axis on the left, the right margin back to 4.
  data.series[0].secondary = true;
  scene = layout(chart_of(ChartKind::ColumnClustered), data);
  EXPECT_EQ(right_labels(scene), 0);
  EXPECT_FLOAT_EQ(frame_of(scene).right, 396);
}

TEST(CategoryChart, MixedAxes) {
  // Shares mixed with a line on one axis: the nice scale and the first series' format.
  ChartData mixed;
  mixed.series = {series_of({1, 3}, rgb(0x156082), ChartKind::ColumnStacked100),
                  series_of({40, 50}, rgb(0xE97132), ChartKind::Line)};
  // The line's 50 sets the top tick at 60. A pure share chart would end at "100%", so both the
  // scale and the missing percent sign show that the share axis is not used.
  EXPECT_EQ(tick_labels(layout(chart_of(ChartKind::Combo), mixed)).back(), "60");

  // A primary and a secondary clustered column stand side by side, each on its own scale.
  ChartData two_axes;
  two_axes.series = {series_of({1}), series_of({1000})};
  two_axes.series[1].secondary = true;
  const std::vector<Rect> bars = items_of<Rect>(layout(chart_of(ChartKind::ColumnClustered), two_axes));
  ASSERT_EQ(bars.size(), 2U);
  // Bars of both axes divide one slot between them; if each axis laid out its own cluster, the two
  // would overlap. Their heights agree because 1 and 1000 fill the same fraction of scales that
  // differ by a factor of 1000.
  EXPECT_FLOAT_EQ(bars[1].x, bars[0].x + bars[0].width);
  EXPECT_NEAR(bars[0].height, bars[1].height, 1e-3);  // both reach the top tick of their axis
}

TEST(CategoryChart, HorizontalBarsStartAtTheBottom) {
  ChartData data;
  data.categories = {"a", "b"};
  data.series = {series_of({1, 2})};
  const Scene scene = layout(chart_of(ChartKind::BarClustered), data);
  const std::vector<Rect> bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 2U);
  // A larger y is lower on the page, so the first category is the bottom bar. Both bars start at
  // the same x and grow to the right with their values.
  EXPECT_GT(bars[0].y, bars[1].y);
  EXPECT_LT(bars[0].width, bars[1].width);
  EXPECT_EQ(bars[0].x, bars[1].x);
}

}  // namespace
}  // namespace tabulon::chart::category_chart_test

namespace tabulon::chart::category_chart_test {
namespace {

// A measurer that counts its calls.
class CountingMeasure final : public TextMeasure {
 public:
  // Mutable because text_width is const in the interface and still has to count.
  mutable std::size_t calls = 0;
  float text_width(std::string_view text, float size, bool) const override {
    ++calls;
    return static_cast<float>(text.size()) * size * 0.5F;
  }
};

TEST(CategoryChart, WorkIsCapped) {
  ChartData data;
  for (int i = 0; i < 30'000; ++i) data.categories.push_back("c" + std::to_string(i));
  data.series = {series_of(Values(30'000, 1.0))};
  model::Chart chart = chart_of(ChartKind::ColumnClustered);
  CountingMeasure measure;
  Scene scene;
  layout_category_chart(scene, measure, chart, data, {0, 0, 400, 300}, false);
  // Bars stop at 20,000 of the 30,000 points. Labels have a lower cap of their own, since
  // measuring text is the work counted here.
  EXPECT_EQ(items_of<Rect>(scene).size(), 20'000U);
  EXPECT_LT(measure.calls, 2'100U);  // 2000 category labels measured, a few ticks and elisions

  // Markers of a long line series stop at 5000 however many distinct cells the points reach.
  data.categories.clear();
  data.series = {series_of(Values(20'000, 1.0), rgb(0x156082), ChartKind::LineMarkers)};
  // At 80,000 units for 20,000 points, neighbours lie about 4 units apart and the values cycle
  // through 0 to 99. The markers therefore do not fall on top of each other, and the count alone
  // ends them.
  for (std::size_t i = 0; i < 20'000; ++i) data.series[0].values[i] = static_cast<double>(i % 100);
  scene.clear();
  layout_category_chart(scene, measure, chart_of(ChartKind::LineMarkers), data, {0, 0, 80'000, 1'000}, false);
  EXPECT_EQ(items_of<Circle>(scene).size(), 5'000U);
}

}  // namespace
}  // namespace tabulon::chart::category_chart_test
