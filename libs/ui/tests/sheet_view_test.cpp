// The sheet as the window shows it around the cells: the tab row, the objects' frames, a
// selection moved by a command, the open warnings, and a recalculation behind the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "grid/grid_state.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {
namespace {

engine::Engine engine_with(model::Workbook book, bool recalculate = true) {
  engine::Engine engine;
  // No time limit: the slow readers below must finish with their values however slow the
  // build (the sanitizers' is ten times slower), not as #CALC!.
  engine.recalc_budget.max_recalc_time = std::chrono::milliseconds{0};
  engine.add_document(engine::Document(std::move(book), std::nullopt, "View", engine.recalc_budget, recalculate));
  return engine;
}

model::Workbook book_with_sheets(std::size_t count) {
  model::Workbook book;
  for (std::size_t i = 1; i < count; ++i) book.sheets.emplace_back(model::Sheet("Sheet" + std::to_string(i + 1)));
  return book;
}

class SheetViewTest : public ::testing::Test {
 protected:
  void open(model::Workbook book, bool recalculate = true) {
    app_ = std::make_unique<App>(engine_with(std::move(book), recalculate), HostCallbacks{});
    app_->ui.animations = false;
    platform_.size = Size{1440.0f, 900.0f};
    frames(3);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(*app_);
  }
  const model::Workbook& book() { return *(*app_->engine.active_document())->workbook; }
  void open_slow_readers(std::uint32_t rows, const char* formula);
  std::vector<std::size_t> tab_indexes() {
    std::vector<std::size_t> out;
    for (const SheetTab& tab : app_->grid_panel.sheet_tabs) out.push_back(tab.index);
    return out;
  }

  HeadlessPlatform platform_;
  std::unique_ptr<App> app_;
};

TEST_F(SheetViewTest, HiddenSheetsHaveNoTabAndATabClickActivatesItsSheet) {
  model::Workbook workbook = book_with_sheets(4);
  workbook.sheet_mut(1)->visibility = model::Visibility::Hidden;
  workbook.sheet_mut(2)->visibility = model::Visibility::VeryHidden;
  open(std::move(workbook));
  EXPECT_EQ(tab_indexes(), (std::vector<std::size_t>{0, 3}));
  const Rect tab = app_->grid_panel.sheet_tabs[1].rect;
  EXPECT_EQ(app_->grid_panel.sheet_tabs[1].name, "Sheet4");
  app_->queue_click(tab.x + tab.width / 2, tab.y + tab.height / 2, 0, 1, {});
  frames(4);
  EXPECT_EQ(book().active_sheet, 3u);  // the tab keeps the sheet's workbook position
  ASSERT_EQ(app_->grid_panel.sheet_tabs.size(), 2u);
  EXPECT_TRUE(app_->grid_panel.sheet_tabs[1].active);
}

// Forty tabs overflow the strip, which ends before the horizontal scroll bar; the active tab is
// scrolled into view, and the wheel over the strip moves the tabs, not the grid.
TEST_F(SheetViewTest, ManyTabsScrollInTheirStripBesideTheScrollBar) {
  model::Workbook workbook = book_with_sheets(40);
  workbook.active_sheet = 35;
  open(std::move(workbook));
  ASSERT_TRUE(app_->grid_panel.tab_strip && app_->grid->hscroll_rect);
  const Rect strip = *app_->grid_panel.tab_strip;
  EXPECT_LE(strip.x + strip.width, app_->grid->hscroll_rect->left);
  ASSERT_EQ(app_->grid_panel.sheet_tabs.size(), 40u);
  EXPECT_LT(app_->grid_panel.sheet_tabs.front().rect.x, strip.x);  // scrolled out of the strip
  const Rect active = app_->grid_panel.sheet_tabs[35].rect;
  EXPECT_GE(active.x, strip.x);
  EXPECT_LE(active.x + active.width, strip.x + strip.width);

  const float first_before = app_->grid_panel.sheet_tabs[0].rect.x;
  const ScrollOffset grid_before = app_->scroll_offset();
  platform_.inject(PointerMoved{strip.x + 20.0f, strip.y + strip.height / 2});
  platform_.inject(Scroll{0.0f, 2.0f});
  frames(3);
  EXPECT_GT(app_->grid_panel.sheet_tabs[0].rect.x, first_before);  // moved back towards the first tab
  EXPECT_EQ(app_->scroll_offset(), grid_before);
}

TEST_F(SheetViewTest, ObjectsAreListedAndPaintedAtTheirAnchors) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  model::Chart sales;
  sales.id = 3;
  sales.kind = model::ChartKind::Pie;
  sales.title = "Sales";
  sales.anchor = model::Anchor{{2, 1}, 4.0f, 4.0f, 320.0f, 200.0f};
  model::Chart untitled;
  untitled.id = 4;
  untitled.anchor = model::Anchor{{20, 6}, 0.0f, 0.0f, 200.0f, 120.0f};
  sheet.charts = {sales, untitled};
  sheet.images.push_back(model::Image{5, model::Anchor{{1, 10}, 0.0f, 0.0f, 50.0f, 40.0f}, {}, "image/png", ""});
  sheet.charts.push_back(model::Chart{.id = 9, .anchor = model::Anchor{{5000, 0}, 0.0f, 0.0f, 100.0f, 100.0f}});
  open(std::move(workbook));

  const std::vector<grid::ObjectFrame>& objects = app_->grid->objects;
  ASSERT_EQ(objects.size(), 3u);  // the chart far below the view is left out
  EXPECT_EQ(objects[0].type, "image");
  EXPECT_EQ(objects[1].name, "Sales");
  EXPECT_EQ(objects[1].kind, "Pie");
  EXPECT_EQ(objects[2].name, "Chart 4");
  EXPECT_EQ(objects[2].kind, "ColumnClustered");
  const grid::GridGeometry& g = *app_->grid->last_geometry;
  const grid::RectF& at = objects[1].rect;
  EXPECT_FLOAT_EQ(at.left, g.col_x(1) + 4.0f * g.scale);
  EXPECT_FLOAT_EQ(at.top, g.row_y(2) + 4.0f * g.scale);
  EXPECT_FLOAT_EQ(at.width(), 320.0f * g.scale);
  // Each chart stands on its white panel where the list puts it; the picture without data
  // waits as a grey panel.
  for (const grid::ObjectFrame& object : objects) {
    SCOPED_TRACE(object.name);
    const ImU32 panel = object.type == "image" ? paint::rgb(0xE6, 0xE6, 0xE6) : paint::rgb(255, 255, 255);
    const bool painted = std::ranges::any_of(app_->grid->paint.shapes, [&](const paint::Shape& s) {
      return s.kind == paint::ShapeKind::FillRect && s.color == panel && s.a.x == object.rect.left &&
             s.a.y == object.rect.top && s.b.x == object.rect.right && s.b.y == object.rect.bottom;
    });
    EXPECT_TRUE(painted);
  }
}

TEST_F(SheetViewTest, ASelectionMovedByACommandComesIntoView) {
  open(model::Workbook{});
  ASSERT_TRUE(app_->engine.run("selection.set", engine::JsonValue{{"range", "A900000"}}));
  frames(2);
  const std::optional<Rect> cell = grid_cell_rect(*app_, 899'999, 0);
  const Rect cells = *app_->grid_panel.cells_rect;
  ASSERT_TRUE(cell);
  EXPECT_GE(cell->y, cells.y);
  EXPECT_LE(cell->y + cell->height, cells.y + cells.height);
  EXPECT_GT(app_->scroll_offset().y, 899'000 * 20.0f * 0.99f);
}

// On an empty sheet the bar spans the first hundred rows; its thumb held past the end of the
// track keeps scrolling, a page a frame, so the bar reaches the whole sheet.
TEST_F(SheetViewTest, TheVerticalBarReachesPastTheRowsInUse) {
  open(model::Workbook{});
  const grid::RectF bar = *app_->grid->vscroll_rect;
  const float x = (bar.left + bar.right) / 2;
  app_->queue_drag(x, bar.top + 5.0f, x, bar.bottom + 40.0f, 12, {});
  frames(16);
  EXPECT_GT(app_->scroll_offset().y, 100 * 20.0f);  // beyond row 100, the extent of an empty sheet
}

TEST_F(SheetViewTest, OpenWarningsGoToTheNoticeBarNotAMessageBox) {
  open(model::Workbook{});
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "tabulon_sheet_view_wide.csv";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 16'386; ++i) out << "x,";
    out << "\n";
  }
  app_->open_workbook_path(path.string());
  frames(1);
  std::filesystem::remove(path);
  EXPECT_FALSE(app_->widgets.message_box.has_value());
  ASSERT_TRUE(app_->widgets.notice.has_value());
  EXPECT_EQ(app_->widgets.notice->text, "Fields past column 16,384 were not imported.");
}

// A1 = 1 and `rows` slow formulas reading it in column B (showing 7), opened with every edit's
// recalculation left to a thread however quick.
void SheetViewTest::open_slow_readers(std::uint32_t rows, const char* formula) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(1));
  for (std::uint32_t row = 0; row < rows; ++row)
    sheet.set_cell(row, 1, model::Cell{core::Value::number(7), model::share(model::Formula::parse(formula)), 0});
  open(std::move(workbook), false);
  app_->engine.recalc_in_background = true;
  app_->engine.recalc_quick_wait = std::chrono::milliseconds{0};
}

// A1 is read by a hundred slow formulas; its edit leaves them to a thread. The status bar says
// how far it came, and Escape stops it and gives back the workbook as it was.
TEST_F(SheetViewTest, EscapeStopsARecalculationRunningBehindTheWindow) {
  open_slow_readers(100, "=SUM(SEQUENCE(2000,1000))+$A$1");
  ASSERT_TRUE(app_->engine.run("cell.set", engine::JsonValue{{"cell", "A1"}, {"input", "2"}}));
  frames(1);
  ASSERT_TRUE(app_->engine.background_running());
  EXPECT_TRUE(control_state_snapshot(*app_, platform_)["calculating"].is_number());
  EXPECT_EQ(book().sheet(0)->value_at(0, 0).as_number(), 2.0);  // the input shows at once
  EXPECT_EQ(book().sheet(0)->value_at(0, 1).as_number(), 7.0);  // the old result meanwhile
  platform_.inject(KeyEvent{Key::Escape, 0, true, {}});
  frames(1);
  platform_.inject(KeyEvent{Key::Escape, 0, false, {}});
  frames(1);
  EXPECT_FALSE(app_->engine.background_running());
  EXPECT_EQ(book().sheet(0)->value_at(0, 0).as_number(), 1.0);
  EXPECT_EQ(book().sheet(0)->value_at(0, 1).as_number(), 7.0);
  EXPECT_TRUE(control_state_snapshot(*app_, platform_)["calculating"].is_null());
}

// The status bar's statistics need the results: while they are computed behind the window the
// frames go on without them (they do not wait), and they are counted once the results are in.
TEST_F(SheetViewTest, SelectionStatisticsWaitForTheResultsWithoutHoldingFrames) {
  open_slow_readers(40, "=SUM(SEQUENCE(1000,1000))*0+$A$1");
  ASSERT_TRUE(app_->engine.run("selection.set", engine::JsonValue{{"range", "B1:B40"}}));
  ASSERT_TRUE(app_->engine.run("cell.set", engine::JsonValue{{"cell", "A1"}, {"input", "2"}}));
  frames(2);
  EXPECT_TRUE(app_->engine.background_running());
  EXPECT_FALSE(app_->widgets.status_bar.summary);
  app_->engine.finish_background();
  frames(1);
  ASSERT_TRUE(app_->widgets.status_bar.summary);
  EXPECT_EQ(app_->widgets.status_bar.summary->sum, 80.0);
}

}  // namespace
}  // namespace tabulon::ui
