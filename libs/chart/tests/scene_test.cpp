/*
 * Checks the helpers that work on finished scene items: shortening text to a width, cutting items
 * to the image box, picking colours and printing a scene as text. The text tests swap in different
 * measurers, one with a fixed character width, one that records what it is asked and one that
 * answers NaN. The clipping tests compare the printed form of an item, so they also depend on the
 * format that the last test pins down.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "scene_ops.hpp"
#include "tabulon/model/color.hpp"

namespace tabulon::chart::scene_test {
namespace {

using testing::FixedMeasure;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Remembers the length of every text it measures.
class CountingMeasure final : public TextMeasure {
 public:
  // Mutable because text_width is const in the interface. Lengths are counted in characters, so
  // the ellipsis adds one here although it takes three bytes in UTF-8.
  mutable std::vector<std::size_t> lengths;
  float text_width(std::string_view text, float size, bool) const override {
    lengths.push_back(core::utf8_length(text));
    return static_cast<float>(lengths.back()) * size;
  }
};

class BrokenMeasure final : public TextMeasure {
 public:
  float text_width(std::string_view, float, bool) const override { return kNaN; }
};

TEST(ElideText, KeepsTheLongestPrefixThatFits) {
  const FixedMeasure measure;  // 5 units a character at size 10
  const std::string text = "Quarterly totals!";  // 17 characters, 85 wide
  struct Case { float width; std::string_view expected; };
  // At width 67 the thirteenth character would need 14 * 5 = 70 with the ellipsis, so twelve stay.
  // At 9.9 a lone ellipsis of 5 would fit, but the result is empty: an ellipsis never stands
  // without a character before it.
  const Case cases[] = {
      {85, "Quarterly totals!"},
      {67, "Quarterly to\u2026"},   // 12 characters and the ellipsis: 65
      {9.9F, ""},                   // one character and the ellipsis do not fit
      {4, ""},                      // not even the ellipsis
      {kNaN, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(elide_text(measure, text, 10, c.width), c.expected);
  }
  EXPECT_EQ(elide_text(measure, "", 10, 0), "");
  // A measurer answering NaN reads as width 0, so everything fits.
  EXPECT_EQ(elide_text(BrokenMeasure{}, text, 10, 1), text);
}

TEST(ElideText, LongTextsStartAtFourHundredCharacters) {
  const CountingMeasure measure;
  const std::string text(1000, 'x');
  // At size 1 each character is one unit wide, so 49 characters and the ellipsis fill the 50
  // exactly. A width equal to the limit still fits.
  EXPECT_EQ(elide_text(measure, text, 1, 50), std::string(49, 'x') + "\u2026");
  ASSERT_GE(measure.lengths.size(), 2U);
  EXPECT_EQ(measure.lengths[0], 1000U);
  EXPECT_EQ(measure.lengths[1], 400U);  // 399 characters and the ellipsis

  measure.lengths.clear();
  EXPECT_EQ(elide_text(measure, text, 1, 0.5F), "");
  // One call measures the whole text and 400 measure shorter tries. The work for a text that never
  // fits is thus bounded by the 400-character start and not by its length.
  EXPECT_EQ(measure.lengths.size(), 401U);
}

TEST(ElideText, CutsWholeCharacters) {
  const FixedMeasure measure;
  // At size 2 a character is one unit wide, so three characters and the ellipsis fill the 4. The
  // accented letters take two bytes each, so counting bytes would cut elsewhere or inside a
  // letter.
  EXPECT_EQ(elide_text(measure, "\u00e9t\u00e9 \u00e0 Z\u00fcrich", 2, 4), "\u00e9t\u00e9\u2026");
}

TEST(ClipItems, BoundsEveryItemToTheBox) {
  // The field out holds the printed item that survives, without its newline; an empty one means
  // that the item is dropped.
  struct Case { std::string_view name; ChartItem in; std::string_view out; };
  const Stroke thin{rgb(0), 1};
  // The box is 200 wide and 100 high. Rectangles are cut, and points of lines and polygons are
  // moved to the edge. Round items shrink instead: a wedge at (50, 40) with radius 100 gets 40,
  // its distance to the top, and a circle at x 195 gets 5. On the edge that distance is 0 and the
  // circle goes. Sizes are held in ranges too: strokes end at 50, lines are 0.1 to 50 wide, and
  // text is 1 to 200.
  const Case cases[] = {
      {"negative width", Rect{std::nullopt, 30, 10, -10, 20, 0, rgb(0xFF0000)}, "Rect 20,10 10x20 fill FF0000"},
      {"wholly left", Rect{std::nullopt, -50, 10, 20, 20, 0, rgb(0)}, ""},
      {"radius and stroke", Rect{Stroke{rgb(0), 80}, 190, 90, 40, 40, 9, std::nullopt},
       "Rect 190,90 10x10 radius 5 stroke 000000/50"},
      {"zero stroke", Rect{Stroke{rgb(0), 0}, 0, 0, 10, 10, kNaN, std::nullopt}, "Rect 0,0 10x10"},
      {"wedge radii", Wedge{std::nullopt, 50, 40, 100, 60, 0, 1, rgb(0)},
       "Wedge 50,40 r 40-40 angles 0,1 fill 000000"},
      {"wedge outside", Wedge{std::nullopt, 500, 40, 100, 0, 0, 1, rgb(0)}, ""},
      {"wedge angle NaN", Wedge{std::nullopt, 50, 40, 10, 0, kNaN, 1, rgb(0)}, ""},
      {"one-point line", Polyline{{{1, 1}}, rgb(0), 1, false}, ""},
      {"line at infinity", Polyline{{{1, 1}, {kInf, 2}}, rgb(0), 1, false}, ""},
      {"hairline", Polyline{{{1, 1}, {300, 2}}, rgb(0), 0, false}, "Polyline 000000 width 0.1 [2] 1,1 200,2"},
      {"heavy line", Polyline{{{1, 1}, {2, 2}}, rgb(0), 80, true}, "Polyline 000000 width 50 dashed [2] 1,1 2,2"},
      {"two-point polygon", Polygon{{{1, 1}, {2, 2}}, std::nullopt, rgb(0)}, ""},
      {"polygon", Polygon{{{-1, 1}, {2, 200}, {3, 3}}, thin, rgb(0)},
       "Polygon fill 000000 stroke 000000/1 [3] 0,1 2,100 3,3"},
      {"circle", Circle{thin, 195, 50, 20, std::nullopt}, "Circle 195,50 r 5 stroke 000000/1"},
      {"circle on the edge", Circle{thin, 0, 50, 20, std::nullopt}, ""},
      {"empty text", Text{.text = "", .x = 5, .y = 5}, ""},
      {"tiny text", Text{.text = "a", .x = 5, .y = 5, .size = 0.5F}, "Text \"a\" 5,5 size 1 000000 align lt"},
      {"huge text", Text{.text = "a", .x = -5, .y = 300, .size = 500}, "Text \"a\" 0,100 size 200 000000 align lt"},
      {"text angle NaN", Text{.text = "a", .x = 5, .y = 5, .angle = kNaN}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene clipped = clip_items({c.in}, 200, 100);
    EXPECT_EQ(scene_text(clipped), c.out.empty() ? std::string() : std::string(c.out) + "\n");
  }
}

TEST(ClipItems, KeepsTheOrderOfSurvivors) {
  Scene scene = {Text{.text = "a", .x = 1, .y = 1}, Polyline{{{1, 1}}, rgb(0), 1, false},
                 Circle{std::nullopt, 5, 5, 1, rgb(0)}, Text{.text = "b", .x = 2, .y = 2}};
  // The one-point line goes and the rest close up in order. The order matters because later items
  // are painted over earlier ones.
  scene = clip_items(std::move(scene), 10, 10);
  ASSERT_EQ(scene.size(), 3U);
  EXPECT_EQ(std::get<Text>(scene[0]).text, "a");
  EXPECT_TRUE(std::holds_alternative<Circle>(scene[1]));
  EXPECT_EQ(std::get<Text>(scene[2]).text, "b");
}

TEST(Palette, AccentsInTurnThenTinted) {
  EXPECT_EQ(palette_color(0), rgb(0x156082));
  EXPECT_EQ(palette_color(5), rgb(0x4EA72E));
  const model::Rgb8 light = model::apply_tint({0xE9, 0x71, 0x32}, 0.4);
  // Index 7 is one full round of six accents plus one, so it takes the second accent lightened by
  // 0.4.
  EXPECT_EQ(palette_color(7), (Rgba{light.r, light.g, light.b, 255}));
  EXPECT_NE(palette_color(7), rgb(0xE97132));
  // The colours repeat after 36, which is six rounds of the six accents.
  EXPECT_EQ(palette_color(36), palette_color(0));
}

TEST(Palette, LabelContrast) {
  EXPECT_EQ(label_color_on(rgb(0xFFFF00)), rgb(0x262626));
  EXPECT_EQ(label_color_on(rgb(0x0E2841)), rgb(0xFFFFFF));
  // A grey has the same value in all channels, 0x96 = 150, so its lightness is 150 too. The limit
  // itself counts as light and gets dark text.
  EXPECT_EQ(label_color_on(rgb(0x969696)), rgb(0x262626));  // lightness exactly 150
}

TEST(SceneText, OneLinePerItem) {
  Scene scene;
  push_text(scene, 200, 10, "Sales", 14, kTextGrey, HAlign::Center, VAlign::Top);
  // Empty text adds no item, so the printed scene below has two lines for three additions.
  push_text(scene, 0, 0, "", 14, kTextGrey, HAlign::Center, VAlign::Top);
  scene.emplace_back(Rect{Stroke{rgb(0xD9D9D9), 1}, 0, 0, 400, 300, 0, rgb(0xFFFFFF)});
  EXPECT_EQ(scene_text(scene),
            "Text \"Sales\" 200,10 size 14 595959 align ct\n"
            "Rect 0,0 400x300 fill FFFFFF stroke D9D9D9/1\n");
}

}  // namespace
}  // namespace tabulon::chart::scene_test
