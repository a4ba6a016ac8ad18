/*
 * Checks the funnel and treemap layouts by running them on small one-series data and comparing the
 * rectangles and texts left in the scene. The data builder and the funnel helper feed the layouts,
 * and items_of picks one kind of scene item in drawing order, so indexes into the results depend
 * on that order. The tile-splitting function is also tested on its own, without a scene.
 */
#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "kinds.hpp"

namespace tabulon::chart::area_charts_test {
namespace {

using testing::FixedMeasure;
using testing::items_of;
using Values = std::vector<std::optional<double>>;

constexpr Rgba kSeries = rgb(0x156082);

ChartData data_of(Values values, std::vector<std::string> categories = {}) {
  return testing::one_series(std::move(values), std::move(categories), kSeries);
}

Scene funnel(const ChartData& data, PlotRect plot = {0, 0, 300, 90}, bool labels = true) {
  Scene scene;
  layout_funnel(scene, data, plot, labels, FixedMeasure{});
  return scene;
}

// Three rows share a height of 90, so each is 30 high with a 25.5 bar and 2.25 free above and
// below. Widths are proportional to the largest value: 60 of 100 gives 0.6 x 287.5 = 172.5.
TEST(Funnel, RowsOfCentredBars) {
  const Scene scene = funnel(data_of({100, 60, 30}, {"A", "B", "C"}));
  // The label column is 4.5 + 8 wide, leaving 287.5 for the bars.
  const std::vector<Rect> bars = items_of<Rect>(scene);
  ASSERT_EQ(bars.size(), 3U);
  const float widths[] = {287.5F, 172.5F, 86.25F};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(bars[i].y, 30 * static_cast<float>(i) + 2.25F) << i;
    EXPECT_FLOAT_EQ(bars[i].height, 25.5F) << i;
    EXPECT_NEAR(bars[i].width, widths[i], 1e-3) << i;
    EXPECT_NEAR(bars[i].x + bars[i].width / 2, 12.5F + 287.5F / 2, 1e-3) << i;
    EXPECT_EQ(bars[i].fill, kSeries);
  }
  const std::vector<Text> texts = items_of<Text>(scene);
  // Each row emits its value text first and then its category, so odd indexes are categories.
  ASSERT_EQ(texts.size(), 6U);
  EXPECT_EQ(texts[0].text, "100");
  EXPECT_EQ(texts[0].color, rgb(0xFFFFFF));
  EXPECT_EQ(texts[1].text, "A");
  EXPECT_FLOAT_EQ(texts[1].x, 6.5F);
  EXPECT_EQ(texts[1].halign, HAlign::Right);
}

TEST(Funnel, EmptyNegativeAndNarrowRows) {
  const Scene scene = funnel(data_of({100, -60, std::nullopt, 1}, {"A", "B", "C", "D"}), {0, 0, 300, 120});
  // The negative value still gets a bar, while the missing one gets none but keeps its row and the
  // text "0".
  EXPECT_EQ(items_of<Rect>(scene).size(), 3U);
  std::vector<std::string> texts;
  for (const Text& t : items_of<Text>(scene)) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"100", "A", "-60", "B", "0", "C", "1", "D"}));
  // The bar of 1 is narrower than its label: the label turns grey.
  EXPECT_EQ(items_of<Text>(scene)[6].color, rgb(0x595959));

  // Rows of 6 are too low for any text.
  const Scene crowded = funnel(data_of(Values(50, 1.0)), {0, 0, 300, 300});
  EXPECT_EQ(items_of<Rect>(crowded).size(), 50U);
  EXPECT_TRUE(items_of<Text>(crowded).empty());

  // Without a nonzero value there is nothing to scale the bars by, and the scene stays empty. A
  // plot only 4 wide is not drawn either.
  EXPECT_TRUE(funnel(data_of({0.0, std::nullopt})).empty());
  EXPECT_TRUE(funnel(data_of({1}), {0, 0, 4, 90}).empty());
}

TEST(Treemap, SquarifiedRows) {
  // The values add up to 24, the area of the 6 x 4 plot, so each value equals its tile's area. The
  // two 6s fill a column 12 / 4 = 3 wide; 4 and 3 then share a row 7 / 3 high in the remaining 3 x
  // 4, with widths 12 / 7 and 9 / 7.
  const std::vector<TreemapTile> tiles = squarify_tiles({6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4});
  ASSERT_EQ(tiles.size(), 7U);
  const auto near = [](const TreemapTile& t, const TreemapTile& want) {
    return t.index == want.index && std::abs(t.x - want.x) < 1e-9 && std::abs(t.y - want.y) < 1e-9 &&
           std::abs(t.width - want.width) < 1e-9 && std::abs(t.height - want.height) < 1e-9;
  };
  EXPECT_TRUE(near(tiles[0], {0, 0, 0, 3, 2}));
  EXPECT_TRUE(near(tiles[1], {1, 0, 2, 3, 2}));
  EXPECT_TRUE(near(tiles[2], {2, 3, 0, 12.0 / 7, 7.0 / 3}));
  EXPECT_TRUE(near(tiles[3], {3, 3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3}));
  double area = 0;
  for (const TreemapTile& t : tiles) area += t.width * t.height;
  EXPECT_NEAR(area, 24, 1e-9);

  // A single tile fills the whole rectangle, offset included. Equal values must keep their input
  // order.
  EXPECT_EQ(squarify_tiles({5}, {1, 2, 30, 40}), (std::vector<TreemapTile>{{0, 1, 2, 30, 40}}));
  const std::vector<TreemapTile> equal = squarify_tiles({2, 2, 2}, {0, 0, 9, 9});
  EXPECT_EQ(equal[0].index, 0U);
  EXPECT_EQ(equal[1].index, 1U);
  EXPECT_EQ(equal[2].index, 2U);
  // Zero, negative and missing values get no tile, and neither does any value in a rectangle
  // without height.
  EXPECT_TRUE(squarify_tiles({0, -1, std::nullopt}, {0, 0, 9, 9}).empty());
  EXPECT_TRUE(squarify_tiles({1}, {0, 0, 9, 0}).empty());
}

TEST(Treemap, TilesOfPositiveValuesOnly) {
  ChartData data = data_of({5, -2, 0, 3});
  data.point_colors = {rgb(0x111111), rgb(0x222222), rgb(0x333333), rgb(0x444444)};
  Scene scene;
  layout_treemap(scene, data, {0, 0, 80, 10}, false, FixedMeasure{});
  const std::vector<Rect> tiles = items_of<Rect>(scene);
  ASSERT_EQ(tiles.size(), 2U);
  // The first point takes the series colour in spite of its own entry in point_colors. The second
  // tile takes entry 3, its index in the data, not its place among the tiles.
  EXPECT_EQ(tiles[0].fill, kSeries);
  EXPECT_EQ(tiles[1].fill, rgb(0x444444));
  // 5 of a positive total of 8 takes 50 of the 80 units.
  EXPECT_FLOAT_EQ(tiles[0].width, 50);
  EXPECT_EQ(tiles[0].stroke, (Stroke{rgb(0xFFFFFF), 1.5F}));
}

TEST(Treemap, LabelsByTileSize) {
  struct Case {
    float width, height;
    std::vector<std::string> texts;
  };
  // Too narrow a tile gets no text, a low one only its category, and a higher one the value as
  // well.
  const Case cases[] = {{20, 100, {}}, {30, 20, {"Cat"}}, {30, 40, {"Cat", "7"}}};
  for (const Case& c : cases) {
    Scene scene;
    layout_treemap(scene, data_of({7}, {"Cat"}), {0, 0, c.width, c.height}, true, FixedMeasure{});
    std::vector<std::string> texts;
    for (const Text& t : items_of<Text>(scene)) texts.push_back(t.text);
    EXPECT_EQ(texts, c.texts) << c.width << " x " << c.height;
  }
  Scene scene;
  layout_treemap(scene, data_of({7}, {"Cat"}), {10, 20, 30, 40}, true, FixedMeasure{});
  const std::vector<Text> texts = items_of<Text>(scene);
  ASSERT_EQ(texts.size(), 2U);
  // Text starts 4 units in from the tile's corner, here (10, 20), and the value follows 12.6
  // lower.
  EXPECT_EQ((Point{texts[0].x, texts[0].y}), (Point{14, 24}));
  EXPECT_FLOAT_EQ(texts[1].y, 36.6F);
}

}  // namespace
}  // namespace tabulon::chart::area_charts_test
