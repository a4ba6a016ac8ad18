// The cell painter on recorded shapes: a hand-built workbook is painted into a pane and the
// shapes are read back.
#include <gtest/gtest.h>

#include "tabulon/model/formula.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "cells/cell_paint.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using grid::RectF;
using paint::Shape;
using paint::ShapeKind;

// The rectangle the grid geometry is laid out in. It also serves as the clip where a test paints
// straight into its own list, without a sheet.
constexpr RectF kArea{0.0f, 0.0f, 1000.0f, 700.0f};
constexpr ImU32 kBlack = paint::rgb(0, 0, 0);

engine::Engine engine_with_blank_book() {
  engine::Engine engine;
  engine.new_workbook();
  return engine;
}

// A pair lets EXPECT_EQ compare both coordinates at once and print both when they differ.
std::pair<float, float> xy(ImVec2 p) { return {p.x, p.y}; }

// Dereferences the parse result unchecked, so the address must be a valid A1 reference. Rows and
// columns count from 0: "C1" gives row 0, column 2.
core::CellRef at(std::string_view a1) { return *core::CellRef::parse_a1(a1); }

// Tests edit book_ through put(), style() or sheet(), call paint(), then compare the shapes left
// in list_ with rect(). The workbook is the fixture's own, not the one in app_'s engine, so edits
// go straight to the model without engine commands. Everything read back describes the last paint:
// after a change to a size, zoom or merge, paint() has to run again before rect() or the shape
// queries are used.
class CellPaintTest : public ::testing::Test {
 protected:
  // One frame of an App gives the toolkit its fonts, which text measurement needs.
  CellPaintTest() : app_(engine_with_blank_book(), HostCallbacks{}) { platform_.run_frame(app_); }

  model::Sheet& sheet() { return *book_.sheet_mut(0); }
  void put(std::string_view a1, core::Value value) { sheet().put_value(at(a1).row, at(a1).col, std::move(value)); }
  // Tests call this both before and after put() on the same cell, so setting a style must leave
  // the value alone and setting a value must leave the style alone.
  void style(std::string_view a1, model::Style s) {
    sheet().set_style_at(at(a1).row, at(a1).col, book_.styles.intern(std::move(s)));
  }
  static model::Style solid(std::uint32_t rrggbb) {
    model::Style s;
    s.fill.pattern = model::PatternType::Solid;
    s.fill.fg = model::Color::rgb(rrggbb);
    return s;
  }

  // Dereferences geometry_, which is empty until the first paint(). The merges are collected from
  // the otherwise complete context, so that call comes after the braces and before the context
  // reaches a painter.
  cells::CellPaintContext context() {
    cells::CellPaintContext ctx{book_, 0, *book_.sheet(0), *geometry_, palette_, &cf_, pane_, {}};
    cells::collect_pane_merges(ctx);
    return ctx;
  }
  // Paints the one pane of the sheet at a scroll offset (sheet units).
  void paint(float scroll_x = 0.0f, float scroll_y = 0.0f) {
    // Shapes do not add up over several paints, so counts and indexes refer to the latest one.
    list_.shapes.clear();
    // The tests change the sheet directly, without telling the cache, so each paint starts from an
    // empty one rather than from results worked out before the change.
    cf_ = {};
    geometry_ = grid::GridGeometry::build(*book_.sheet(0), kArea, scroll_x, scroll_y);
    pane_ = grid::visible_panes(*geometry_)[0];
    paint::Painter painter(list_, pane_.clip);
    cells::grid_paint_cells(painter, context());
  }
  // Paints, letting the frames that follow bake the characters met into the atlas.
  void paint_and_bake() {
    // Each round records the text first and runs the frame after it, because characters are met
    // while painting and baked by the frame.
    for (int frame = 0; frame < 3; ++frame) {
      paint();
      platform_.run_frame(app_);
    }
    // Replaces the shapes recorded while glyphs may still have been missing, so the positions read
    // back belong to the baked characters.
    paint();
  }
  // Needs an earlier paint(), whose geometry and pane it reuses, and at least one range in the
  // selection. It clears the list first, so afterwards the list holds overlay shapes and none of
  // the cells'. The rectangle handed over is that of the last range, the one that gets the
  // outline.
  void overlays(const engine::Selection& selection) {
    list_.shapes.clear();
    const core::RangeRef last = selection.ranges.back();
    paint::Painter painter(list_, geometry_->cells);
    cells::paint_cell_overlays(painter, context(), {selection, false, geometry_->range_rect(last)});
  }

  // The cell's rectangle as laid out by the last paint(), in the same coordinates as the recorded
  // shapes.
  RectF rect(std::string_view a1) const { return geometry_->cell_rect(at(a1).row, at(a1).col); }
  // Positions in the list are in drawing order, so a higher index is drawn later and lies on top.
  // Without a colour, every shape of the kind matches.
  std::vector<std::size_t> indexes(ShapeKind kind, std::optional<ImU32> color = {}) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < list_.shapes.size(); ++i)
      if (list_.shapes[i].kind == kind && (!color || list_.shapes[i].color == *color)) out.push_back(i);
    return out;
  }
  std::vector<Shape> shapes(ShapeKind kind, std::optional<ImU32> color = {}) const {
    std::vector<Shape> out;
    for (std::size_t i : indexes(kind, color)) out.push_back(list_.shapes[i]);
    return out;
  }
  std::vector<Shape> texts() const { return shapes(ShapeKind::TextAt); }
  // Looks for the text as drawn, which can differ from the cell's value: a number may have become
  // "#" characters and right-to-left text is in visual order. With several equal texts the first
  // one drawn is returned.
  std::optional<Shape> text(std::string_view s) const {
    for (const Shape& shape : texts())
      if (shape.text == s) return shape;
    return std::nullopt;
  }
  // Gridlines are recorded as filled rectangles, so direction is told by width: exactly 1 wide is
  // vertical, anything else in the gridline colour is horizontal. The exact comparison works
  // because the lines lie on whole points.
  std::vector<Shape> gridlines(bool vertical) const {
    std::vector<Shape> out;
    for (const Shape& s : shapes(ShapeKind::FillRect, palette_.gridline))
      if ((s.b.x - s.a.x == 1.0f) == vertical) out.push_back(s);
    return out;
  }

  HeadlessPlatform platform_;
  App app_;
  model::Workbook book_;
  engine::CondFormatCache cf_;
  std::optional<grid::GridGeometry> geometry_;
  grid::Pane pane_;
  paint::PaintList list_;
  const paint::UiPalette& palette_ = paint::UiPalette::light();
};

// ---------------------------------------------------------------------------------------
// Painting.

TEST_F(CellPaintTest, AHiddenColumnGetsNoGridlineAndNoText) {
  put("C1", core::Value::text_from_str("hidden"));
  // Index 2 is column C, as the list counts from 0.
  sheet().cols[2].hidden = true;
  paint();
  EXPECT_FALSE(text("hidden"));
  // One line left of each visible column plus the closing one; none doubled at C|D.
  const std::vector<Shape> lines = gridlines(true);
  std::set<float> xs;
  for (const Shape& s : lines) xs.insert(s.a.x);
  // last_col is inclusive. With columns 0 to 9 in the pane there are ten, of which nine are
  // visible; nine left lines and the closing one make 10, which is 9 - 0 + 1.
  EXPECT_EQ(lines.size(), pane_.last_col - pane_.first_col + 1);
  // Two lines at the same place would fall together in the set and make it smaller than the list.
  EXPECT_EQ(xs.size(), lines.size());
}

TEST_F(CellPaintTest, AMergeScrolledPastItsTopLeftIsPaintedByItsFirstVisibleCell) {
  sheet().merges.push_back(*core::RangeRef::parse_a1("A1:C10"));
  put("A1", core::Value::text_from_str("Title"));
  style("A1", solid(0xFF0000));
  paint(0.0f, 40.0f);  // rows 1 and 2 scrolled away
  // Makes sure that A1, which holds the value and the style, really is outside the pane. Otherwise
  // the checks below would pass without exercising the scrolled case.
  ASSERT_EQ(pane_.first_row, 2u);
  const std::vector<Shape> fills = shapes(ShapeKind::FillRect, paint::rgb(255, 0, 0));
  // One fill spans the merged area; painting it again for every visible cell of the merge would
  // give more.
  ASSERT_EQ(fills.size(), 1u);
  const RectF merged = geometry_->range_rect(*core::RangeRef::parse_a1("A1:C10"));
  EXPECT_EQ(fills[0].a.y, merged.top);
  EXPECT_EQ(fills[0].b.y, merged.bottom);
  EXPECT_EQ(fills[0].b.x, merged.right);
  EXPECT_TRUE(text("Title"));
}

TEST_F(CellPaintTest, AnUnfilledMergeIsWhiteInsideAndFillsCoverGridlines) {
  sheet().merges.push_back(*core::RangeRef::parse_a1("B2:C3"));
  style("E5", solid(0x00FF00));
  paint();
  const RectF merged = geometry_->range_rect(*core::RangeRef::parse_a1("B2:C3"));
  const std::vector<Shape> whites = shapes(ShapeKind::FillRect, paint::rgb(255, 255, 255));
  ASSERT_EQ(whites.size(), 1u);
  EXPECT_EQ(xy(whites[0].a), xy({merged.left + 0.5f, merged.top + 0.5f}));
  EXPECT_EQ(xy(whites[0].b), xy({merged.right - 0.5f, merged.bottom - 0.5f}));
  const std::vector<std::size_t> fill = indexes(ShapeKind::FillRect, paint::rgb(0, 255, 0));
  const std::vector<std::size_t> lines = indexes(ShapeKind::FillRect, palette_.gridline);
  ASSERT_EQ(fill.size(), 1u);
  // Compared with the highest gridline index, so the fill has to come after all gridlines and not
  // just after its neighbours.
  EXPECT_GT(fill[0], *std::max_element(lines.begin(), lines.end()));
}

TEST_F(CellPaintTest, AnErrorIsCentredUnderGeneral) {
  put("B2", core::Value::error(core::CellError::Div0));
  paint();
  const std::optional<Shape> shown = text("#DIV/0!");
  ASSERT_TRUE(shown);
  const RectF cell = rect("B2");
  EXPECT_NEAR((shown->a.x + shown->b.x) / 2, (cell.left + cell.right) / 2, 0.01);

  // Too wide for its column, it still keeps to its cell: only text runs on.
  sheet().cols[1].size = 20.0f;
  paint();
  ASSERT_TRUE(text("#DIV/0!"));
  EXPECT_EQ(text("#DIV/0!")->clip.left, rect("B2").left);
  EXPECT_EQ(text("#DIV/0!")->clip.right, rect("B2").right);
}

// ---------------------------------------------------------------------------------------
// Borders and overlays.

TEST_F(CellPaintTest, BothBordersOfASharedEdgeAreDrawnTheRightCellsLast) {
  model::Style thick, thin;
  thick.borders.right = {model::BorderStyle::Thick, {}};
  thin.borders.left = {model::BorderStyle::Thin, {}};
  style("B2", thick);
  style("C2", thin);
  paint();
  const float x = rect("B2").right;
  std::vector<std::pair<std::size_t, float>> edge;  // (index, width)
  // The borders leave their colour at its default, which is drawn black. The indexes come in
  // drawing order, so edge[0] is the line drawn first: the 3 point one of B2, with the 1 point one
  // of C2 over it.
  for (std::size_t i : indexes(ShapeKind::Line, kBlack)) {
    const Shape& s = list_.shapes[i];
    if (s.a.x == x && s.b.x == x) edge.emplace_back(i, s.thickness);
  }
  ASSERT_EQ(edge.size(), 2u);
  EXPECT_EQ(edge[0].second, 3.0f);
  EXPECT_EQ(edge[1].second, 1.0f);
}

TEST_F(CellPaintTest, DoubleBottomIsTwoThinLinesAndHairStaysDotsAtAnyZoom) {
  model::Style dbl, hair;
  dbl.borders.bottom = {model::BorderStyle::Double, {}};
  hair.borders.bottom = {model::BorderStyle::Hair, {}};
  style("B2", dbl);
  style("D2", hair);
  // At four times the size, a width or spacing that followed the zoom would differ clearly from
  // the fixed values expected below.
  sheet().zoom = 400;
  paint();
  const float y = rect("B2").bottom;
  std::vector<float> ys;
  for (const Shape& s : shapes(ShapeKind::Line, kBlack)) {
    EXPECT_EQ(s.thickness, 1.0f);
    ys.push_back(s.a.y);
  }
  // One line on each side of the edge. Each is 1 point thick, so they cover y - 2 to y - 1 and y +
  // 1 to y + 2, leaving a gap of 2 points.
  EXPECT_EQ(ys, (std::vector<float>{y - 1.5f, y + 1.5f}));
  const std::vector<Shape> dots = shapes(ShapeKind::FillCircle, kBlack);
  // Also guards dots.front() below, which needs a list that is not empty.
  ASSERT_GT(dots.size(), 10u);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    // Every dot has the same b.x, so it is a size here and not a position.
    EXPECT_EQ(dots[i].b.x, 0.5f);
    EXPECT_EQ(dots[i].a.y, y);
    if (i > 0) {
      EXPECT_FLOAT_EQ(dots[i].a.x - dots[i - 1].a.x, 2.0f);
    }
  }
  EXPECT_EQ(dots.front().a.x, rect("D2").left);
}

TEST_F(CellPaintTest, OneSelectedCellHasAnOutlineOnly) {
  paint();
  overlays(engine::Selection::single(at("B2")));
  // The active cell is left out of the shading, so a selection of that one cell has nothing to
  // shade. It needs no inner frame either, as the outline already surrounds it.
  EXPECT_TRUE(shapes(ShapeKind::FillRect, palette_.selection_fill).empty());
  EXPECT_TRUE(shapes(ShapeKind::StrokeRect, palette_.edit_outline).empty());
  const std::vector<Shape> bars = shapes(ShapeKind::FillRect, palette_.edit_outline);
  ASSERT_EQ(bars.size(), 5u);  // four outline bars and the fill handle's inner square
  const RectF cell = rect("B2");
  // The first bar is the left side: 2 points wide, from 1.5 outside the cell's edge to 0.5 inside,
  // and 1.5 longer than the cell at both ends so that it fills the corners.
  EXPECT_EQ(xy(bars[0].a), xy({cell.left - 1.5f, cell.top - 1.5f}));
  EXPECT_EQ(xy(bars[0].b), xy({cell.left + 0.5f, cell.bottom + 1.5f}));
}

TEST_F(CellPaintTest, TwoRangesAreShadedExceptTheActiveCellAndOnlyTheLastIsOutlined) {
  paint();
  engine::Selection sel;
  sel.ranges = {*core::RangeRef::parse_a1("B2:C3"), *core::RangeRef::parse_a1("E5:F6")};
  // The active cell lies in the first range while the outline goes round the last one, so it has
  // to be marked by a frame of its own.
  sel.active = sel.anchor = at("B2");
  overlays(sel);
  const RectF active = rect("B2");
  const RectF first = geometry_->range_rect(sel.ranges[0]);
  const RectF last = geometry_->range_rect(sel.ranges[1]);
  // The shading may be split into pieces in any way, so the test adds up their areas. If all cells
  // were equal, the sum would be 4 - 1 cells of B2:C3 plus 4 of E5:F6, that is 7. A part shaded
  // twice would make it too large.
  float shaded = 0.0f;
  for (const Shape& s : shapes(ShapeKind::FillRect, palette_.selection_fill)) {
    shaded += (s.b.x - s.a.x) * (s.b.y - s.a.y);
    // Strict comparisons let a piece touch the active cell's edge without counting as an overlap.
    const bool overlaps = s.a.x < active.right && s.b.x > active.left && s.a.y < active.bottom && s.b.y > active.top;
    EXPECT_FALSE(overlaps);
  }
  EXPECT_FLOAT_EQ(shaded, first.width() * first.height() - active.width() * active.height() +
                              last.width() * last.height());
  const std::vector<Shape> frame = shapes(ShapeKind::StrokeRect, palette_.edit_outline);
  ASSERT_EQ(frame.size(), 1u);
  // The frame runs half a point inside the active cell, unlike the outline, which reaches outside
  // its range.
  EXPECT_EQ(xy(frame[0].a), xy({active.left + 0.5f, active.top + 0.5f}));
  const std::vector<Shape> bars = shapes(ShapeKind::FillRect, palette_.edit_outline);
  ASSERT_GE(bars.size(), 4u);
  EXPECT_EQ(xy(bars[0].a), xy({last.left - 1.5f, last.top - 1.5f}));
}

// ---------------------------------------------------------------------------------------
// Appearance.

TEST_F(CellPaintTest, FillColoursFromPatternsAndConditionalFormats) {
  model::Style gray;
  gray.fill.pattern = model::PatternType::Gray125;
  style("A1", gray);
  model::Style solid_auto;
  solid_auto.fill.pattern = model::PatternType::Solid;
  style("A2", solid_auto);
  style("A3", solid(0xFF0000));
  style("A4", solid(0xFF0000));
  put("A3", core::Value::number(1));
  put("A4", core::Value::number(2));
  model::CondFormat scale;
  scale.ranges = {*core::RangeRef::parse_a1("A3:A4")};
  // The two values are the ends of the scale, 1 the minimum and 2 the maximum, so each cell takes
  // a pure end colour with no mixing. Both cells also have a red fill of their own, which the
  // conditional format must replace.
  scale.rule.kind = model::CfRule::ColorScale{
      {{model::CfValue{model::CfValue::Min{}}, model::Color::rgb(0x0000FF)},
       {model::CfValue{model::CfValue::Max{}}, model::Color::rgb(0x00FF00)}}};
  sheet().cond_formats.push_back(scale);

  const auto visual = [&](std::string_view a1) {
    return cells::cell_visual(book_, 0, *book_.sheet(0), at(a1).row, at(a1).col, &cf_);
  };
  EXPECT_TRUE(visual("A1").has_fill);
  EXPECT_EQ(visual("A1").fill, paint::rgb(191, 191, 191));
  // A solid pattern without a foreground colour counts as no fill.
  EXPECT_FALSE(visual("A2").has_fill);
  EXPECT_EQ(visual("A3").fill, paint::rgb(0, 0, 255));
  EXPECT_EQ(visual("A4").fill, paint::rgb(0, 255, 0));
  // The first argument is the number of icons in the set, the second the index from 0: 2 is the
  // middle of five. Index 7 in a set of three is out of range and gives a neutral grey.
  EXPECT_EQ(cells::icon_color(5, 2), paint::rgb(127, 108, 63));
  EXPECT_EQ(cells::icon_color(3, 7), paint::rgb(160, 160, 160));
}

TEST_F(CellPaintTest, DataBarsAndIconsInsideTheCell) {
  // Shapes go to a list of this test's own, so the indexes below follow the three calls: two
  // shapes for the data bar, one for the arrow and two for the rating.
  paint::PaintList list;
  paint::Painter painter(list, kArea);
  const RectF cell{10, 20, 110, 40};
  cells::paint_data_bar(painter, cell, {0.0f, {0, 0, 200}, true});  // empty, still outlined
  cells::paint_cf_icon(painter, cell, {"3Arrows", 2}, 1.0f);
  cells::paint_cf_icon(painter, cell, {"4Rating", 0}, 1.0f);
  ASSERT_EQ(list.shapes.size(), 5u);
  EXPECT_EQ(list.shapes[0].kind, ShapeKind::GradientRect);
  // A fraction of 0 gives a bar whose left and right edges coincide; the shape is still recorded,
  // and so is the outline after it.
  EXPECT_EQ(list.shapes[0].a.x, list.shapes[0].b.x);
  // The second colour equals the bar's colour moved three quarters of the way to white: 0 + 255 *
  // 0.75 gives 191, and 200 + 55 * 0.75 gives 241.
  EXPECT_EQ(list.shapes[0].color2, paint::rgb(191, 191, 241));
  EXPECT_EQ(list.shapes[1].kind, ShapeKind::StrokeRect);
  // The top arrow points up from the box's centre line: apex 6 points above it.
  const Shape& arrow = list.shapes[2];
  EXPECT_EQ(arrow.kind, ShapeKind::FillTriangle);
  EXPECT_EQ(arrow.color, paint::rgb(46, 158, 79));
  // The cell runs from 20 to 40, so its middle is 30 and the apex is at 30 - 6 = 24. Across, it
  // lies 8 points from the cell's left edge at 10.
  EXPECT_EQ(xy(arrow.a), xy({18.0f, 24.0f}));
  // A rating at the lowest index: a grey ring and a level bar of no height.
  EXPECT_EQ(list.shapes[3].kind, ShapeKind::StrokeCircle);
  EXPECT_EQ(list.shapes[3].color, paint::rgb(160, 160, 160));
  EXPECT_EQ(list.shapes[4].a.y, list.shapes[4].b.y);
}

// ---------------------------------------------------------------------------------------
// Text.

TEST_F(CellPaintTest, NumbersThatDoNotFitTurnIntoHashesAndNeverSpill) {
  sheet().cols[1].size = 75.0f;  // 60 points at 100 %
  put("B2", core::Value::number(1234567890123.0));
  put("B4", core::Value::number(123456789.25));
  model::Style two_places;
  two_places.num_fmt = model::make_format_code("0.00");
  style("B4", two_places);
  paint();
  const std::vector<Shape> shown = texts();
  ASSERT_EQ(shown.size(), 2u);
  const std::string& general = shown[0].text;
  // General may shorten a number, so either a shorter form or a row of "#" is accepted, but not
  // the full 13 digits. The format of B4 fixes two decimals and leaves no shorter form, so there
  // only "#" will do.
  EXPECT_TRUE(general.size() <= 11 || general.find_first_not_of('#') == std::string::npos) << general;
  EXPECT_NE(general, "1234567890123");
  EXPECT_EQ(shown[1].text.find_first_not_of('#'), std::string::npos) << shown[1].text;
  // C4 is empty, yet the clip does not reach into it.
  EXPECT_LE(shown[1].clip.right, rect("B4").right);
}

TEST_F(CellPaintTest, LongTextOverflowsIntoEmptyNeighboursAndHidesOnlyTheirGridlines) {
  const std::string long_text = "a text much longer than one column is wide";
  put("A1", core::Value::text_from_str(long_text));
  // Ends the run: the text may cross the empty B1 but stops at the filled C1.
  put("C1", core::Value::number(5));
  paint();
  std::optional<Shape> shown = text(long_text);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->clip.left, rect("A1").left);
  EXPECT_EQ(shown->clip.right, rect("C1").left);
  const std::vector<Shape> covers = shapes(ShapeKind::FillRect, palette_.grid_cell_fill);
  ASSERT_EQ(covers.size(), 1u);
  // A gridline fills the point before the floored cell edge, so these are the middles of the lines
  // at A|B and B|C. With an edge at 100 the line covers 99 to 100 and its middle is 99.5. The
  // cover must straddle the first line and end no later than the left side of the second, kept -
  // 0.5.
  const float hidden = std::floor(rect("B1").left) - 0.5f, kept = std::floor(rect("C1").left) - 0.5f;
  EXPECT_TRUE(covers[0].a.x < hidden && covers[0].b.x > hidden);
  EXPECT_LE(covers[0].b.x, kept - 0.5f);

  // A filled cell keeps the gridline: nothing covers it.
  style("A1", solid(0xFFFF00));
  paint();
  EXPECT_TRUE(shapes(ShapeKind::FillRect, palette_.grid_cell_fill).empty());
  ASSERT_TRUE(text(long_text));
  EXPECT_EQ(text(long_text)->clip.right, rect("C1").left);

  // An empty merged area stops it too.
  put("A5", core::Value::text_from_str(long_text));
  sheet().merges.push_back(*core::RangeRef::parse_a1("C5:D5"));
  paint();
  std::vector<float> rights;
  for (const Shape& s : texts())
    if (s.text == long_text) rights.push_back(s.clip.right);
  // Both texts end at column C, A1's at a filled cell and A5's at the merge, so the list must hold
  // the same position twice.
  EXPECT_EQ(rights, (std::vector<float>{rect("C1").left, rect("C5").left}));
}

TEST_F(CellPaintTest, RightAlignedTextOverflowsLeft) {
  const std::string long_text = "a text much longer than one column is wide";
  model::Style right;
  right.align.h = model::HAlign::Right;
  // The number stops the run to the left, so the text may cross the empty B1 but not enter A1.
  put("A1", core::Value::number(1));
  put("C1", core::Value::text_from_str(long_text));
  style("C1", right);
  paint();
  const std::optional<Shape> shown = text(long_text);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->clip.left, rect("B1").left);
  EXPECT_EQ(shown->clip.right, rect("C1").right);
  // The alignment still refers to the text's own cell: its right end stays one margin of 2.5 sheet
  // units, scaled, inside C1 however far it runs to the left.
  EXPECT_NEAR(shown->b.x, rect("C1").right - 2.5f * geometry_->scale, 0.01);
}

TEST_F(CellPaintTest, WhatTheTextShows) {
  put("A1", core::Value::text_from_str("first\nsecond"));
  put("A2", core::Value::number(0));
  put("A3", core::Value::number(0.0001));
  sheet().show_zeros = false;
  paint();
  std::vector<std::string> shown;
  for (const Shape& s : texts()) shown.push_back(s.text);
  // Without wrapping, a text with a line feed shows its first line. With zeros hidden A2 draws
  // nothing, while 0.0001 is small but not zero and stays.
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "0.0001"}));
}

TEST_F(CellPaintTest, TheFormulaViewShowsTheInterfaceLanguagesForm) {
  for (const auto& [row, text] : {std::pair{0u, "=SUM(1.5,2)"}, std::pair{1u, "=_xludf.MYFUNC(1)"}}) {
    model::Cell cell = model::Cell::from_formula(model::Formula::parse(text));
    cell.value = core::Value::text_from_str("r");  // a result, as after a recalculation
    sheet().set_cell(row, 0, std::move(cell));
  }
  sheet().show_formulas = true;
  set_frame_language(Language::Spanish);
  paint();
  // The language is not part of the fixture and stays set until changed, so it is put back before
  // any check and later tests paint in English.
  set_frame_language(Language::English);
  std::vector<std::string> shown;
  for (const Shape& s : texts()) shown.push_back(s.text);
  // In Spanish the decimal point becomes a comma and the argument separator a semicolon. The
  // prefix of the user-defined function is dropped from the display.
  EXPECT_EQ(shown, (std::vector<std::string>{"=SUMA(1,5;2)", "=MYFUNC(1)"}));
}

// A formula shown as text stays readable when wider than its column, whatever it yields: it
// reads from its "=" at the left, runs on over an empty neighbour and is clipped by a filled
// one, never turned into "#".
TEST_F(CellPaintTest, AShownFormulaWiderThanItsColumnIsTextNeverHashes) {
  const std::string formula = "=ROUND(1234.5678*3,2)+100000";
  // The same formula goes into B1, whose neighbour C1 stays empty, and into B3, whose neighbour C3
  // is filled below.
  for (const std::uint32_t row : {0u, 2u}) {
    model::Cell cell = model::Cell::from_formula(model::Formula::parse(formula));
    // The result is a number, which as a displayed value could turn into "#" when too wide. The
    // formula view must go by the formula's text instead.
    cell.value = core::Value::number(103803.7);
    sheet().set_cell(row, 1, std::move(cell));
  }
  put("C3", core::Value::number(1));
  sheet().show_formulas = true;
  paint();
  std::vector<Shape> shown;
  for (const Shape& s : texts())
    if (s.text == formula) shown.push_back(s);
  ASSERT_EQ(shown.size(), 2u) << (texts().empty() ? "" : texts()[0].text);
  EXPECT_EQ(shown[0].clip.left, rect("B1").left);
  EXPECT_GT(shown[0].clip.right, rect("B1").right);
  EXPECT_EQ(shown[1].clip.left, rect("B3").left);
  EXPECT_LE(shown[1].clip.right, rect("B3").right);
}

TEST_F(CellPaintTest, WrappedTextStaysInItsCellAndCentreAcrossSpansItsRun) {
  model::Style wrap;
  wrap.align.wrap = true;
  wrap.align.v = model::VAlign::Top;
  // Tall enough for several lines, so the row's height does not hide the wrapping that is counted
  // below.
  sheet().rows[0].size = 100.0f;
  style("A1", wrap);
  put("A1", core::Value::text_from_str("several short words that need more than one line"));
  model::Style across;
  across.align.h = model::HAlign::CenterAcross;
  style("B3", across);
  // The empty cells to the right with the same alignment extend the span, so the text of B3 is
  // centred over B3:D3 and not within B3.
  style("C3", across);
  style("D3", across);
  put("B3", core::Value::text_from_str("Head"));
  paint();
  const RectF a1 = rect("A1");
  int lines = 0;
  // Each wrapped line is a text shape of its own, which is why counting shapes counts lines.
  for (const Shape& s : texts()) {
    if (s.text == "Head") continue;
    ++lines;
    EXPECT_GE(s.a.x, a1.left);
    EXPECT_LE(s.clip.right, a1.right);
  }
  EXPECT_GT(lines, 1);
  const std::optional<Shape> head = text("Head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->clip.right, rect("D3").right);
  EXPECT_NEAR((head->a.x + head->b.x) / 2, (rect("B3").left + rect("D3").right) / 2, 0.01);
}

TEST_F(CellPaintTest, CheckboxesAndNoteMarkers) {
  model::Style box;
  box.num_fmt = model::make_format_code("checkbox");
  style("A1", box);
  style("A2", box);
  put("A1", core::Value::boolean(true));
  put("A2", core::Value::text_from_str("abc"));
  sheet().comments[at("C3")] = model::Comment{};
  model::Comment thread;
  thread.threaded = true;
  sheet().comments[at("D3")] = thread;
  paint();
  // The one green fill is the ticked box of A1. A2 has the same format but holds no boolean, so it
  // shows its text and no box.
  EXPECT_EQ(shapes(ShapeKind::FillRect, paint::rgb(16, 124, 65)).size(), 1u);
  std::vector<std::string> shown;
  for (const Shape& s : texts()) shown.push_back(s.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"abc"}));
  const std::vector<Shape> red = shapes(ShapeKind::FillTriangle, paint::rgb(208, 46, 46));
  const std::vector<Shape> purple = shapes(ShapeKind::FillTriangle, paint::rgb(136, 85, 200));
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(purple.size(), 1u);
  // The marker's first corner is the cell's top right corner. Its colour tells a plain note, red,
  // from a threaded comment, purple.
  EXPECT_EQ(xy(red[0].a), xy({rect("C3").right, rect("C3").top}));
  EXPECT_EQ(xy(purple[0].a), xy({rect("D3").right, rect("D3").top}));
}

TEST_F(CellPaintTest, ShrinkToFitNeverGoesBelowOnePoint) {
  sheet().cols[0].size = 2.0f;
  model::Style shrink;
  shrink.align.shrink = true;
  style("A1", shrink);
  // Fitting 400 characters into 2 units would call for a size far below 1, so the lower limit
  // decides, and the text is still drawn.
  put("A1", core::Value::text_from_str(std::string(400, 'w')));
  paint();
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].size, 1.0f);
}

TEST_F(CellPaintTest, SlantedTextRestsOnTheBottomOrTopMargin) {
  sheet().rows[0].size = 120.0f;
  sheet().rows[1].size = 120.0f;
  for (const auto& [a1, degrees] : {std::pair{"A1", 45}, std::pair{"A2", -45}}) {
    model::Style slant;
    slant.align.rotation = static_cast<std::int16_t>(degrees);
    style(a1, slant);
    put(a1, core::Value::text_from_str("Slanted"));
  }
  paint();
  const std::vector<Shape> shown = texts();
  ASSERT_EQ(shown.size(), 2u);
  const float pad = 2.5f * geometry_->scale;
  // Half the height of the upright box round the rotated text; a and b give the box before
  // rotation, c its centre. With w = 40 and h = 12 at 45 degrees this is (40 + 12) * 0.707 / 2,
  // about 18.4.
  const auto half_height = [](const Shape& s) {
    const float w = s.b.x - s.a.x, h = s.b.y - s.a.y;
    return (w * std::fabs(std::sin(s.angle)) + h * std::fabs(std::cos(s.angle))) / 2.0f;
  };
  // The sign turns round: the cell's rotation counts upwards as positive, while on the screen y
  // grows downwards.
  EXPECT_NEAR(shown[0].angle, -std::numbers::pi_v<float> / 4.0f, 1e-5);
  // Text slanting up rests its lowest point on the bottom margin; in A2, slanting down, the
  // highest point hangs from the top margin.
  EXPECT_NEAR(shown[0].c.y + half_height(shown[0]), rect("A1").bottom - pad, 0.01);
  EXPECT_NEAR(shown[1].c.y - half_height(shown[1]), rect("A2").top + pad, 0.01);
}

TEST_F(CellPaintTest, GridlinesAreOnePointOnWholePointsAtAnyZoom) {
  sheet().zoom = 110;  // column edges fall between whole points
  paint();
  const std::vector<Shape> vertical = gridlines(true), horizontal = gridlines(false);
  ASSERT_FALSE(vertical.empty());
  ASSERT_FALSE(horizontal.empty());
  for (const Shape& line : vertical) {
    // If a column's edge falls at 70.4, its line covers 69 to 70.
    EXPECT_EQ(line.a.x, std::floor(line.a.x));
    EXPECT_EQ(line.b.x - line.a.x, 1.0f);
  }
  for (const Shape& line : horizontal) {
    EXPECT_EQ(line.a.y, std::floor(line.a.y));
    EXPECT_EQ(line.b.y - line.a.y, 1.0f);
  }
  // The line at a cell's left edge is the point column just before it.
  EXPECT_EQ(vertical[1].b.x, std::floor(rect("B1").left));
}

// Column widths count digits of the normal font, 7 units each: what fits in the producer's
// column fits here, whatever the width of our face's digits.
TEST_F(CellPaintTest, NumbersAndDatesFitColumnsMadeForThem) {
  struct Case {
    const char* cell;
    double value;
    const char* format;
    float width;  // sheet units; 0 keeps the default
    const char* shown;
  };
  // The default column takes the eight digits of A1, 8 * 7 = 56 units, but not the nine of A2, 63
  // units, where General falls back to an exponent. The dates are stored as day numbers, 45356
  // being 3/5/2024.
  const Case kCases[] = {
      {"A1", 12345678, "General", 0, "12345678"},
      {"A2", 123456789, "General", 0, "1.23E+08"},
      {"A3", 45356, "m/d/yyyy", 0, "3/5/2024"},
      {"C4", 39181, "mm/dd/yyyy", 75, "04/09/2007"},
      {"E5", 1234.5, "#,##0.00", 0, "1,234.50"},
  };
  for (const Case& c : kCases) {
    if (c.width > 0) sheet().cols[at(c.cell).col].size = c.width;
    put(c.cell, core::Value::number(c.value));
    model::Style style_of;
    style_of.num_fmt = model::make_format_code(c.format);
    style(c.cell, style_of);
  }
  paint();
  // Both side margins together, 2.5 sheet units each, scaled like the cells.
  const float pad2 = 5.0f * geometry_->scale;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cell);
    const std::optional<Shape> shown = text(c.shown);
    ASSERT_TRUE(shown);
    // Its drawn box, advances scaled, stays inside the cell's margins.
    EXPECT_LE(shown->b.x - shown->a.x, rect(c.cell).width() - pad2 + 0.01f);
    EXPECT_LE(shown->b.x, rect(c.cell).right);
  }

  // Too narrow for the date, the column shows "#" characters.
  sheet().cols[2].size = 60.0f;
  paint();
  const std::vector<Shape> shown = texts();
  // The other cells still show their values, so one matching text is enough. The check for an
  // empty text is needed because it contains no character other than "#" either.
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Shape& t) {
    return !t.text.empty() && t.text.find_first_not_of('#') == std::string::npos;
  }));
  EXPECT_FALSE(text("04/09/2007"));
}

TEST_F(CellPaintTest, ALineKeepsItsGlyphsInsideTightRows) {
  struct Case {
    const char* cell;
    float row_points;  // the row's height in points
    float font_points;
    model::VAlign v;
  };
  const Case kCases[] = {
      {"A1", 13, 11, model::VAlign::Bottom}, {"A2", 13, 14, model::VAlign::Bottom},
      {"A3", 13, 11, model::VAlign::Top},    {"A4", 15, 11, model::VAlign::Top},
      {"A5", 13, 11, model::VAlign::Center},
  };
  for (const Case& c : kCases) {
    // Sizes on the sheet are in units of 1/96 inch and points are 1/72, hence the 4/3: 13 points
    // make about 17.3 units.
    sheet().rows[at(c.cell).row].size = c.row_points * 4.0f / 3.0f;
    sheet().rows[at(c.cell).row].custom = true;
    model::Style look;
    look.font.size = c.font_points;
    look.align.v = c.v;
    style(c.cell, look);
    put(c.cell, core::Value::text_from_str("Agility"));
  }
  paint();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cell);
    const RectF cell = rect(c.cell);
    const std::vector<Shape> shown = texts();
    // All cells hold the same word, so the line is found by its clip, which starts at the top of
    // its own row.
    const auto it = std::find_if(shown.begin(), shown.end(), [&](const Shape& t) { return t.clip.top == cell.top; });
    ASSERT_NE(it, shown.end());
    // The line's box runs from its ascent to its descent: the feet stay above the row's
    // bottom whenever the row is at least as tall as the text, and a top-aligned line's
    // ascenders below its top.
    const bool top_in = it->a.y >= cell.top, feet_in = it->b.y <= cell.bottom;
    // Read as "unless bottom-aligned, the top must be inside". The 14 point text of A2 is taller
    // than its 13 point row and may lose its top, while the centred A5 has to satisfy both checks.
    EXPECT_TRUE(c.v == model::VAlign::Bottom || top_in) << it->a.y << " above " << cell.top;
    EXPECT_TRUE(c.v == model::VAlign::Top || feet_in) << it->b.y << " below " << cell.bottom;
  }
}

TEST_F(CellPaintTest, RightToLeftTextIsDrawnInVisualOrder) {
  const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";
  put("A1", core::Value::text_from_str(shalom));
  put("A2", core::Value::text_from_str("abc \u05D0\u05D1 def"));
  put("A3", core::Value::text_from_str("plain"));
  model::Style wrapped;
  wrapped.align.wrap = true;
  style("A4", wrapped);
  // The wrapped line is reversed as a whole: its two words change places as well as the letters
  // within them.
  put("A4", core::Value::text_from_str("\u05D0\u05D1 \u05D2\u05D3"));
  paint_and_bake();
  // Under General alignment a right-to-left paragraph starts at the cell's right.
  const float pad = 2.5f * geometry_->scale;
  ASSERT_TRUE(text("abc \u05D1\u05D0 def"));
  EXPECT_NEAR(text("abc \u05D1\u05D0 def")->a.x, rect("A2").left + pad, 0.01);
  ASSERT_TRUE(text("\u05DD\u05D5\u05DC\u05E9"));
  EXPECT_NEAR(text("\u05DD\u05D5\u05DC\u05E9")->b.x, rect("A1").right - pad, 0.01);
  EXPECT_TRUE(text("plain"));
  EXPECT_TRUE(text("\u05D3\u05D2 \u05D1\u05D0"));

  // Drawn, the glyph of the first character in reading order is the rightmost of its cell.
  const std::optional<Shape> shown = text("\u05DD\u05D5\u05DC\u05E9");
  ASSERT_TRUE(shown);
  ImFont* font = font_for_family(shown->family, shown->size);
  // Returns null for a character the font lacks, where the ordinary lookup would hand back a
  // substitute glyph and hide the gap.
  const ImFontGlyph* first = font->FindGlyphNoFallback(0x05E9);
  ASSERT_NE(first, nullptr);
  paint::PaintList one;
  one.shapes.push_back(*shown);
  // A draw list outside any window has to be prepared by hand: the reset gives it its first
  // command, and the clip rectangle and the font atlas texture must be in place before text is
  // added.
  ImDrawList draw(ImGui::GetDrawListSharedData());
  draw._ResetForNewFrame();
  draw.PushClipRectFullScreen();
  draw.PushTextureID(ImGui::GetIO().Fonts->TexID);
  paint::replay(one, draw);
  float first_left = -1.0f, rightmost = -1.0f;
  for (int v = 0; v + 3 < draw.VtxBuffer.Size; v += 4) {  // one quad per glyph
    // The first vertex of each quad is its top left corner, so its texture coordinates identify
    // the glyph and its x is the glyph's left edge.
    const ImDrawVert& corner = draw.VtxBuffer[v];
    rightmost = std::max(rightmost, corner.pos.x);
    if (corner.uv.x == first->U0 && corner.uv.y == first->V0) first_left = corner.pos.x;
  }
  // Still -1 if no quad carried the glyph's texture coordinates, which would mean the letter was
  // not drawn.
  ASSERT_GE(first_left, 0.0f);
  EXPECT_EQ(first_left, rightmost);
}

TEST_F(CellPaintTest, CjkTextDrawsWithRealGlyphs) {
  const std::string cjk = "\u6F22\u5B57\u30C6\u30B9\u30C8\uD55C";  // Han, katakana, hangul
  put("B2", core::Value::text_from_str(cjk));
  paint_and_bake();
  ASSERT_TRUE(text(cjk));
  ImFont* font = font_for_family(text(cjk)->family, text(cjk)->size);
  ASSERT_NE(font, nullptr);
  std::size_t i = 0;
  while (i < cjk.size()) {
    // Moves i past the decoded character, which is what ends the loop. The characters here take
    // three bytes each, so six steps cover 18 bytes.
    const char32_t c = core::decode_utf8(cjk, i);
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
    ASSERT_NE(glyph, nullptr) << std::hex << static_cast<std::uint32_t>(c);
    // A glyph of no width would pass the null check and still leave the characters on top of each
    // other.
    EXPECT_GT(glyph->AdvanceX, 0.0f);
  }
}

}  // namespace
}  // namespace tabulon::ui
