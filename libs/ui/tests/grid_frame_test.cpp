#include <gtest/gtest.h>

#include <algorithm>

#include "grid/grid_state.hpp"
#include "grid/sheet_overlays.hpp"
#include "paint/ui_palette.hpp"
#include "blank_book.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using grid::RectF;
using paint::Shape;
using paint::ShapeKind;

class GridFrameTest : public ::testing::Test {
 protected:
  GridFrameTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.ui.animations = false;
    frames(2);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  void run(std::string_view id, engine::JsonValue params) {
    ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id;
  }
  const grid::GridState& state() { return *app_.grid; }
  const grid::GridGeometry& geometry() { return *app_.grid->last_geometry; }
  std::uint16_t zoom() {
    const model::Workbook& book = *(*app_.engine.active_document())->workbook;
    return book.sheets[book.active_sheet]->zoom;
  }
  std::vector<Shape> shapes(ShapeKind kind, ImU32 color) {
    std::vector<Shape> out;
    for (const Shape& s : state().paint.shapes)
      if (s.kind == kind && s.color == color) out.push_back(s);
    return out;
  }
  // The text shape of a label; an empty marker when there is none.
  Shape text(std::string_view label) {
    for (const Shape& s : state().paint.shapes)
      if (s.kind == ShapeKind::Text && s.text == label) return s;
    return Shape{};
  }
  // A wheel notch over the cells, with Ctrl held or not.
  void wheel(float notches, bool ctrl = false, bool shift = false) {
    const RectF& cells = geometry().cells;
    const Modifiers mods{.ctrl = ctrl, .shift = shift};
    platform_.inject(KeyEvent{Key::LeftCtrl, 0, ctrl, mods});
    platform_.inject(PointerMoved{(cells.left + cells.right) / 2, (cells.top + cells.bottom) / 2});
    platform_.inject(Scroll{0.0f, notches});
    frames(1);
  }

  HeadlessPlatform platform_;
  App app_;
  const paint::UiPalette& palette_ = paint::UiPalette::light();
};

TEST_F(GridFrameTest, FrozenPanesPaintFourPanesInOrderWithSplitLines) {
  EXPECT_EQ(state().panes.size(), 1u);
  EXPECT_TRUE(shapes(ShapeKind::Line, paint::rgb(150, 150, 150)).empty());

  run("view.freezePanes", {{"cell", "C4"}});
  frames(1);
  const grid::GridGeometry& g = geometry();
  const float fx = g.cells.left + g.frozen_width, fy = g.cells.top + g.frozen_height;
  ASSERT_EQ(state().panes.size(), 4u);
  EXPECT_EQ(state().panes[0].clip, (RectF{fx, fy, g.cells.right, g.cells.bottom}));
  EXPECT_EQ(state().panes[1].clip, (RectF{fx, g.cells.top, g.cells.right, fy}));
  EXPECT_EQ(state().panes[2].clip, (RectF{g.cells.left, fy, fx, g.cells.bottom}));
  EXPECT_EQ(state().panes[3].clip, (RectF{g.cells.left, g.cells.top, fx, fy}));
  EXPECT_EQ(state().panes[1].last_row, 2u);
  EXPECT_EQ(state().panes[2].last_col, 1u);
  const std::vector<Shape> split = shapes(ShapeKind::Line, paint::rgb(150, 150, 150));
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].a.y, fy);
  EXPECT_EQ(split[1].a.x, fx);
  EXPECT_EQ(split[0].thickness, 1.0f);
}

TEST_F(GridFrameTest, ARegionNarrowerThanTheStripIsAllScrollBar) {
  platform_.size = Size{10.0f, 900.0f};
  frames(1);
  ASSERT_TRUE(app_.grid_panel.content_rect);
  EXPECT_EQ(app_.grid_panel.content_rect->width, 0.0f);
  ASSERT_TRUE(state().vscroll_rect);
  EXPECT_EQ(state().vscroll_rect->left, 0.0f);
  EXPECT_EQ(state().vscroll_rect->right, 10.0f);
}

TEST_F(GridFrameTest, RightToLeftPutsTheBarLeftAndMirrorsCellsAndHeaders) {
  const float right = app_.grid_panel.content_rect->x + app_.grid_panel.content_rect->width;
  const float a_before = text("A").a.x;
  run("view.rightToLeft", {{"on", true}});
  frames(1);
  const Rect& area = *app_.grid_panel.content_rect;
  ASSERT_TRUE(state().vscroll_rect);
  EXPECT_EQ(state().vscroll_rect->left, 0.0f);
  EXPECT_EQ(state().vscroll_rect->right, 14.0f);
  EXPECT_EQ(area.x, 14.0f);
  EXPECT_EQ(area.x + area.width, right + 14.0f);
  // Cells start at the area's left edge; the row headers sit on the right.
  EXPECT_EQ(app_.grid_panel.cells_rect->x, area.x);
  const Shape a = text("A");
  ASSERT_EQ(a.kind, ShapeKind::Text);
  EXPECT_NEAR(a.a.x, area.x + (area.x + area.width) - (a_before + 14.0f), 0.01f);
  EXPECT_GT(text("1").a.x, area.x + area.width - 40.0f);
  const auto centre = app_.cell_screen_center(0, 0);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->first, a.a.x, 0.01f);
}

TEST_F(GridFrameTest, HeadersShowWholeAndPartSelections) {
  const auto header_fills = [&](ImU32 color) {
    std::vector<std::string> labels;
    const grid::GridGeometry& g = geometry();
    for (const Shape& s : shapes(ShapeKind::FillRect, color)) {
      const float cx = (s.a.x + s.b.x) / 2, cy = (s.a.y + s.b.y) / 2;
      if (cy < g.cells.top) labels.push_back(core::column_letters(g.col_at_x(cx)));
      else labels.push_back(std::to_string(g.row_at_y(cy) + 1));
    }
    return labels;
  };
  run("selection.set", {{"range", "A:A"}});
  frames(1);
  EXPECT_EQ(header_fills(palette_.header_full_fill), (std::vector<std::string>{"A"}));
  EXPECT_EQ(text("A").color, palette_.header_text_selected);

  run("selection.set", {{"range", "B2:C3"}});
  frames(1);
  EXPECT_TRUE(header_fills(palette_.header_full_fill).empty());
  EXPECT_EQ(header_fills(palette_.header_selected_fill), (std::vector<std::string>{"B", "C", "2", "3"}));
  EXPECT_EQ(text("A").color, palette_.header_text);
}

TEST_F(GridFrameTest, HeaderLabelsFollowTheZoomWithinTheirBounds) {
  struct Case {
    int percent;
    float size;
  };
  for (const Case c : {Case{50, 8.625f}, Case{100, 11.5f}, Case{200, 16.0f}}) {
    SCOPED_TRACE(c.percent);
    run("view.zoom", {{"percent", c.percent}});
    frames(1);
    EXPECT_FLOAT_EQ(text("B").size, c.size);
    EXPECT_EQ(text("B").family, "ui");
  }
}

TEST_F(GridFrameTest, HeadingsOffLeaveNoHeadersAndCellsAtTheCorner) {
  run("view.headings", {{"on", false}});
  frames(1);
  EXPECT_EQ(text("A").kind, ShapeKind::Marker);
  EXPECT_EQ(text("1").kind, ShapeKind::Marker);
  EXPECT_TRUE(shapes(ShapeKind::FillTriangle, paint::rgb(190, 190, 190)).empty());  // the corner box
  EXPECT_EQ(app_.grid_panel.cells_rect->x, app_.grid_panel.content_rect->x);
  EXPECT_EQ(app_.grid_panel.cells_rect->y, app_.grid_panel.content_rect->y);
}

TEST_F(GridFrameTest, SelectionOutlineGlidesOnlyWithAnimations) {
  const auto moved_outline = [&](bool animations, bool waiting) {
    app_.ui.animations = animations;
    if (waiting) app_.control.pending_captures.push_back(PendingCapture{1, 1e18, 0});
    run("selection.set", {{"range", "A1"}});
    frames(12);
    run("selection.set", {{"range", "D9"}});
    frames(2);
    const RectF shown = *state().selection_outline;
    const RectF target = geometry().range_rect(*core::RangeRef::parse_a1("D9"));
    frames(8);  // past 0.12 s
    EXPECT_EQ(*state().selection_outline, target);
    app_.control.pending_captures.clear();
    return shown == target;
  };
  EXPECT_FALSE(moved_outline(true, false));
  EXPECT_TRUE(moved_outline(false, false));
  EXPECT_TRUE(moved_outline(true, true));
}

// An idle window must go quiet: an outline that does not move asks for no frames.
TEST_F(GridFrameTest, AnOutlineThatStaysPutAsksForNoRepaints) {
  app_.ui.animations = true;
  run("selection.set", {{"range", "C3"}});
  frames(12);
  const int before = platform_.repaints;
  app_.grid->glide.stored = false;  // as on the first frame a sheet is shown
  frames(3);
  EXPECT_FALSE(state().glide.animating);
  EXPECT_EQ(platform_.repaints, before);
}

// Copied cells keep a marching outline while a destination is chosen, on their own sheet only,
// and lose it when Escape ends the copy.
TEST_F(GridFrameTest, CopiedCellsMarchUntilTheCopyEnds) {
  const auto dashes = [&] {
    std::vector<Shape> out;
    const RectF& cells = geometry().cells;  // the headers mark the selection in the same colour
    for (const Shape& s : shapes(ShapeKind::Line, palette_.edit_outline))
      if (s.thickness == 2.0f && s.a.x > cells.left - 0.9f && s.a.y > cells.top - 0.9f) out.push_back(s);
    return out;
  };
  run("home.insertSheet", {{"name", "Sheet2"}});
  run("sheet.activate", {{"sheet", 0}});
  run("selection.set", {{"range", "B2:C4"}});
  run("edit.copy", engine::JsonValue::object());
  run("selection.set", {{"range", "F9"}});
  frames(2);
  const RectF copied = geometry().range_rect(*core::RangeRef::parse_a1("B2:C4"));
  const std::vector<Shape> marched = dashes();
  ASSERT_GT(marched.size(), 8u);
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const Shape& s : marched)
    for (const ImVec2 p : {s.a, s.b}) {
      left = std::min(left, p.x), top = std::min(top, p.y), right = std::max(right, p.x), bottom = std::max(bottom, p.y);
    }
  EXPECT_FLOAT_EQ(left, copied.left - 0.5f);
  EXPECT_FLOAT_EQ(top, copied.top - 0.5f);
  EXPECT_NEAR(right, copied.right + 0.5f, 4.0f);  // a gap may fall on the last corner
  EXPECT_NEAR(bottom, copied.bottom + 0.5f, 4.0f);

  run("sheet.activate", {{"sheet", 1}});
  frames(2);
  EXPECT_TRUE(dashes().empty()) << "another sheet shows no outline";
  run("sheet.activate", {{"sheet", 0}});
  frames(2);
  EXPECT_FALSE(dashes().empty());
  platform_.inject(KeyEvent{Key::Escape, 0, true, {}});
  platform_.inject(KeyEvent{Key::Escape, 0, false, {}});
  frames(2);
  EXPECT_FALSE(app_.engine.clipboard.has_value());
  EXPECT_TRUE(dashes().empty());
}

// Circle Invalid Data, run as its menu entry runs it, rings the cells their rule rejects until
// the next edit or Clear Validation Circles; with nothing to ring it says so.
TEST_F(GridFrameTest, InvalidCellsAreCircledUntilTheNextEditOrClear) {
  for (const auto& [cell, input] : {std::pair{"A1", "5"}, {"A2", "50"}, {"A3", "x"}, {"C1", "7"}})
    run("cell.set", {{"cell", cell}, {"input", input}});
  run("data.validation",
      {{"range", "A1:A3"}, {"type", "whole"}, {"operator", "between"}, {"formula1", "1"}, {"formula2", "10"}});
  const auto rings = [&] {
    frames(2);
    std::vector<std::string> ringed;
    for (const Shape& s : shapes(ShapeKind::Path, grid::kInvalidCircle)) {
      if (!s.closed || s.points.size() < 16) continue;
      float x = 0, y = 0;
      for (const ImVec2 p : s.points) x += p.x / static_cast<float>(s.points.size()), y += p.y / static_cast<float>(s.points.size());
      ringed.push_back(geometry().cell_at(x, y).to_a1());
    }
    return ringed;
  };
  app_.dispatch("data.circleInvalid");
  EXPECT_EQ(rings(), (std::vector<std::string>{"A2", "A3"}));
  run("cell.set", {{"cell", "C2"}, {"input", "8"}});
  EXPECT_TRUE(rings().empty()) << "an edit takes the circles away";

  app_.dispatch("data.circleInvalid");
  EXPECT_EQ(rings().size(), 2u);
  app_.dispatch("data.clearValidationCircles");
  EXPECT_TRUE(rings().empty());

  run("cell.set", {{"cell", "A2"}, {"input", "2"}});
  run("cell.set", {{"cell", "A3"}, {"input", "3"}});
  app_.widgets.toast.reset();
  app_.dispatch("data.circleInvalid");
  EXPECT_TRUE(rings().empty());
  ASSERT_TRUE(app_.widgets.toast.has_value());
  EXPECT_EQ(app_.widgets.toast->text, "No invalid data found.");
}

TEST(ZoomStep, StepsBetweenPresetsSkippingStepsUnderFivePercent) {
  struct Case {
    std::uint16_t from;
    bool up;
    std::uint16_t to;
  };
  const Case kCases[] = {{100, true, 120}, {95, true, 100}, {100, false, 85}, {86, false, 70},
                         {12, false, 10},  {400, true, 400}, {5, true, 12},   {1000, false, 340}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.from << (c.up ? " up" : " down"));
    EXPECT_EQ(grid::zoom_step(c.from, c.up), c.to);
  }
}

TEST_F(GridFrameTest, CtrlWheelZoomsOneStepPerNotch) {
  struct Case {
    int from;
    float notches;
    std::uint16_t to;
  };
  const Case kCases[] = {{100, 1, 120}, {95, 1, 100}, {100, -1, 85}, {86, -1, 70}, {12, -1, 10}, {400, 1, 400},
                         {100, 3, 170}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.from << " by " << c.notches);
    run("view.zoom", {{"percent", c.from}});
    platform_.clock_ms += 1000.0;  // a gesture of its own
    wheel(c.notches, true);
    EXPECT_EQ(zoom(), c.to);
  }
  // A pinch is the same gesture: by e^0.1 is one notch.
  platform_.clock_ms += 1000.0;
  run("view.zoom", {{"percent", 100}});
  platform_.inject(Pinch{std::exp(0.1f)});
  wheel(0.0f);
  EXPECT_EQ(zoom(), 120);
}

TEST_F(GridFrameTest, AnimatedZoomRunsOneCommandPerFrame) {
  app_.ui.animations = true;
  platform_.frame_step_ms = 1000.0 / 60.0;
  std::vector<std::uint16_t> seen;
  wheel(1.0f, true);
  seen.push_back(zoom());
  for (int i = 0; i < 20 && seen.back() != 120; ++i) {
    frames(1);
    seen.push_back(zoom());
  }
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{106, 110, 113, 115, 117, 118, 119, 120}));
  frames(3);
  EXPECT_EQ(zoom(), 120);
}

TEST_F(GridFrameTest, WheelScrollsAndTheOffsetStopsAtItsLimit) {
  wheel(-2.0f);
  EXPECT_EQ(app_.scroll_offset(), (ScrollOffset{0.0f, 2 * grid::kWheelLinePoints / 0.8f}));
  wheel(-1.0f, false, true);  // Shift: sideways
  EXPECT_EQ(app_.scroll_offset().x, grid::kWheelLinePoints / 0.8f);
  wheel(5.0f);
  EXPECT_EQ(app_.scroll_offset().y, 0.0f);

  *app_.scroll_state_mut() = ScrollOffset{1e12f, 1e12f};
  frames(1);
  EXPECT_EQ(app_.scroll_offset(), (ScrollOffset{16'364.0f * 64.0f, 1'048'536.0f * 20.0f}));
  EXPECT_EQ(state().panes[0].first_row, 1'048'536u);
  EXPECT_EQ(state().panes[0].last_row, 1'048'575u);
}

TEST_F(GridFrameTest, BringIntoViewScrollsTheActiveCellIn) {
  run("selection.set", {{"range", "A200"}});
  app_.grid_panel.reveal_request = 0;
  frames(1);
  const grid::GridGeometry& g = geometry();
  const RectF r = g.cell_rect(199, 0);
  EXPECT_LE(r.bottom, g.cells.bottom - 2.0f + 0.01f);
  EXPECT_GE(r.top, g.cells.top);
  EXPECT_FALSE(app_.grid_panel.reveal_request);
}

TEST_F(GridFrameTest, ACellWiderThanTheViewKeepsItsLeftEdgeInView) {
  app_.engine.active_document().value()->workbook.make_mut().sheets[0].make_mut().cols[5].size = 5000.0f;
  run("selection.set", {{"range", "F1"}});
  app_.grid_panel.reveal_request = 0;
  frames(1);
  EXPECT_FLOAT_EQ(geometry().col_x(5), geometry().cells.left);
  // The moving corner of an extended selection, not its active cell.
  run("selection.set", {{"range", "A1:A300"}, {"active", "A1"}});
  app_.grid_panel.reveal_request = 1;
  frames(1);
  EXPECT_LE(geometry().cell_rect(299, 0).bottom, geometry().cells.bottom - 2.0f + 0.01f);
}

TEST_F(GridFrameTest, VerticalBarPagesOnAClickAndTakesTheWheel) {
  ASSERT_TRUE(state().vscroll_rect);
  const RectF bar = *state().vscroll_rect;
  const float page = bar.height() / geometry().scale;
  app_.queue_click((bar.left + bar.right) / 2, bar.bottom - 5.0f, 0, 1, {});
  frames(4);
  EXPECT_FLOAT_EQ(app_.scroll_offset().y, page);
  app_.queue_click((bar.left + bar.right) / 2, bar.top + 5.0f, 0, 1, {});
  frames(4);
  EXPECT_EQ(app_.scroll_offset().y, 0.0f);
  platform_.inject(PointerMoved{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2});
  platform_.inject(Scroll{0.0f, -1.0f});
  frames(2);
  EXPECT_FLOAT_EQ(app_.scroll_offset().y, grid::kWheelLinePoints / 0.8f);
}

TEST_F(GridFrameTest, HorizontalBarTakesTheVerticalWheelAndRunsBackwardsRightToLeft) {
  ASSERT_TRUE(state().hscroll_rect);
  const RectF bar = *state().hscroll_rect;
  platform_.inject(PointerMoved{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2});
  platform_.inject(Scroll{0.0f, -1.0f});
  frames(2);
  EXPECT_FLOAT_EQ(app_.scroll_offset().x, grid::kWheelLinePoints / 0.8f);

  // Right to left, the thumb starts at the right end: a click at the left end pages forward.
  run("cell.set", {{"cell", "CV1"}, {"value", 1}});
  run("view.rightToLeft", {{"on", true}});
  app_.scroll_state_mut()->x = 0.0f;
  frames(2);
  const grid::GridGeometry& g = geometry();
  const float view = (g.cells.width() - g.frozen_width) / g.scale;
  app_.queue_click(bar.left + 3.0f, (bar.top + bar.bottom) / 2, 0, 1, {});
  frames(4);
  EXPECT_FLOAT_EQ(app_.scroll_offset().x, view);
}

TEST(ScrollExtents, ReachTenPastTheUsedRangeWithAMinimum) {
  model::Sheet empty("S");
  EXPECT_EQ(grid::vertical_extent_row(*grid::build_sheet_lines(empty)), 100u);
  EXPECT_EQ(grid::horizontal_extent_col(*grid::build_sheet_lines(empty)), 26u);  // AA
  model::Sheet small("S");
  small.put_value(4, 1, core::Value::number(1));  // A1:B5
  small.put_value(0, 0, core::Value::number(1));
  EXPECT_EQ(grid::vertical_extent_row(*grid::build_sheet_lines(small)), 100u);
  model::Sheet tall("S");
  tall.put_value(499, 30, core::Value::number(1));
  EXPECT_EQ(grid::vertical_extent_row(*grid::build_sheet_lines(tall)), 509u);
  EXPECT_EQ(grid::horizontal_extent_col(*grid::build_sheet_lines(tall)), 40u);
}

}  // namespace
}  // namespace tabulon::ui
