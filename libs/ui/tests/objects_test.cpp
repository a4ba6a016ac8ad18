// The chart scene painter, the objects overlay and its hit tests, cell pictures and the object
// rectangles, read back from the recorded shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cells/pictures.hpp"
#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "icons/icons.hpp"
#include "paint/chart_view.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/png.hpp"

namespace tabulon::ui {
namespace {

using grid::RectF;
using paint::Shape;
using paint::ShapeKind;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr RectF kArea{0.0f, 0.0f, 1200.0f, 800.0f};

engine::Engine blank_engine() {
  engine::Engine engine;
  engine.new_workbook();
  return engine;
}

std::vector<std::uint8_t> png_of(int width, int height) {
  Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200)};
  return encode_png(image);
}

model::Anchor anchor_at(std::uint32_t row, std::uint32_t col, float w, float h, float dx = 0, float dy = 0) {
  return model::Anchor{{row, col}, dx, dy, w, h};
}

// One frame of an App gives the toolkit its fonts and the cache its window.
class PaintTest : public ::testing::Test {
 protected:
  PaintTest() : app_(blank_engine(), HostCallbacks{}) {
    platform_.run_frame(app_);
    cells::picture_cache().bind(platform_);
  }

  std::vector<const Shape*> of(ShapeKind kind) const {
    std::vector<const Shape*> out;
    for (const Shape& s : list_.shapes)
      if (s.kind == kind) out.push_back(&s);
    return out;
  }
  void view(const chart::Scene& scene, float scale, ImVec2 origin = {100.0f, 50.0f}) {
    list_.shapes.clear();
    paint::Painter painter(list_, kArea);
    paint::chart_view(painter, origin, scene, scale);
  }
  // The sheet's objects drawn at a zoom over the area.
  void draw(std::uint16_t zoom = 100, std::optional<std::uint32_t> selected = std::nullopt) {
    book_.sheet_mut(0)->zoom = zoom;
    geometry_ = grid::GridGeometry::build(*book_.sheet(0), kArea, 0, 0);
    list_.shapes.clear();
    paint::Painter painter(list_, geometry_->cells);
    grid::draw_objects(painter, grid::ObjectMarks{selected, std::nullopt, &paint::UiPalette::light()}, *geometry_,
                       book_, 0);
  }
  model::Sheet& sheet() { return *book_.sheet_mut(0); }

  HeadlessPlatform platform_;
  App app_;
  model::Workbook book_;
  paint::PaintList list_;
  std::optional<grid::GridGeometry> geometry_;
};

TEST_F(PaintTest, SectorsAreFansAndRingsOfTriangles) {
  EXPECT_EQ(paint::sector_segments(2 * kPi), 126u);
  EXPECT_EQ(paint::sector_segments(0.01f), 2u);
  EXPECT_EQ(paint::sector_segments(1000.0f), 400u);

  view({chart::Wedge{.cx = 50, .cy = 50, .outer_radius = 40, .start_angle = 0, .end_angle = 2 * kPi}}, 1.0f);
  std::vector<const Shape*> meshes = of(ShapeKind::FillMesh);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->points.size(), 2u * 127u);
  EXPECT_EQ(meshes[0]->indices.size(), 6u * 126u);

  const auto distances = [&](float scale, const chart::Wedge& w) {
    view({w}, scale);
    const Shape& mesh = *of(ShapeKind::FillMesh).at(0);
    const ImVec2 c(100.0f + w.cx * scale, 50.0f + w.cy * scale);
    std::vector<float> inner;
    for (std::size_t i = 1; i < mesh.points.size(); i += 2)
      inner.push_back(std::hypot(mesh.points[i].x - c.x, mesh.points[i].y - c.y));
    return inner;
  };
  // A doughnut slice leaves its hole; a pie slice fans from the centre.
  for (const float d : distances(2.0f, {.cx = 80, .cy = 80, .outer_radius = 60, .inner_radius = 30, .end_angle = 1}))
    EXPECT_NEAR(d, 60.0f, 1e-3f);
  for (const float d : distances(2.0f, {.cx = 80, .cy = 80, .outer_radius = 60, .end_angle = 1})) EXPECT_NEAR(d, 0.0f, 1e-4f);
}

TEST_F(PaintTest, AreaBandsFillAsQuadrilateralsAndConvexPolygonsAsOnePath) {
  const chart::Rgba blue = chart::rgb(0x2060C0);
  // Three upper points, then the three lower ones reversed: a band with a dip, not convex.
  view({chart::Polygon{.points = {{0, 10}, {50, 40}, {100, 0}, {100, 60}, {50, 60}, {0, 60}}, .fill = blue}}, 1.0f);
  ASSERT_EQ(of(ShapeKind::FillMesh).size(), 1u);
  EXPECT_TRUE(of(ShapeKind::FillConvex).empty());
  const std::vector<std::uint32_t> quads{0, 1, 4, 0, 4, 5, 1, 2, 3, 1, 3, 4};
  EXPECT_EQ(of(ShapeKind::FillMesh)[0]->indices, quads);

  view({chart::Polygon{.points = {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, .fill = blue}}, 1.0f);
  EXPECT_EQ(of(ShapeKind::FillConvex).size(), 1u);
  EXPECT_TRUE(of(ShapeKind::FillMesh).empty());
}

TEST_F(PaintTest, LinesKeepHalfAPointAndDashesFollowTheScale) {
  const chart::Polyline line{.points = {{0, 0}, {70, 0}}, .color = chart::rgb(0), .width = 1};
  for (const auto& [scale, width] : {std::pair{0.25f, 0.5f}, {1.0f, 1.0f}, {2.0f, 2.0f}}) {
    view({line}, scale);
    ASSERT_EQ(of(ShapeKind::Path).size(), 1u);
    EXPECT_FLOAT_EQ(of(ShapeKind::Path)[0]->thickness, width) << scale;
  }
  chart::Polyline dashed = line;
  dashed.dashed = true;
  view({dashed}, 2.0f);  // 140 points: dashes of 8 with gaps of 6
  const std::vector<const Shape*> dashes = of(ShapeKind::Path);
  ASSERT_EQ(dashes.size(), 10u);
  EXPECT_FLOAT_EQ(dashes[1]->points.front().x - dashes[0]->points.back().x, 6.0f);
  EXPECT_FLOAT_EQ(dashes[0]->points.back().x - dashes[0]->points.front().x, 8.0f);
}

TEST_F(PaintTest, ARotatedCentredLabelStaysOnItsAnchor) {
  view({chart::Text{.text = "Revenue", .x = 40, .y = 30, .size = 12, .angle = kPi / 2, .halign = chart::HAlign::Center,
                    .valign = chart::VAlign::Middle}},
       2.0f);
  const std::vector<const Shape*> texts = of(ShapeKind::TextAt);
  ASSERT_EQ(texts.size(), 1u);
  const Shape& t = *texts[0];
  EXPECT_FLOAT_EQ(t.size, 24.0f);
  EXPECT_FLOAT_EQ(t.c.x, 180.0f);  // turned about the anchor
  EXPECT_FLOAT_EQ(t.c.y, 110.0f);
  EXPECT_NEAR((t.a.x + t.b.x) / 2, 180.0f, 1e-3f);
  EXPECT_NEAR((t.a.y + t.b.y) / 2, 110.0f, 1e-3f);
  EXPECT_GT(t.b.x - t.a.x, 0.0f);
}

TEST_F(PaintTest, ShapesDrawByKindWithTheirTextDefaults) {
  const auto shape = [](std::uint32_t id, model::ShapeKind kind, model::Anchor at, std::string text = {}) {
    model::Shape s;
    s.id = id;
    s.kind = kind;
    s.anchor = at;
    s.text = std::move(text);
    return s;
  };
  sheet().shapes = {shape(1, model::ShapeKind::Line, anchor_at(1, 1, 100, 0)),
                    shape(2, model::ShapeKind::TextBox, anchor_at(4, 1, 160, 60), "Box"),
                    shape(3, model::ShapeKind::Rectangle, anchor_at(4, 5, 160, 60), "Rect")};
  draw();
  const grid::GridGeometry& g = *geometry_;
  const std::vector<const Shape*> lines = of(ShapeKind::Line);
  ASSERT_EQ(lines.size(), 1u);
  // Zero high: one sheet unit tall, so the line slopes down by that much.
  EXPECT_NEAR(lines[0]->b.y - lines[0]->a.y, g.scale, 1e-4f);
  EXPECT_FLOAT_EQ(lines[0]->thickness, 2.0f);

  static const Shape kMissing;
  const auto text = [&](std::string_view s) -> const Shape& {
    const auto it = std::ranges::find_if(list_.shapes, [&](const Shape& t) { return t.kind == ShapeKind::TextAt && t.text == s; });
    if (it != list_.shapes.end()) return *it;
    ADD_FAILURE() << "no text " << s;
    return kMissing;
  };
  const RectF box = grid::anchor_screen_rect(g, sheet(), sheet().shapes[1].anchor);
  const RectF rect = grid::anchor_screen_rect(g, sheet(), sheet().shapes[2].anchor);
  EXPECT_EQ(text("Box").color, paint::rgb(0, 0, 0));
  EXPECT_FLOAT_EQ(text("Box").a.x, box.left + 4);
  EXPECT_FLOAT_EQ(text("Box").a.y, box.top + 4);
  EXPECT_EQ(text("Rect").color, paint::rgb(255, 255, 255));
  EXPECT_NEAR((text("Rect").a.x + text("Rect").b.x) / 2, (rect.left + rect.right) / 2, 0.01f);
  EXPECT_NEAR((text("Rect").a.y + text("Rect").b.y) / 2, (rect.top + rect.bottom) / 2, 0.01f);
}

// Every kind of shape, once selected, shows the frame a person grabs it by: its outline and
// eight handles.
TEST_F(PaintTest, EverySelectedShapeShowsItsFrameAndHandles) {
  const paint::UiPalette& palette = paint::UiPalette::light();
  for (const model::ShapeKind kind : {model::ShapeKind::Rectangle, model::ShapeKind::Ellipse, model::ShapeKind::Line,
                                      model::ShapeKind::Arrow, model::ShapeKind::TextBox, model::ShapeKind::Icon}) {
    sheet().shapes = {model::Shape{.id = 5, .kind = kind, .anchor = anchor_at(3, 2, 120, 50), .text = "check"}};
    const auto handles = [&] {
      return std::ranges::count_if(list_.shapes, [&](const Shape& s) {
        return s.kind == ShapeKind::FillCircle && s.color == palette.button_fill;
      });
    };
    draw(100, 5);
    EXPECT_EQ(handles(), 8) << static_cast<int>(kind);
    const RectF r = grid::anchor_screen_rect(*geometry_, sheet(), sheet().shapes[0].anchor);
    EXPECT_TRUE(std::ranges::any_of(list_.shapes, [&](const Shape& s) {
      return s.kind == ShapeKind::StrokeRect && s.color == palette.edit_outline && s.a.x == r.left - 0.5f;
    })) << static_cast<int>(kind);
    draw(100, 6);
    EXPECT_EQ(handles(), 0) << static_cast<int>(kind);
  }
}

TEST_F(PaintTest, IconsByNameAndInkByPenWidthAndZoom) {
  model::Shape pie;
  pie.id = 1;
  pie.kind = model::ShapeKind::Icon;
  pie.anchor = anchor_at(1, 1, 48, 48);
  pie.text = "PIE CHART";
  model::Shape unknown = pie;
  unknown.id = 2;
  unknown.anchor = anchor_at(1, 4, 48, 48);
  unknown.text = "piechart";
  sheet().shapes = {pie, unknown};
  draw();
  ASSERT_EQ(of(ShapeKind::Icon).size(), 1u);
  EXPECT_EQ(of(ShapeKind::Icon)[0]->icon, static_cast<std::uint8_t>(IconKind::PieChart));
  EXPECT_EQ(of(ShapeKind::Icon)[0]->color, paint::rgb(0, 0, 0));

  model::Shape ink;
  ink.id = 3;
  ink.kind = model::ShapeKind::Ink;
  ink.anchor = anchor_at(2, 2, 100, 100);
  ink.text = "0,0;10,5;20,20;30,25;40,40";
  ink.fill = model::Color::rgb(0x050000);  // a 5-point pen
  sheet().shapes = {ink};
  for (const auto& [zoom, alpha] : {std::pair<std::uint16_t, unsigned>{200, 115}, {100, 255}}) {
    draw(zoom);
    const std::vector<const Shape*> strokes = of(ShapeKind::Path);
    ASSERT_EQ(strokes.size(), 1u) << zoom;
    EXPECT_EQ(strokes[0]->points.size(), 5u);
    EXPECT_EQ((strokes[0]->color >> IM_COL32_A_SHIFT) & 0xFF, alpha) << zoom;
    EXPECT_FLOAT_EQ(strokes[0]->thickness, 5.0f * geometry_->scale);
  }
}

TEST(InkPaths, StrokesAreReadAgainWhenTheirTextChangesAndDropWhenNoLongerDrawn) {
  model::Shape ink;
  ink.kind = model::ShapeKind::Ink;
  ink.text = "0,0;1,1";
  grid::InkPaths paths;
  EXPECT_EQ(paths.points(ink, 5).size(), 2u);
  ink.text = "0,0;1,1;2,2";  // the same record, changed in place
  EXPECT_EQ(paths.points(ink, 5).size(), 3u);
  paths.prune(6);
  EXPECT_EQ(paths.size(), 1u);  // drawn in the frame before
  paths.prune(7);
  EXPECT_EQ(paths.size(), 0u);
}

TEST_F(PaintTest, SlicerItemsFillTheirColumnsRowByRow) {
  const RectF r{100, 100, 300, 400};
  const grid::SlicerLayout two = grid::slicer_layout(r, 1.0f, 5, 2);
  ASSERT_EQ(two.items.size(), 5u);
  std::vector<float> tops;
  for (const RectF& item : two.items) tops.push_back(item.top);
  std::ranges::sort(tops);
  EXPECT_EQ(std::ranges::distance(tops.begin(), std::unique(tops.begin(), tops.end())), 3);
  EXPECT_FLOAT_EQ(two.items[0].top, 100 + 26 + 6);
  EXPECT_FLOAT_EQ(two.items[1].left, two.items[0].right + 3);
  EXPECT_FLOAT_EQ(two.clear.right, 300 - 6);
  const grid::SlicerLayout one = grid::slicer_layout(r, 1.0f, 5, 0);
  for (const RectF& item : one.items) EXPECT_FLOAT_EQ(item.left, 106);
}

TEST_F(PaintTest, ASlicersItemsAndClearButtonAreClicked) {
  engine::Engine& engine = app_.engine;
  ASSERT_TRUE(engine.run("range.setValues", engine::JsonValue::parse(
                                                R"({"range":"A1","values":[["Region"],["East"],["West"],["East"]]})")));
  ASSERT_TRUE(engine.run("insert.table", engine::JsonValue::parse(R"({"range":"A1:A4","name":"Sales"})")));
  ASSERT_TRUE(engine.run("insert.slicer", engine::JsonValue::parse(R"({"table":"Sales","at":"D2"})")));
  for (int i = 0; i < 3; ++i) platform_.run_frame(app_);
  const auto shown = [&]() -> const model::Sheet& { return *(*engine.active_document())->workbook->sheets[0]; };
  const grid::GridGeometry& g = *app_.grid->last_geometry;
  const model::Slicer& slicer = shown().slicers.at(0);
  const grid::SlicerLayout layout =
      grid::slicer_layout(grid::anchor_screen_rect(g, shown(), slicer.anchor), g.scale, 2, slicer.columns);
  const auto click = [&](const RectF& r) {
    platform_.inject(PointerMoved{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    platform_.inject(PointerButton{0, true, {}});
    platform_.run_frame(app_);
    platform_.inject(PointerButton{0, false, {}});
    platform_.run_frame(app_);
    platform_.run_frame(app_);
  };
  click(layout.items.at(1));
  ASSERT_TRUE(shown().slicers[0].selected.has_value());
  EXPECT_EQ(*shown().slicers[0].selected, std::vector<std::string>{"West"});
  EXPECT_EQ(app_.grid_panel.selected_chart, slicer.id);
  click(layout.clear);
  EXPECT_FALSE(shown().slicers[0].selected.has_value());
}

// A PivotTable slicer's items are its field's: a click on one filters the report.
TEST_F(PaintTest, APivotSlicersItemIsClicked) {
  engine::Engine& engine = app_.engine;
  ASSERT_TRUE(engine.run("range.setValues",
                         engine::JsonValue::parse(
                             R"({"range":"A1","values":[["Region","Sales"],["East",1],["West",2],["North",3]]})")));
  ASSERT_TRUE(engine.run("insert.pivotTable", engine::JsonValue::parse(
                                                  R"({"source":"A1:B4","destination":"D1","rows":"Region","values":"Sales"})")));
  ASSERT_TRUE(engine.run("insert.slicer", engine::JsonValue::parse(R"({"pivot":"PivotTable1","at":"H2"})")));
  for (int i = 0; i < 3; ++i) platform_.run_frame(app_);
  const auto shown = [&]() -> const model::Sheet& { return *(*engine.active_document())->workbook->sheets[0]; };
  const grid::GridGeometry& g = *app_.grid->last_geometry;
  const model::Slicer& slicer = shown().slicers.at(0);
  const grid::SlicerLayout layout =
      grid::slicer_layout(grid::anchor_screen_rect(g, shown(), slicer.anchor), g.scale, 3, slicer.columns);
  const RectF north = layout.items.at(1);  // East, North, West
  platform_.inject(PointerMoved{(north.left + north.right) / 2, (north.top + north.bottom) / 2});
  platform_.inject(PointerButton{0, true, {}});
  platform_.run_frame(app_);
  platform_.inject(PointerButton{0, false, {}});
  platform_.run_frame(app_);
  platform_.run_frame(app_);
  EXPECT_EQ(shown().slicers[0].selected, std::optional(std::vector<std::string>{"North"}));
  EXPECT_EQ(shown().value_at(1, 3), core::Value::text_from_str("North"));
  EXPECT_EQ(shown().value_at(2, 3), core::Value::text_from_str("Grand Total"));
}

TEST_F(PaintTest, ChartsAreHitAroundTheirEdgesAndPicturesOnlyInside) {
  sheet().charts = {model::Chart{.id = 7, .anchor = anchor_at(2, 1, 200, 100)}};
  sheet().images = {model::Image{8, anchor_at(2, 8, 100, 100), {1, 2, 3}, "image/png", ""}};
  draw();
  const grid::GridGeometry& g = *geometry_;
  const RectF chart = grid::anchor_screen_rect(g, sheet(), sheet().charts[0].anchor);
  const RectF picture = grid::anchor_screen_rect(g, sheet(), sheet().images[0].anchor);
  const auto hit = grid::object_at(g, sheet(), chart.right + 3, chart.top + 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, "chart");
  EXPECT_EQ(hit->rect, chart);
  EXPECT_FALSE(grid::object_at(g, sheet(), picture.right + 3, picture.top + 10));
  EXPECT_EQ(grid::object_at(g, sheet(), picture.right - 3, picture.top + 10)->kind, "image");
  // The picture's bytes are no picture: it waits as a grey panel.
  const bool grey = std::ranges::any_of(list_.shapes, [&](const Shape& s) {
    return s.kind == ShapeKind::FillRect && s.color == paint::rgb(0xE6, 0xE6, 0xE6) && s.a.x == picture.left;
  });
  EXPECT_TRUE(grey);
  // A selected chart gets its frame (eight handles) and outlines the cells its series read on
  // this sheet, not those on another.
  sheet().charts[0].series = {model::Series{.values = "$B$3:$B$6"}, model::Series{.values = "sheet1!C3:C6"},
                              model::Series{.values = "Other!D3:D6"}};
  draw(100, 7);
  EXPECT_EQ(of(ShapeKind::FillCircle).size(), 8u);
  std::vector<float> outlined;
  for (const Shape* s : of(ShapeKind::StrokeRect))
    if (s->thickness == 1.5f && s->color == paint::UiPalette::light().edit_outline) outlined.push_back(s->a.x);
  const float inside = 0.75f;
  EXPECT_EQ(outlined, (std::vector<float>{geometry_->col_x(1) + inside, geometry_->col_x(2) + inside}));
}

// A hidden object draws nothing and takes no click: the chart under a hidden shape is hit.
TEST_F(PaintTest, HiddenObjectsAreNeitherDrawnNorHit) {
  sheet().charts = {model::Chart{.id = 7, .anchor = anchor_at(2, 1, 200, 100)}};
  sheet().images = {model::Image{8, anchor_at(2, 8, 100, 100), {1, 2, 3}, "image/png", ""}};
  sheet().shapes = {model::Shape{.id = 9, .kind = model::ShapeKind::Ellipse, .anchor = anchor_at(2, 1, 60, 40)}};
  draw();
  const std::size_t all = list_.shapes.size();
  const RectF chart = grid::anchor_screen_rect(*geometry_, sheet(), sheet().charts[0].anchor);
  const RectF picture = grid::anchor_screen_rect(*geometry_, sheet(), sheet().images[0].anchor);
  EXPECT_EQ(grid::object_at(*geometry_, sheet(), chart.left + 5, chart.top + 5)->kind, "chart");
  sheet().charts[0].hidden = true;
  sheet().images[0].hidden = true;
  sheet().shapes[0].hidden = true;
  draw();
  EXPECT_TRUE(list_.shapes.empty()) << all;
  EXPECT_FALSE(grid::object_at(*geometry_, sheet(), chart.left + 5, chart.top + 5));
  EXPECT_FALSE(grid::object_at(*geometry_, sheet(), picture.left + 5, picture.top + 5));
  sheet().charts[0].hidden = false;
  draw();
  EXPECT_EQ(grid::object_at(*geometry_, sheet(), chart.left + 5, chart.top + 5)->id, 7u);
}

TEST_F(PaintTest, CellPicturesFitTheirCellOrShowThePlaceholder) {
  const RectF cell{10, 20, 74, 40};
  paint::Painter painter(list_, kArea);
  cells::cell_picture_texture(painter, cell, std::make_shared<const model::CellPicture>(model::CellPicture{png_of(1, 1)}));
  ASSERT_EQ(of(ShapeKind::Image).size(), 1u);
  const Shape& image = *of(ShapeKind::Image)[0];
  EXPECT_EQ(std::pair(image.a.x, image.a.y), std::pair(32.0f, 20.0f));
  EXPECT_EQ(std::pair(image.b.x, image.b.y), std::pair(52.0f, 40.0f));

  for (const std::vector<std::uint8_t>& bytes : {png_of(9000, 10), std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}}) {
    list_.shapes.clear();
    cells::cell_picture_texture(painter, cell, std::make_shared<const model::CellPicture>(model::CellPicture{bytes}));
    ASSERT_EQ(of(ShapeKind::Icon).size(), 1u);
    EXPECT_EQ(of(ShapeKind::Icon)[0]->color, cells::kPlaceholderColor);
    EXPECT_EQ(of(ShapeKind::Icon)[0]->a.x, 12.0f);
    EXPECT_TRUE(of(ShapeKind::Image).empty());
  }
}

TEST_F(PaintTest, ThePictureCacheEvictsOnlyPicturesUnusedForTwoFrames) {
  cells::PictureCache& cache = cells::picture_cache();
  const std::uint64_t before = cache.decodes();
  const std::vector<std::uint8_t> bytes = png_of(1, 1);
  std::vector<std::shared_ptr<const model::CellPicture>> pictures;
  for (int i = 0; i < 4097; ++i) pictures.push_back(std::make_shared<const model::CellPicture>(model::CellPicture{bytes}));
  const auto show = [&](std::size_t first, std::size_t count) {
    std::size_t shown = 0;
    for (std::size_t i = first; i < first + count; ++i)
      shown += cache.texture(cells::record_identity(pictures[i].get()), pictures[i]->data, pictures[i]).has_value();
    return shown;
  };
  // All on screen at once: the last finds no room and waits; the others stay.
  EXPECT_EQ(show(0, 4097), 4096u);
  EXPECT_EQ(cache.entries(), 4096u);
  EXPECT_EQ(show(0, 4096), 4096u);
  EXPECT_EQ(cache.decodes() - before, 4096u);
  // Two frames later the first ones may make room.
  platform_.run_frame(app_);
  platform_.run_frame(app_);
  EXPECT_EQ(show(4096, 1), 1u);
  EXPECT_EQ(cache.entries(), 4096u);

  // A later snapshot shares the record (as undo restores it): no new decode.
  const std::uint64_t decoded = cache.decodes();
  model::Sheet original("Sheet1");
  original.cell_pictures[{0, 0}] = pictures[4096];
  const model::Sheet restored = original;
  paint::Painter painter(list_, kArea);
  cells::cell_picture_texture(painter, RectF{0, 0, 64, 20}, restored.cell_pictures.at({0, 0}));
  EXPECT_EQ(cache.decodes(), decoded);
  EXPECT_EQ(of(ShapeKind::Image).size(), 1u);
}

TEST_F(PaintTest, AnchorRectanglesFollowTheZoom) {
  sheet().charts = {model::Chart{.id = 1, .anchor = anchor_at(3, 2, 120, 0, 10, 6)}};
  draw(100);
  const grid::GridGeometry at100 = *geometry_;
  const RectF r100 = grid::anchor_screen_rect(at100, sheet(), sheet().charts[0].anchor);
  EXPECT_NEAR(r100.height(), at100.scale, 1e-4f);  // 0 high: one unit
  draw(200);
  const grid::GridGeometry& at200 = *geometry_;
  const RectF r200 = grid::anchor_screen_rect(at200, sheet(), sheet().charts[0].anchor);
  EXPECT_NEAR(r200.left - at200.col_x(2), 2 * (r100.left - at100.col_x(2)), 1e-3f);
  EXPECT_NEAR(r200.top - at200.row_y(3), 2 * (r100.top - at100.row_y(3)), 1e-3f);
  EXPECT_NEAR(r200.width(), 2 * r100.width(), 1e-3f);
  EXPECT_NEAR(r200.height(), 2 * r100.height(), 1e-3f);
}

TEST_F(PaintTest, ChartPreviewsCentreInTheirTarget) {
  model::Chart chart{.id = 1, .anchor = anchor_at(0, 0, 400, 300)};
  chart.title = "Preview";
  const auto preview = [&](RectF target) {
    list_.shapes.clear();
    paint::Painter painter(list_, kArea);
    grid::chart_preview(painter, target, book_, 0, chart);
    float left = 1e9f, right = -1e9f;
    for (const Shape& s : list_.shapes) {
      EXPECT_EQ(s.clip, paint::intersect(kArea, target));
      if (s.kind == ShapeKind::FillRect || s.kind == ShapeKind::StrokeRect) left = std::min(left, s.a.x), right = std::max(right, s.b.x);
    }
    return std::pair{left, right};
  };
  // 600 x 150 for a 4 : 3 chart: scale 0.5, 200 wide, 200 of margin on each side.
  const auto [left, right] = preview(RectF{100, 100, 700, 250});
  EXPECT_NEAR(left - 100, 200, 1.0f);
  EXPECT_NEAR(700 - right, 200, 1.0f);
  preview(RectF{100, 100, 100, 250});
  EXPECT_TRUE(list_.shapes.empty());
  preview(RectF{100, 100, 50, 80});
  EXPECT_TRUE(list_.shapes.empty());
  // A chart without a size lays out at 1 x 1 and grows to the target.
  chart.anchor = anchor_at(0, 0, 0, 0);
  preview(RectF{0, 0, 100, 50});
  EXPECT_FALSE(list_.shapes.empty());
  for (const Shape& s : list_.shapes) {
    if (s.kind == ShapeKind::FillRect) {
      EXPECT_GE(s.a.x, 25.0f - 0.01f);
    }
  }
}

}  // namespace
}  // namespace tabulon::ui
