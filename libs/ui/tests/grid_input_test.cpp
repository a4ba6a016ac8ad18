// The grid's pointer and keyboard input, driven frame by frame with injected raw events; the
// router's observer records every command the input hands on, registered or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "blank_book.hpp"
#include "grid/grid_actions.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_state.hpp"
#include "grid/keymap.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using grid::GridGeometry;

struct Sent {
  std::string id;
  JsonValue params;
};

class GridInputTest : public ::testing::Test {
 protected:
  GridInputTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.ui.animations = false;
    app_.command_observer = [this](std::string_view id, const JsonValue& params) {
      sent_.push_back(Sent{std::string(id), params});
    };
    frames(2);
  }

  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id; }
  const GridGeometry& g() { return *app_.grid->last_geometry; }
  engine::Document& doc() { return **app_.engine.active_document(); }
  const model::Sheet& sheet() { return *doc().workbook->sheets[doc().workbook->active_sheet]; }
  std::string selection() { return engine::ranges_to_a1_list(doc().selection.ranges); }

  // The commands sent with this id, oldest first.
  std::vector<JsonValue> sent(std::string_view id) {
    std::vector<JsonValue> out;
    for (const Sent& s : sent_)
      if (s.id == id) out.push_back(s.params);
    return out;
  }

  void press(float x, float y, Modifiers mods = {}, int button = 0) {
    platform_.inject(PointerMoved{x, y});
    platform_.inject(PointerButton{button, true, mods});
    frames();
  }
  void move(float x, float y) {
    platform_.inject(PointerMoved{x, y});
    frames();
  }
  void release(Modifiers mods = {}, int button = 0) {
    platform_.inject(PointerButton{button, false, mods});
    frames();
  }
  void click(float x, float y, Modifiers mods = {}) {
    press(x, y, mods);
    release(mods);
  }
  std::pair<float, float> centre(std::uint32_t row, std::uint32_t col) {
    const grid::RectF r = g().cell_rect(row, col);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void click_cell(std::uint32_t row, std::uint32_t col, Modifiers mods = {}) {
    const auto [x, y] = centre(row, col);
    click(x, y, mods);
  }
  void key(Key k, Modifiers mods = {}, Key position = Key::None) {
    platform_.inject(KeyEvent{k, 0, true, mods, false, position});
    platform_.inject(KeyEvent{k, 0, false, mods, false, position});
    frames(2);
  }
  void type(std::string text) {
    platform_.inject(TextEvent{std::move(text)});
    frames();
  }

  HeadlessPlatform platform_;
  App app_;
  std::vector<Sent> sent_;
};

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true, .command = true};
constexpr Modifiers kCtrlShift{.ctrl = true, .shift = true, .command = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true, .command = true};

// ---- Pointer ---------------------------------------------------------------------------------

TEST_F(GridInputTest, FreezeHandleReachesThreePointsInTheHeadersUpperPart) {
  struct Case {
    float dx;
    bool freezes;
  };
  for (const Case c : {Case{3.0f, true}, Case{-3.0f, true}, Case{4.0f, false}}) {
    SCOPED_TRACE(c.dx);
    const float y = g().cells.top - g().col_header_height + 0.3f * g().col_header_height;
    const float x = std::max(g().cells.left + c.dx, g().cells.left - 3.0f);
    press(x, y);
    EXPECT_EQ(app_.grid_panel.drag.kind == DragKind::FreezePanes, c.freezes);
    release();
  }
  // Lower in the header the press selects the column instead.
  run("selection.set", {{"cell", "A1"}});
  press(g().cells.left + 2.0f, g().cells.top - 0.2f * g().col_header_height);
  EXPECT_EQ(app_.grid_panel.drag.kind, DragKind::SelectColumns);
  release();
}

TEST_F(GridInputTest, FreezeDragFreezesAtTheNearestBoundary) {
  const float y = g().cells.top - g().col_header_height + 2.0f;
  press(g().cells.left, y);
  move(g().col_x(2) + 3.0f, g().cells.top + 40.0f);
  release();
  ASSERT_EQ(sent("view.freezePanes").size(), 1u);
  EXPECT_EQ(sent("view.freezePanes")[0], (JsonValue{{"cell", "C1"}}));
}

TEST_F(GridInputTest, TwoClicksWithinTheWindowBeginEditing) {
  struct Case {
    double gap_ms;
    Modifiers mods;
    bool edits;
  };
  for (const Case c : {Case{449, {}, true}, Case{450, {}, false}, Case{100, kShift, false}}) {
    SCOPED_TRACE(c.gap_ms);
    app_.cancel_cell_edit();
    app_.grid_panel.last_click.reset();
    const auto [x, y] = centre(1, 1);
    const double start = platform_.clock_ms;
    click(x, y);
    platform_.clock_ms = start + c.gap_ms;  // the second press's frame
    click(x, y, c.mods);
    EXPECT_EQ(app_.editing.cell_edit.has_value(), c.edits);
  }
}

TEST_F(GridInputTest, ClickSelectsShiftExtendsAndCtrlAdds) {
  click_cell(1, 1);
  EXPECT_EQ(selection(), "B2");
  click_cell(3, 2, kShift);
  EXPECT_EQ(selection(), "B2:C4");
  EXPECT_EQ(doc().selection.active, (core::CellRef{1, 1}));
  click_cell(5, 4, kCtrl);
  EXPECT_EQ(selection(), "B2:C4,E6");
}

TEST_F(GridInputTest, DraggingOverCellsExtendsTheSelection) {
  const auto [x0, y0] = centre(1, 1);
  const auto [x1, y1] = centre(3, 3);
  press(x0, y0);
  EXPECT_TRUE(app_.grid_panel.selection_dragging);
  EXPECT_EQ(app_.name_box_text(), "B2");
  move(x1, y1);
  EXPECT_EQ(app_.name_box_text(), "3R x 3C");
  release();
  EXPECT_EQ(selection(), "B2:D4");
  EXPECT_FALSE(app_.grid_panel.selection_dragging);
}

TEST(SizeTip, WidthsInCharactersAndHeightsInPoints) {
  struct Case {
    double size;
    std::string_view width, height;
  };
  constexpr Case kCases[] = {
      // A width is shown as dragged; a height as the rounded height the row takes.
      {64.4, "Width: 8.49 (64 pixels)", "Height: 48.00 (64 pixels)"},
      {64.0, "Width: 8.43 (64 pixels)", "Height: 48.00 (64 pixels)"},
      {70.3, "Width: 9.33 (70 pixels)", "Height: 52.50 (70 pixels)"},
      {13.0, "Width: 1.14 (13 pixels)", "Height: 9.75 (13 pixels)"},
      {12.0, "Width: 1 (12 pixels)", "Height: 9.00 (12 pixels)"},  // up to 12 units, by twelfths
      {20.0, "Width: 2.14 (20 pixels)", "Height: 15.00 (20 pixels)"},
      {6.5, "Width: 0.54 (7 pixels)", "Height: 5.25 (7 pixels)"},  // halves away from zero
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(grid::column_width_tip(c.size), c.width);
    EXPECT_EQ(grid::row_height_tip(c.size), c.height);
  }
}

TEST_F(GridInputTest, DraggingPastTheEdgeScrollsSelectionsButNeverResizes) {
  const auto [x, y] = centre(2, 2);
  press(x, y);
  move(x, g().cells.bottom - 5.0f);
  frames(3);
  EXPECT_GT(app_.scroll_offset().y, 0.0f);
  EXPECT_EQ(app_.scroll_offset().x, 0.0f);
  release();
  EXPECT_GT(doc().selection.ranges.back().end.row, 20u);

  const ScrollOffset before = app_.scroll_offset();
  const float border = g().row_y(g().row_at_y(g().cells.top + 60.0f) + 1);
  const float hx = g().cells.left - 0.5f * g().row_header_width;
  press(hx, border);
  ASSERT_EQ(app_.grid_panel.drag.kind, DragKind::ResizeRow);
  move(hx, g().cells.bottom - 5.0f);
  frames(3);
  release();
  EXPECT_EQ(app_.scroll_offset(), before);
}

TEST_F(GridInputTest, ColumnResizeSendsTheRoundedWidth) {
  struct Case {
    float dx;  ///< points: 1.25 sheet units each at 100 %
    double sent;
    std::string_view tip;
  };
  constexpr Case kCases[] = {{1.0f, 65, "Width: 8.61 (65 pixels)"}, {-1.0f, 63, "Width: 8.25 (63 pixels)"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dx);
    sent_.clear();
    app_.grid_panel.last_click.reset();  // each case is a press of its own, not a double click
    run("home.columnWidth", {{"cols", "B:B"}, {"width", 64}});
    frames();
    const float border = g().col_x(2);
    const float y = std::floor(g().cells.top - 0.3f * g().col_header_height);
    press(std::floor(border), y);
    ASSERT_EQ(app_.grid_panel.drag.kind, DragKind::ResizeColumn);
    EXPECT_FLOAT_EQ(app_.grid_panel.drag.size_at_press, 64.0f);
    move(std::floor(border) + c.dx, y);
    release();
    ASSERT_FALSE(sent("home.columnWidth").empty());
    EXPECT_EQ(sent("home.columnWidth").back(), (JsonValue{{"cols", "B:B"}, {"width", c.sent}}));
    ASSERT_TRUE(app_.grid_panel.size_tip);
    EXPECT_EQ(app_.grid_panel.size_tip->text, c.tip);
  }
}

TEST_F(GridInputTest, RowResizeSendsHeightAndTipsInPoints) {
  const float border = g().row_y(3);
  const float x = g().cells.left - 0.5f * g().row_header_width;
  press(x, border);
  ASSERT_EQ(app_.grid_panel.drag.kind, DragKind::ResizeRow);
  move(x, border + 1.0f);
  move(x, border);
  release();
  ASSERT_FALSE(sent("home.rowHeight").empty());
  EXPECT_EQ(sent("home.rowHeight").back(), (JsonValue{{"rows", "3:3"}, {"height", 20}}));
  EXPECT_EQ(app_.grid_panel.size_tip->text, "Height: 15.00 (20 pixels)");
  // The toast area shows the tip for two and a half seconds.
  platform_.clock_ms += 2'600.0;
  frames();
  EXPECT_FALSE(app_.grid_panel.size_tip);
}

TEST_F(GridInputTest, OneResizeDragUndoesInOneStep) {
  const std::size_t before = doc().undo.size();
  const float border = g().col_x(1);
  const float y = g().cells.top - 0.3f * g().col_header_height;
  press(border, y);
  for (int step = 1; step <= 5; ++step) move(border + 10.0f * step, y);
  release();
  EXPECT_EQ(doc().undo.size(), before + 1);
  // A second drag is a step of its own.
  platform_.clock_ms += 1000.0;
  press(g().col_x(1), y);
  move(g().col_x(1) + 10.0f, y);
  release();
  EXPECT_EQ(doc().undo.size(), before + 2);
}

TEST_F(GridInputTest, ColumnsDroppedInsideTheirOwnSpanStayPut) {
  run("selection.set", {{"range", "B:C"}});
  frames();
  const float y = g().cells.top - 0.2f * g().col_header_height;
  const float x_b = (g().col_x(1) + g().col_x(2)) / 2;
  struct Case {
    float to_x;
    bool moves;
  };
  const float right_half_c = g().col_x(2) + 0.75f * (g().col_x(3) - g().col_x(2));
  const float middle_e = (g().col_x(4) + g().col_x(5)) / 2 + 10.0f;
  for (const Case c : {Case{right_half_c, false}, Case{middle_e, true}}) {
    SCOPED_TRACE(c.to_x);
    sent_.clear();
    press(x_b, y);
    ASSERT_EQ(app_.grid_panel.drag.kind, DragKind::MoveColumns);
    move(c.to_x, y);
    release();
    EXPECT_EQ(sent("sheet.moveColumns").size(), c.moves ? 1u : 0u);
  }
  EXPECT_EQ(sent("sheet.moveColumns")[0], (JsonValue{{"cols", "B:C"}, {"before", 5}}));
}

TEST_F(GridInputTest, FillDragRunsAutoFillUnlessBackOnTheSource) {
  run("cell.set", {{"cell", "B2"}, {"input", "1"}});
  click_cell(1, 1);
  const grid::RectF source = g().cell_rect(1, 1);
  const auto [x4, y4] = centre(4, 1);
  struct Case {
    bool back;
    std::size_t fills;
  };
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.back);
    sent_.clear();
    app_.grid_panel.last_click.reset();
    press(source.right, source.bottom);
    ASSERT_EQ(app_.grid_panel.drag.kind, DragKind::Fill);
    move(x4, y4);
    if (c.back) move(source.right - 4.0f, source.bottom - 4.0f);
    release();
    EXPECT_EQ(sent("edit.autoFill").size(), c.fills);
  }
  EXPECT_EQ(sent("edit.autoFill")[0], (JsonValue{{"source", "B2"}, {"target", "B2:B5"}, {"mode", "series"}}));
  EXPECT_EQ(sheet().value_at(4, 1).as_number(), 1.0);  // one number is copied down
}

TEST_F(GridInputTest, DoubleClicksOnTheFillHandleAndHeaderBordersFit) {
  run("range.setValues", {{"range", "A2:A4"}, {"values", JsonValue::array({JsonValue::array({1}), JsonValue::array({2}), JsonValue::array({3})})}});
  run("cell.set", {{"cell", "B2"}, {"input", "x"}});
  struct Case {
    std::string_view cell;
    std::size_t fills;
  };
  // B2 has values beside it down to row 4; D2's neighbour column is empty below.
  for (const Case c : {Case{"B2", 1}, Case{"D2", 0}}) {
    SCOPED_TRACE(c.cell);
    sent_.clear();
    platform_.clock_ms += 1000.0;
    run("selection.set", {{"cell", std::string(c.cell)}});
    frames();
    const core::CellRef at = *core::CellRef::parse_a1(c.cell);
    const grid::RectF r = g().cell_rect(at.row, at.col);
    click(r.right, r.bottom);
    click(r.right, r.bottom);
    EXPECT_EQ(sent("edit.autoFill").size(), c.fills);
  }
  EXPECT_EQ(sent_.size(), 0u);
  platform_.clock_ms += 1000.0;
  run("selection.set", {{"cell", "B2"}});
  frames();
  const grid::RectF r = g().cell_rect(1, 1);
  click(r.right, r.bottom);
  click(r.right, r.bottom);
  ASSERT_EQ(sent("edit.autoFill").size(), 1u);
  EXPECT_EQ(sent("edit.autoFill")[0], (JsonValue{{"source", "B2"}, {"target", "B2:B4"}}));

  const float y = std::floor(g().cells.top - 0.3f * g().col_header_height);
  click(std::floor(g().col_x(3)), y);
  click(std::floor(g().col_x(3)), y);
  ASSERT_EQ(sent("home.autofitColumnWidth").size(), 1u);
  EXPECT_EQ(sent("home.autofitColumnWidth")[0], (JsonValue{{"cols", "C:C"}}));
  EXPECT_EQ(app_.grid_panel.drag.kind, DragKind::None);
}

TEST_F(GridInputTest, PointingPutsTheClickedReferenceIntoTheFormula) {
  click_cell(5, 1);
  type("=");
  type("SUM(");
  ASSERT_TRUE(app_.editing.cell_edit);
  const auto [x0, y0] = centre(1, 1);
  const auto [x1, y1] = centre(3, 1);
  press(x0, y0);
  EXPECT_EQ(app_.editing.cell_edit->text, "=SUM(B2");
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Point);
  move(x1, y1);
  release();
  EXPECT_EQ(app_.editing.cell_edit->text, "=SUM(B2:B4");
  EXPECT_EQ(selection(), "B6");  // pointing leaves the selection alone
  type(")");
  // After a closing bracket nothing may be pointed at: the click commits and selects.
  click_cell(8, 8);
  EXPECT_FALSE(app_.editing.cell_edit);
  const std::optional<model::Cell> stored = sheet().cell(5, 1);
  ASSERT_TRUE(stored && stored->formula);
  EXPECT_EQ(selection(), "I9");
}

TEST_F(GridInputTest, RightToLeftSheetMirrorsClicksAndArrowKeys) {
  run("view.rightToLeft", {{"on", true}});
  frames(2);
  const grid::RectF a = g().cell_rect(2, 0);
  click(g().mirror_x((a.left + a.right) / 2), (a.top + a.bottom) / 2);
  EXPECT_EQ(selection(), "A3");
  sent_.clear();
  key(Key::Left);
  ASSERT_EQ(sent("selection.move").size(), 1u);
  EXPECT_EQ(sent("selection.move")[0]["dc"], 1);
  EXPECT_EQ(selection(), "B3");
  // The screen's left edge is the sheet's far side: a drag there scrolls on to later columns.
  const grid::RectF b = g().cell_rect(4, 1);
  press(std::floor(g().mirror_x((b.left + b.right) / 2)), (b.top + b.bottom) / 2);
  move(std::floor(g().mirror_x(g().cells.right - 5.0f)), (b.top + b.bottom) / 2);
  frames(2);
  release();
  EXPECT_GT(app_.scroll_offset().x, 0.0f);
}

TEST_F(GridInputTest, SecondaryClickOutsideTheSelectionSelectsThenAsksForTheMenu) {
  run("selection.set", {{"range", "A1:B2"}});
  frames();
  const auto [x, y] = centre(5, 5);
  press(x, y, {}, 1);
  EXPECT_EQ(selection(), "F6");
  ASSERT_TRUE(app_.grid_panel.popups.cell_menu);
  EXPECT_FLOAT_EQ(app_.grid_panel.popups.cell_menu->first, std::floor(x));  // the toolkit's whole points
  release({}, 1);
  EXPECT_TRUE(app_.grid_panel.popups.cell_menu);  // the opening click's release keeps it
  key(Key::Escape);
  EXPECT_FALSE(app_.grid_panel.popups.cell_menu);
}

TEST_F(GridInputTest, ObjectsMoveByCellAndOffsetAndNeverShrinkBelowTwentyUnits) {
  model::Shape box;
  box.id = 7;
  box.anchor = model::Anchor{{2, 2}, 10.0f, 5.0f, 100.0f, 60.0f};
  doc().workbook.make_mut().sheets[0].make_mut().shapes.push_back(box);
  frames();
  const float s = g().scale;
  const float left = g().col_x(2) + 10.0f * s, top = g().row_y(2) + 5.0f * s;
  const float right = left + 100.0f * s, bottom = top + 60.0f * s;

  press(right - 2.0f, bottom - 2.0f);
  EXPECT_EQ(app_.grid_panel.selected_chart, 7u);
  ASSERT_EQ(app_.grid_panel.drag.kind, DragKind::MoveObject);
  EXPECT_TRUE(app_.grid_panel.drag.resize);
  move(left - 40.0f, top - 40.0f);
  release();
  ASSERT_FALSE(sent("object.move").empty());
  EXPECT_EQ(sent("object.move")[0], (JsonValue{{"kind", "shape"}, {"id", 7}, {"width", 20.0}, {"height", 20.0}}));
  // The shape back as it was, for the move below.
  ASSERT_TRUE(app_.engine.execute("edit.undo", JsonValue::object()).has_value());
  frames();

  sent_.clear();
  platform_.clock_ms += 1000.0;  // not a double click
  press(left + 20.0f, top + 20.0f);
  EXPECT_FALSE(app_.grid_panel.drag.resize);
  move(left + 20.0f + 64.0f * s, top + 20.0f + 20.0f * s);
  release();
  ASSERT_FALSE(sent("object.move").empty());
  const JsonValue moved = sent("object.move")[0];
  EXPECT_EQ(moved["at"], "D4");  // one column right, one row down
  // The toolkit reads the pointer in whole points.
  EXPECT_NEAR(moved["dx"].get<double>(), 10.0, 1.0 / s);
  EXPECT_NEAR(moved["dy"].get<double>(), 5.0, 1.0 / s);
  app_.widgets.message_box.reset();
  frames();

  // A press elsewhere lets the object go.
  click_cell(10, 10);
  EXPECT_FALSE(app_.grid_panel.selected_chart);
}

// ---- Hit-testing and cell actions -----------------------------------------------------------

TEST(FillTarget, ExtendsAlongTheFurtherAxisDownOnATie) {
  const core::RangeRef source = *core::RangeRef::parse_a1("B2:C3");
  struct Case {
    std::uint32_t row, col;
    std::string_view target;
  };
  constexpr Case kCases[] = {
      {5, 7, "B2:H3"},  // three rows down, five columns right: to the right
      {4, 4, "B2:C5"},  // two and two: down
      {2, 1, "B2:C3"},  // inside: the source
      {0, 2, "B1:C3"},  // above
      {1, 0, "A2:C3"},  // left
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(grid::fill_target_range(source, c.row, c.col).to_a1(), c.target);
  }
}

TEST_F(GridInputTest, CtrlClickKeepsTheOnlyRangeAndTakesOneOfSeveralAway) {
  click_cell(1, 1);
  platform_.clock_ms += 1000.0;  // not a double click
  click_cell(1, 1, kCtrl);
  EXPECT_EQ(selection(), "B2");
  EXPECT_FALSE(app_.editing.cell_edit);
  click_cell(3, 3, kCtrl);
  EXPECT_EQ(selection(), "B2,D4");
  grid::select_range(app_, core::RangeRef::single({1, 1}), true, {3, 3});
  EXPECT_EQ(selection(), "D4");
}

TEST_F(GridInputTest, InternalLinksGoThereAndOthersAskOrRefuse) {
  run("home.insertSheet", JsonValue::object());
  grid::follow_hyperlink(app_, "##Sheet2!B3");
  ASSERT_EQ(sent("edit.goTo").size(), 1u);
  EXPECT_EQ(sent("edit.goTo")[0], (JsonValue{{"reference", "Sheet2!B3"}}));

  grid::follow_hyperlink(app_, "https://example.com/a");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "openLink");
  EXPECT_EQ(app_.dialog->fields, (JsonValue{{"url", "https://example.com/a"}}));

  grid::follow_hyperlink(app_, "file:///etc/passwd");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Hyperlink");
}

TEST_F(GridInputTest, FilterButtonsKeepTheirSizeBelowFullZoomAndAPressAsksForTheDropDown) {
  doc().workbook.make_mut().sheets[0].make_mut().autofilter = model::AutoFilter{*core::RangeRef::parse_a1("A1:C10"), {}};
  struct Case {
    int zoom;
    float side;
  };
  // side = min(clamp(cell height - 4, 10, 18), (16.67 / zoom - 2) x scale)
  for (const Case c : {Case{100, 16.666666f * 0.8f - 1.6f}, Case{50, 10.0f}}) {
    SCOPED_TRACE(c.zoom);
    run("view.zoom", {{"percent", c.zoom}});
    frames();
    const grid::RectF cell = g().cell_rect(0, 1);
    const grid::RectF button = grid::filter_button_rect(g(), sheet(), 0, 1);
    EXPECT_NEAR(button.width(), c.side, 1e-3);
    EXPECT_FLOAT_EQ(button.right, cell.right - 2.0f * g().scale);
    EXPECT_EQ(grid::filter_button_rect(g(), sheet(), 1, 1).width(), 0.0f);  // not a header cell
  }
  const grid::RectF button = grid::filter_button_rect(g(), sheet(), 0, 1);
  press(std::floor((button.left + button.right) / 2), std::floor((button.top + button.bottom) / 2));
  ASSERT_TRUE(app_.grid_panel.popups.filter_dropdown);
  EXPECT_EQ(*app_.grid_panel.popups.filter_dropdown, (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
  release();
  EXPECT_EQ(selection(), "A1");  // the press opened the drop-down and selected nothing
  // The open drop-down has the keys; once Escape closes it they are the grid's again.
  EXPECT_TRUE(app_.grid_panel.popups.filter_dropdown);
  key(Key::Down);
  EXPECT_EQ(selection(), "A1");
  key(Key::Escape);
  EXPECT_FALSE(app_.grid_panel.popups.filter_dropdown);
  key(Key::Down);
  EXPECT_EQ(selection(), "A2");
}

TEST_F(GridInputTest, ValidationButtonHidesUnderFrozenColumns) {
  model::Validation list;
  list.kind = model::ValidationKind::List;
  list.f1 = "\"a,b\"";
  list.ranges = {*core::RangeRef::parse_a1("A1:H20")};
  doc().workbook.make_mut().sheets[0].make_mut().validations.push_back(list);
  frames();
  const auto shown = grid::validation_button_rect(sheet(), g(), 2, 3);
  ASSERT_TRUE(shown);
  EXPECT_FLOAT_EQ(shown->left, g().cell_rect(2, 3).right + 1.0f);
  EXPECT_FLOAT_EQ(shown->height(), 20.0f * g().scale < 14.0f ? 14.0f : 20.0f * g().scale);

  run("view.freezePanes", {{"cell", "C1"}});
  auto offset = app_.scroll_state_mut();
  ASSERT_NE(offset, nullptr);
  offset->x = 64.0f * 2;  // column C scrolled under the frozen columns
  frames();
  EXPECT_FALSE(grid::validation_button_rect(sheet(), g(), 2, 2));
}

TEST(Boundary, NearestLineCappedToTheVisibleReach) {
  model::Sheet sheet("S");
  const GridGeometry g = GridGeometry::build(sheet, grid::RectF{0, 0, 600, 400}, 0, 0);
  const float a = g.col_x(1), b = g.col_x(2);
  EXPECT_EQ(grid::boundary_at(g, g.cells.left - 5.0f, true), 0u);
  EXPECT_EQ(grid::boundary_at(g, a + 0.4f * (b - a), true), 1u);
  EXPECT_EQ(grid::boundary_at(g, a + 0.6f * (b - a), true), 2u);
  EXPECT_EQ(grid::boundary_at(g, g.cells.right - 1.0f, true), g.lines->cols.index_at((g.cells.width() - 40.0f) / g.scale));
}

// ---- Keys -------------------------------------------------------------------------------------

TEST(Keymap, ChordsByPositionWithTheirModifiers) {
  using grid::ShortcutAction;
  struct Case {
    Key key;
    Modifiers mods;
    ShortcutAction action;
    std::string_view id;
  };
  const Case cases[] = {
      {Key::F, kCtrlShift, ShortcutAction::Dialog, "formatCells"},
      {Key::L, kCtrlShift, ShortcutAction::Command, "data.filter"},
      {Key::P, kCtrl, ShortcutAction::Command, "file.print"},
      {Key::Space, kShift, ShortcutAction::Command, "selection.row"},
      {Key::Space, kCtrl, ShortcutAction::Command, "selection.column"},
      {Key::Num1, kCtrlShift, ShortcutAction::Command, "home.numberFormat"},
      {Key::Equals, Modifiers{.ctrl = true, .shift = true, .alt = true, .command = true}, ShortcutAction::Zoom, ""},
      {Key::F2, {}, ShortcutAction::None, ""},       // a plain key
      {Key::F, kCtrl, ShortcutAction::None, ""},     // the Ctrl fallback's
      {Key::P, kCtrlShift, ShortcutAction::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const grid::ShortcutResult r = grid::shortcut_command(Key::None, c.key, c.mods, false);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.target.id, c.id);
  }
  // The key labelled 1 makes "!" with Shift: the chord is read by its position.
  EXPECT_EQ(grid::shortcut_command(Key::None, Key::Num1, kCtrlShift, false).target.make_params(), (JsonValue{{"code", "#,##0.00"}}));
  // Navigation goes by the logical key.
  EXPECT_EQ(grid::chord_key(Key::Home, Key::Num7), Key::Home);
  EXPECT_EQ(grid::chord_key(Key::Z, Key::Y), Key::Y);
}

TEST_F(GridInputTest, ChordsOpenDialogsAndRunCommands) {
  key(Key::F, kCtrlShift, Key::F);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "formatCells");
  EXPECT_EQ(app_.dialog->tab, "Font");
  app_.dialog.reset();

  key(Key::P, kCtrl, Key::P);
  EXPECT_EQ(sent("file.print").size(), 1u);
  app_.widgets.message_box.reset();
  // Ctrl+Shift+P prints too, through the print command: nothing else handles a print job yet.
  key(Key::P, kCtrlShift, Key::P);
  EXPECT_EQ(sent("file.print").size(), 2u);
  EXPECT_FALSE(app_.widgets.message_box && app_.widgets.message_box->text.find("unknown command") != std::string::npos);
}

TEST_F(GridInputTest, ZoomChordsStopAtTheLimits) {
  struct Case {
    int from;
    Key key;
    int to;
  };
  for (const Case c : {Case{395, Key::Equals, 400}, Case{15, Key::Minus, 10}, Case{100, Key::Equals, 110}}) {
    SCOPED_TRACE(c.from);
    run("view.zoom", {{"percent", c.from}});
    frames();
    key(c.key, kCtrlAlt, c.key);
    EXPECT_EQ(sheet().zoom, c.to);
  }
}

TEST_F(GridInputTest, TypingBeginsAnEntryButControlCharactersAndChordsDoNot) {
  type("\x7f");
  EXPECT_FALSE(app_.editing.cell_edit);
  type("\xc2\x85");  // a C1 control character
  EXPECT_FALSE(app_.editing.cell_edit);
  type("");
  EXPECT_FALSE(app_.editing.cell_edit);
  // Shift+Space selects the row; its space begins nothing.
  platform_.inject(KeyEvent{Key::Space, 0, true, kShift, false, Key::Space});
  platform_.inject(TextEvent{" "});
  frames(2);
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_EQ(selection(), "1:1");

  type("a");
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "a");
  EXPECT_EQ(app_.editing.cell_edit->caret, 1u);
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Enter);
}

TEST_F(GridInputTest, AltGrCharactersAreTypedNotTakenAsChords) {
  // AltGr+Q makes "@" on some layouts and reports Ctrl and Alt.
  platform_.inject(KeyEvent{Key::Q, 0, true, kCtrlAlt, false, Key::Q});
  platform_.inject(TextEvent{"@"});
  frames();
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "@");
  // Ctrl+Alt+V without a character is the paste-special chord.
  app_.cancel_cell_edit();
  ASSERT_TRUE(app_.engine.run("edit.copy", engine::JsonValue::object()));
  frames();
  key(Key::V, kCtrlAlt, Key::V);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "pasteSpecial");
}

TEST_F(GridInputTest, InsertTimeKeepsTheClockAndInsertDateShowsTodayIn1904) {
  // 2026-03-14 15:30 UTC.
  platform_.clock_ms = (46'095.0 - 25'569.0) * 86'400'000.0 + 15.5 * 3'600'000.0;
  std::vector<std::string> texts;
  for (const bool d1904 : {false, true}) {
    doc().workbook.make_mut().date_system = d1904 ? core::DateSystem::D1904 : core::DateSystem::D1900;
    for (const Modifiers mods : {kCtrlShift, kCtrl}) {
      app_.cancel_cell_edit();
      key(Key::Semicolon, mods, Key::Semicolon);
      ASSERT_TRUE(app_.editing.cell_edit);
      texts.push_back(app_.editing.cell_edit->text);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"3:30 PM", "3/14/2026", "3:30 PM", "3/14/2026"}));
}

TEST_F(GridInputTest, InsertDateGivesTheLocalCalendarDateAroundMidnight) {
  // The date on the user's calendar, as TODAY() gives it, not the date in UTC.
  struct Case {
    const char* zone;
    double utc_hours;  // on 2026-03-14
    const char* date;
  };
  const char* saved = std::getenv("TZ");
  const std::string restore = saved ? saved : "";
  for (const Case& c : {Case{"UTC0", 23.5, "3/14/2026"}, Case{"JST-9", 23.5, "3/15/2026"},
                        Case{"EST5", 24.0 + 1.0, "3/14/2026"}, Case{"EST5", 12.0, "3/14/2026"}}) {
    SCOPED_TRACE(c.zone);
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    platform_.clock_ms = (46'095.0 - 25'569.0) * 86'400'000.0 + c.utc_hours * 3'600'000.0;
    app_.cancel_cell_edit();
    key(Key::Semicolon, kCtrl, Key::Semicolon);
    ASSERT_TRUE(app_.editing.cell_edit);
    EXPECT_EQ(app_.editing.cell_edit->text, c.date);
  }
  if (saved)
    ::setenv("TZ", restore.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST_F(GridInputTest, EnterPastesWhileTheMarqueeShowsThenMovesDown) {
  run("cell.set", {{"cell", "A1"}, {"input", "7"}});
  run("edit.copy", JsonValue::object());
  run("selection.set", {{"cell", "C3"}});
  frames();
  key(Key::Enter);
  EXPECT_EQ(sheet().value_at(2, 2).as_number(), 7.0);
  EXPECT_FALSE(app_.engine.clipboard);
  EXPECT_EQ(selection(), "C3");
  key(Key::Enter);
  EXPECT_EQ(selection(), "C4");
  EXPECT_EQ(sent("edit.paste").size(), 1u);
}

TEST_F(GridInputTest, PlainKeysMoveSelectAndClear) {
  run("cell.set", {{"cell", "B2"}, {"input", "5"}});
  run("selection.set", {{"cell", "B2"}});
  frames();
  key(Key::Right, kShift);
  EXPECT_EQ(selection(), "B2:C2");
  key(Key::Delete);
  EXPECT_TRUE(sheet().value_at(1, 1).is_empty());
  key(Key::Home);
  EXPECT_EQ(selection(), "A2");
  key(Key::Tab);
  EXPECT_EQ(selection(), "B2");
  key(Key::F2);
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Edit);
}

// A chart, picture or shape selected: the cells behind it are not what the keys go to. The
// shape is deleted by Backspace, and no entry begins.
TEST_F(GridInputTest, WithAnObjectSelectedNoKeyBeginsAnEntry) {
  run("cell.set", {{"cell", "B2"}, {"input", "5"}});
  run("selection.set", {{"cell", "B2"}});
  model::Shape box;
  box.id = 7;
  box.anchor = model::Anchor{{4, 4}, 0.0f, 0.0f, 100.0f, 60.0f};
  doc().workbook.make_mut().sheets[0].make_mut().shapes.push_back(box);
  app_.grid_panel.selected_chart = 7u;
  frames();
  const auto nothing_begun = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_FALSE(app_.editing.cell_edit);
    EXPECT_EQ(app_.editing.entry_mode, EntryMode::Ready);
    EXPECT_EQ(sheet().value_at(1, 1), core::Value::number(5));
  };
  type("9");
  nothing_begun("typing");
  key(Key::F2);
  nothing_begun("F2");
  key(Key::Semicolon, kCtrl, Key::Semicolon);
  nothing_begun("insert date");
  key(Key::Backspace);
  nothing_begun("Backspace");
  EXPECT_EQ(sent("object.delete"), (std::vector<JsonValue>{{{"kind", "shape"}, {"id", 7}}}));
  // The object gone, typing goes to the cell again.
  type("9");
  EXPECT_TRUE(app_.editing.cell_edit);
}

// A press that closes an open menu also lands on the cell under it, so the typing after it
// goes there and not into the cell active before.
TEST_F(GridInputTest, AClickThatClosesAMenuSelectsItsCell) {
  run("selection.set", {{"cell", "B3"}});
  frames();
  const auto control = [&](std::string_view role, std::string_view label) -> const ControlDescription* {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  };
  const ControlDescription* format = control("button", "Format");
  ASSERT_TRUE(format);
  click(format->rect.x + format->rect.width / 2, format->rect.y + format->rect.height / 2);
  frames(2);
  ASSERT_TRUE(control("menu item", "Format Cells\u2026"));
  click_cell(2, 2);
  frames(2);
  EXPECT_FALSE(control("menu item", "Format Cells\u2026"));
  EXPECT_EQ(selection(), "C3");
  type("r8");
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->cell.to_a1(), "C3");
}

TEST_F(GridInputTest, AKeysEffectIsPaintedInTheFrameItArrives) {
  platform_.inject(KeyEvent{Key::Down, 0, true, {}});
  frames(1);
  EXPECT_EQ(selection(), "A2");
  ASSERT_TRUE(app_.grid->selection_outline);
  EXPECT_EQ(*app_.grid->selection_outline, g().cell_rect(1, 0));
}

TEST_F(GridInputTest, KeysThatAskForPopUpsOrBeginEntries) {
  model::Validation list;
  list.kind = model::ValidationKind::List;
  list.f1 = "\"a,b\"";
  list.ranges = {*core::RangeRef::parse_a1("B2")};
  doc().workbook.make_mut().sheets[0].make_mut().validations.push_back(list);
  run("cell.set", {{"cell", "B1"}, {"input", "=1+1"}});
  run("selection.set", {{"cell", "B2"}});
  frames();

  // Each request holds for the frame of its key: nothing draws these pop-ups yet.
  const auto press_only = [&](Key k, Modifiers mods, Key position = Key::None) {
    platform_.inject(KeyEvent{k, 0, true, mods, false, position});
    frames();
  };
  press_only(Key::Down, Modifiers{.alt = true});
  EXPECT_EQ(app_.grid_panel.popups.list_dropdown, (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
  platform_.inject(KeyEvent{Key::Down, 0, false, Modifiers{.alt = true}, false, Key::None});
  frames();
  EXPECT_EQ(selection(), "B2");  // taken by the chord, not moved
  press_only(Key::F10, kShift, Key::F10);
  EXPECT_TRUE(app_.grid_panel.popups.cell_menu);
  platform_.inject(KeyEvent{Key::F10, 0, false, kShift, false, Key::F10});
  frames();

  key(Key::Apostrophe, kCtrl, Key::Apostrophe);  // the formula from above
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "=1+1");
  app_.cancel_cell_edit();
  key(Key::Apostrophe, kCtrlShift, Key::Apostrophe);  // its value
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "2");
  app_.cancel_cell_edit();

  run("cell.set", {{"cell", "B2"}, {"input", "x"}});
  key(Key::Backspace);
  EXPECT_TRUE(sheet().value_at(1, 1).is_empty());
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "");
  app_.cancel_cell_edit();

  run("edit.copy", JsonValue::object());
  key(Key::Escape);
  EXPECT_FALSE(app_.engine.clipboard);
}

TEST_F(GridInputTest, TheOpenEntryTakesItsTypingAndEnterCommits) {
  click_cell(1, 1);
  // Characters typed quickly arrive in one frame: the first begins the entry, the rest join it.
  platform_.inject(TextEvent{"4"});
  platform_.inject(TextEvent{"2"});
  frames();
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "42");
  EXPECT_EQ(app_.editing.cell_edit->caret, 2u);
  key(Key::Enter);
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_EQ(sheet().value_at(1, 1).as_number(), 42.0);
  EXPECT_EQ(selection(), "B3");
}

// ---- Modifiers and the wheel ------------------------------------------------------------------

TEST_F(GridInputTest, ModifierKeysSayThemselvesWhateverTheirEventCarries) {
  // As X11 sends them: the Ctrl press without Ctrl, its release with it.
  const auto [x, y] = centre(4, 4);
  platform_.inject(PointerMoved{x, y});
  platform_.inject(KeyEvent{Key::LeftCtrl, 0, true, {}});
  frames();
  const std::uint16_t zoom = sheet().zoom;
  platform_.inject(Scroll{0.0f, 1.0f});
  frames(3);
  EXPECT_GT(sheet().zoom, zoom);
  EXPECT_EQ(app_.scroll_offset().y, 0.0f);
  platform_.inject(KeyEvent{Key::LeftCtrl, 0, false, kCtrl});
  frames();
  const std::uint16_t zoomed = sheet().zoom;
  platform_.inject(Scroll{0.0f, -1.0f});
  frames(3);
  EXPECT_EQ(sheet().zoom, zoomed);
  EXPECT_GT(app_.scroll_offset().y, 0.0f);
}

TEST_F(GridInputTest, OneWheelNotchIsOneUndoStepHoweverLongItsAnimation) {
  app_.ui.animations = true;
  const std::size_t before = doc().undo.size();
  const auto [x, y] = centre(4, 4);
  platform_.inject(PointerMoved{x, y});
  platform_.inject(KeyEvent{Key::LeftCtrl, 0, true, kCtrl});
  frames();
  platform_.inject(Scroll{0.0f, 1.0f});
  frames(30);
  EXPECT_EQ(sheet().zoom, 120);
  EXPECT_EQ(doc().undo.size(), before + 1);
  platform_.inject(Scroll{0.0f, 1.0f});
  frames(30);
  EXPECT_EQ(doc().undo.size(), before + 2);
}

}  // namespace
}  // namespace tabulon::ui
