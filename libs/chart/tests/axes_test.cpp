/*
 * Lays out axis frames around small areas and checks the returned plot rectangle together with the
 * lines and texts put into the scene. Scene items carry no role, so the helpers tell them apart by
 * colour (gridlines or base lines) and by alignment (which side of the plot a label belongs to).
 * Expected margins follow from the fixed character widths of the text measures, so a changed width
 * or padding shifts the numbers throughout.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "axes.hpp"
#include "chart_fixture.hpp"

namespace tabulon::chart::axes_test {
namespace {

using testing::FixedMeasure;
using testing::items_of;

constexpr Rgba kGrid = rgb(0xD9D9D9);
constexpr Rgba kBase = rgb(0xBFBFBF);

ValueAxis general(AxisScale scale) { return {axis_number_format("General"), scale}; }

// Keeps the drawing order, which the tests rely on when they index the result.
std::vector<Polyline> lines_in(const Scene& scene, Rgba color) {
  std::vector<Polyline> out;
  for (const Polyline& line : items_of<Polyline>(scene)) {
    if (line.color == color) out.push_back(line);
  }
  return out;
}

// The alignment pair stands for a label's role: centre and top for categories below the plot,
// right and middle for labels to its left, left and middle for the secondary axis.
std::vector<Text> texts_aligned(const Scene& scene, HAlign h, VAlign v) {
  std::vector<Text> out;
  for (const Text& t : items_of<Text>(scene)) {
    if (t.halign == h && t.valign == v) out.push_back(t);
  }
  return out;
}

// The plot is 200 wide for 20 categories, a slot of 10 each. Labels wider than that must be
// thinned to every k-th one, with k taken from the widest label plus 6.
TEST(AxesFrame, CategoryLabelsThinnedToTheirSlots) {
  // Five units per character makes the six-character labels 30 units wide.
  struct FivePerCharacter final : TextMeasure {
    float text_width(std::string_view text, float, bool) const override {
      return 5.0F * static_cast<float>(core::utf8_length(text));
    }
  } measure;
  std::vector<std::string> labels;
  // The zero padding gives every label six characters, so that only the replaced label 4 differs
  // in width.
  for (int i = 0; i < 20; ++i) labels.push_back("cat-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  labels[4] = "a label far too long for its slot";
  // Tick labels "0" .. "1": the widest, "0.2", is 15 units, so the left margin is 21.
  Scene scene;
  const PlotRect plot = layout_axes_frame(scene, measure, {0, 0, 225, 100}, CategoryAxis{labels},
                                          general({0, 1, 0.2}), std::nullopt, false, AxisStyle{true});
  ASSERT_EQ(plot, (PlotRect{21, 6.3F, 200, 100 - 22.9F}));
  // The widest measured label decides: ceil((165 + 6) / 10) = 18 positions per label.
  std::vector<Text> below = texts_aligned(scene, HAlign::Center, VAlign::Top);
  // With 18 positions per label only indexes 0 and 18 are left. The long label is itself skipped,
  // yet it still sets the spacing.
  ASSERT_EQ(below.size(), 2U);
  EXPECT_EQ(below[0].text, "cat-00");
  EXPECT_EQ(below[1].text, "cat-18");

  labels[4] = "cat-04";  // now every label is 30 units wide: ceil(36 / 10) = 4
  // Layout appends to the scene, so the first run's labels must go before the second is counted.
  scene.clear();
  (void)layout_axes_frame(scene, measure, {0, 0, 225, 100}, CategoryAxis{labels}, general({0, 1, 0.2}), std::nullopt,
                          false, AxisStyle{true});
  below = texts_aligned(scene, HAlign::Center, VAlign::Top);
  ASSERT_EQ(below.size(), 5U);
  for (std::size_t k = 0; k < below.size(); ++k) {
    EXPECT_EQ(below[k].text, labels[4 * k]);
    // Labels are centred in their own slot: for k = 1 that is 21 + 4.5 x 10 = 66.
    EXPECT_FLOAT_EQ(below[k].x, 21 + (4 * k + 0.5F) * 10);
    EXPECT_FLOAT_EQ(below[k].y, plot.bottom() + 3);
    // Shown labels are 40 apart, so a width of at most 38 leaves a gap between neighbours.
    EXPECT_LE(measure.text_width(below[k].text, 9, false), 38);
  }
}

TEST(AxesFrame, BaseAndZeroLines) {
  const FixedMeasure measure;
  const std::vector<std::string> none;
  // base_fraction is the height of the horizontal base line above the plot's bottom; zero_fraction
  // is the place of the vertical zero line across it, absent when none is expected. For -10 .. 30
  // zero lies at 10 / 40 = 0.25, and for X -4 .. 8 at 4 / 12.
  struct Case { const char* name; XAxis x; AxisScale y; float base_fraction; std::optional<float> zero_fraction; };
  const Case cases[] = {
      {"scale from 95: base line at the bottom", CategoryAxis{none}, {95, 100, 1}, 0, std::nullopt},
      {"scale through zero: base line at 0", CategoryAxis{none}, {-10, 30, 10}, 0.25F, std::nullopt},
      {"X -4..8: zero line a third across", general({-4, 8, 2}), {0, 1, 0.2}, 0, 1.0F / 3},
      {"X 2..10: no zero line", general({2, 10, 2}), {0, 1, 0.2}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    const PlotRect plot = layout_axes_frame(scene, measure, {0, 0, 300, 200}, c.x, general(c.y), std::nullopt, false, AxisStyle{true});
    const std::vector<Polyline> base = lines_in(scene, kBase);
    // Both lines share one colour and the base line comes first. The count is asserted because
    // base[1] is read below.
    ASSERT_EQ(base.size(), c.zero_fraction ? 2U : 1U);
    EXPECT_FLOAT_EQ(base[0].points[0].y, plot.bottom() - c.base_fraction * plot.height);
    EXPECT_EQ(base[0].points[0].x, plot.left);
    EXPECT_EQ(base[0].points[1].x, plot.right());
    if (c.zero_fraction) {
      EXPECT_NEAR(base[1].points[0].x, plot.left + *c.zero_fraction * plot.width, 1e-3);
      EXPECT_EQ(base[1].points[0].y, plot.top);
      EXPECT_EQ(base[1].points[1].y, plot.bottom());
    }
  }
}

TEST(AxesFrame, SecondaryAxisMarginIsLimitedAndHasNoGridlines) {
  const FixedMeasure measure;
  const std::vector<std::string> labels{"a", "b"};
  Scene scene;
  // "1000000" is 31.5 units wide: 37.5 wanted, limited to 0.3 x 100.
  const PlotRect plot = layout_axes_frame(scene, measure, {0, 0, 100, 100}, CategoryAxis{labels}, general({0, 1, 0.5}),
                                          general({0, 1e6, 5e5}), false, AxisStyle{true});
  // The limit leaves 100 - 30 = 70 for the plot's right edge; the labels start 4 beyond it, at 74.
  EXPECT_FLOAT_EQ(plot.right(), 70);
  EXPECT_EQ(lines_in(scene, kGrid).size(), 3U);  // the primary ticks only
  const std::vector<Text> right = texts_aligned(scene, HAlign::Left, VAlign::Middle);
  // Ticks run upwards, so the last label belongs to the axis maximum.
  ASSERT_EQ(right.size(), 3U);
  EXPECT_EQ(right.back().text, "1000000");
  EXPECT_FLOAT_EQ(right.back().x, 74);
}

TEST(AxesFrame, TooSmallAPlotIsReturnedButNotDrawn) {
  const FixedMeasure measure;
  const std::vector<std::string> labels{"a"};
  struct Case { float height; float plot_height; bool drawn; };
  // Top and bottom margins take 22.9 together, leaving 7.1 of 30 but only 3.1 of 26. The rectangle
  // comes back in both cases, so a caller has to check its size before drawing into it.
  for (const Case& c : {Case{30, 7.1F, true}, Case{26, 3.1F, false}}) {
    Scene scene;
    const PlotRect plot = layout_axes_frame(scene, measure, {0, 0, 200, c.height}, CategoryAxis{labels},
                                            general({0, 1, 0.5}), std::nullopt, false, AxisStyle{true});
    EXPECT_NEAR(plot.height, c.plot_height, 1e-5);
    EXPECT_EQ(!scene.empty(), c.drawn);
  }
}

TEST(AxesFrame, EmptyTickLabelKeepsItsGridline) {
  const FixedMeasure measure;
  const std::vector<std::string> none;
  Scene scene;
  // The zero section of the format is empty, so the 0 tick has no label.
  (void)layout_axes_frame(scene, measure, {0, 0, 200, 100}, CategoryAxis{none},
                          {axis_number_format("0;-0;"), {0, 2, 1}}, std::nullopt, false, AxisStyle{true});
  // The ticks 0, 1 and 2 each have a gridline, but only 1 and 2 have a text: an empty label is
  // left out rather than added as an empty item.
  EXPECT_EQ(lines_in(scene, kGrid).size(), 3U);
  const std::vector<Text> ticks = texts_aligned(scene, HAlign::Right, VAlign::Middle);
  ASSERT_EQ(ticks.size(), 2U);
  EXPECT_EQ(ticks[0].text, "1");
}

TEST(AxesFrame, HorizontalCategoriesRunUpwards) {
  const FixedMeasure measure;
  const std::vector<std::string> labels{"first", "second", "third"};
  Scene scene;
  const PlotRect plot = layout_axes_frame(scene, measure, {0, 0, 300, 100}, CategoryAxis{labels},
                                          general({0, 10, 2}), std::nullopt, true, AxisStyle{false});
  // "second" is 27 units: the left margin is 33; half of "10" (4.5) plus 2 on the right.
  EXPECT_EQ(plot, (PlotRect{33, 2, 300 - 33 - 6.5F, 100 - 18.6F}));
  // The style given here turns the gridlines off.
  EXPECT_TRUE(lines_in(scene, kGrid).empty());
  const std::vector<Text> rows = texts_aligned(scene, HAlign::Right, VAlign::Middle);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].text, "first");
  // Scene y grows downwards. The first of three rows is centred half a row, a sixth of the height,
  // above the bottom, and the later ones lie higher.
  EXPECT_FLOAT_EQ(rows[0].y, plot.bottom() - plot.height / 6);
  EXPECT_GT(rows[0].y, rows[2].y);
}

}  // namespace
}  // namespace tabulon::chart::axes_test
