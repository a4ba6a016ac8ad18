// Charts from a workbook drawn into PNG pictures (via SVG and rsvg-convert), checked by
// reading pixels at points the scenes name. The pictures stay in the build folder.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "chart_data_parts.hpp"
#include "chart_fixture.hpp"
#include "svg_scene.hpp"
#include "tabulon/chart/sparkline.hpp"
#include "tabulon/core/picture.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::chart::picture_test {
namespace {

namespace fs = std::filesystem;
using testing::FixedMeasure;
using testing::items_of;

// Pixels per scene unit. The converter and Picture::at must use the same factor, or the pixels
// read would not lie under the scene's points.
constexpr float kZoom = 2;

// Four bytes a pixel, in rows from the top without padding. An empty rgba means that the picture
// could not be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  // The pixel under the scene point (x, y).
  [[nodiscard]] Rgba at(float x, float y) const {
    // The clamp keeps points on the far edge inside: x = 480 gives 960, which becomes 959. It
    // needs a picture of at least one pixel, so tests assert that rgba is not empty before they
    // call this.
    const int px = std::clamp(static_cast<int>(x * kZoom), 0, width - 1);
    const int py = std::clamp(static_cast<int>(y * kZoom), 0, height - 1);
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Writes name.svg and name.png beside the test program (in the build folder) and reads the
// PNG back.
Picture render(const Scene& scene, float width, float height, const std::string& name) {
  // Goes by the running program's own path, a Linux facility, so the result does not depend on the
  // working directory.
  const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "pictures";
  fs::create_directories(dir);
  const fs::path svg = dir / (name + ".svg"), png = dir / (name + ".png");
  // The stream is a temporary, closed at the end of this statement, so the SVG is complete before
  // the converter opens it.
  std::ofstream(svg) << testing::scene_svg(scene, width, height);
  // Without this, a failed conversion would leave the picture of an earlier run to be checked.
  fs::remove(png);
  const std::string command = "rsvg-convert --zoom=" + std::to_string(kZoom) + " -o '" + png.string() + "' '" +
                              svg.string() + "'";
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
  EXPECT_EQ(std::system(command.c_str()), 0) << command << " (rsvg-convert comes with librsvg2-bin)";
  std::ifstream file(png, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto decoded = core::decode_picture(bytes, core::PictureLimits{});
  if (!decoded) return {};
  return {static_cast<int>(decoded->width), static_cast<int>(decoded->height), std::move(decoded->rgba)};
}

::testing::AssertionResult close_to(Rgba got, Rgba want) {
  // Allows for rounding in drawing: a channel of 21 accepts 19 to 23. Alpha is not compared.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << int{got.r} << "," << int{got.g} << "," << int{got.b}
                                       << " wanted " << int{want.r} << "," << int{want.g} << "," << int{want.b};
}

class Picture_ : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may index both charts
  // without checking again.
  void SetUp() override {
    std::ifstream in(TABULON_TEST_DATA_DIR "/tests/data/picture_book.xlsx", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto imported = xlsx::read_xlsx(bytes.str());
    ASSERT_TRUE(imported) << imported.error().message;
    book_ = std::move(imported->workbook);
    ASSERT_EQ(book_.sheets[0]->charts.size(), 2U);
  }
  // Lays out at kWidth by kHeight, the size that must also be given to render.
  Scene scene_of(std::size_t i) const {
    const model::Chart& chart = book_.sheets[0]->charts[i];
    return layout_chart(chart, build_chart_data(book_, 0, chart), kWidth, kHeight, FixedMeasure{});
  }
  static constexpr float kWidth = 480, kHeight = 288;
  model::Workbook book_;
};

// Relies on the filled chart area being the first item of a scene.
Rgba background_of(const Scene& scene) { return *std::get<Rect>(scene.front()).fill; }

TEST_F(Picture_, ClusteredColumns) {
  const model::Chart& chart = book_.sheets[0]->charts[0];
  const ChartData data = build_chart_data(book_, 0, chart);
  ASSERT_EQ(data.series.size(), 3U);
  const Scene scene = scene_of(0);
  const Picture picture = render(scene, kWidth, kHeight, "column_chart");
  ASSERT_FALSE(picture.rgba.empty());
  std::size_t columns = 0;
  for (const Rect& r : items_of<Rect>(scene)) {
    const bool series_fill = std::ranges::any_of(data.series, [&](const SeriesData& s) { return r.fill == s.color; });
    if (!series_fill) continue;
    // Only the count leaves the keys out; their colour is checked below like that of the columns.
    columns += r.height > 10 ? 1 : 0;  // legend keys are small boxes of the same colours
    EXPECT_TRUE(close_to(picture.at(r.x + r.width / 2, r.y + r.height / 2), *r.fill)) << item_text(r);
  }
  // Three series of four points each.
  EXPECT_EQ(columns, 12U);
  // This corner lies in the margin, clear of plot and legend.
  EXPECT_TRUE(close_to(picture.at(2, kHeight - 2), background_of(scene)));
}

TEST_F(Picture_, PieSlices) {
  const Scene scene = scene_of(1);
  const Picture picture = render(scene, kWidth, kHeight, "pie_chart");
  ASSERT_FALSE(picture.rgba.empty());
  const std::vector<Wedge> wedges = items_of<Wedge>(scene);
  ASSERT_EQ(wedges.size(), 4U);
  for (const Wedge& w : wedges) {
    // Angles run clockwise from the top, hence sine for x and minus cosine for y. A slice from 0
    // to a quarter turn is sampled up and to the right, at 0.6 of the radius, away from its edges.
    const float middle = (w.start_angle + w.end_angle) / 2, r = 0.6F * w.outer_radius;
    EXPECT_TRUE(close_to(picture.at(w.cx + r * std::sin(middle), w.cy - r * std::cos(middle)), w.fill))
        << item_text(w);
  }
  // Just outside the circle, down and to the left, the plot shows the chart's background.
  const Wedge& w = wedges.front();
  // 0.75 both ways is 1.06 radii from the centre, just past the rim.
  EXPECT_TRUE(close_to(picture.at(w.cx - 0.75F * w.outer_radius, w.cy + 0.75F * w.outer_radius),
                       background_of(scene)));
}

TEST_F(Picture_, LineSparkline) {
  ASSERT_EQ(book_.sheets[0]->sparklines.size(), 1U);
  const model::Sparkline& line = book_.sheets[0]->sparklines.front();
  const auto values = series_numbers(book_, 0, line.source);
  const Rgba color = rgb(0x156082);
  // A white ground goes in first, so that the corner pixel checked at the end has a known colour.
  Scene scene{Rect{std::nullopt, 0, 0, 120, 24, 0, rgb(0xFFFFFF)}};
  for (ChartItem& item : sparkline_geometry(line.kind, values, color, line.markers, 120, 24)) scene.push_back(item);
  const Picture picture = render(scene, 120, 24, "line_sparkline");
  ASSERT_FALSE(picture.rgba.empty());
  const std::vector<Polyline> lines = items_of<Polyline>(scene);
  ASSERT_EQ(lines.size(), 1U);
  ASSERT_EQ(lines[0].points.size(), 4U);
  // With markers on, each of the four points has its circle, so the pixels read below lie under
  // both line and marker.
  EXPECT_EQ(items_of<Circle>(scene).size(), 4U);
  for (const Point& p : lines[0].points) EXPECT_TRUE(close_to(picture.at(p.x, p.y), color));
  EXPECT_TRUE(close_to(picture.at(1, 1), rgb(0xFFFFFF)));
}

}  // namespace
}  // namespace tabulon::chart::picture_test
