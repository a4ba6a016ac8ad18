// The window's chrome around the grid, drawn headless: the sheet tab row and its menu, the
// status bar, the title bar's buttons and the small bodies of pop-ups and the notice bar.
// Controls are found in the frame's descriptions, as a control client finds them; the commands
// a gesture sends are read through the command observer.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <limits>

#include <functional>
#include <string>
#include <vector>

#include "grid/sheet_tabs.hpp"
#include "statusbar/status_bar.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// One command as the observer saw it. The id arrives as a view, so it is kept as a string of its
// own that can be read long after the callback has returned.
struct Sent {
  std::string id;
  JsonValue params;
};

// A default workbook already holds one sheet, Sheet1, so the loop starts at 1 and adds count - 1
// more. A count of 3 gives Sheet1, Sheet2 and Sheet3; a count of 0 or 1 gives the default book.
model::Workbook book_of_sheets(std::size_t count) {
  model::Workbook book;
  for (std::size_t i = 1; i < count; ++i) book.sheets.emplace_back(model::Sheet("Sheet" + std::to_string(i + 1)));
  return book;
}

// Runs a whole App on a headless platform. A test opens a workbook, looks up a control in the
// descriptions of the last frame, queues input at its rectangle, runs frames so that the input
// takes effect, and then checks the recorded commands, the app's state or the workbook. Nothing
// advances between calls to frames(), so input that was only queued or injected has had no effect
// yet.
class ChromeTest : public ::testing::Test {
 protected:
  // Replaces any App from an earlier call, so a test can start again with a fresh workbook. The
  // record in sent_ is not emptied here: a test that opens more than once must clear it itself if
  // it counts commands.
  void open(model::Workbook book) {
    engine::Engine engine;
    engine.add_document(engine::Document(std::move(book), std::nullopt, "Chrome", {}, true));
    app_ = std::make_unique<App>(std::move(engine), HostCallbacks{});
    // Waits in these tests are fixed counts of frames, so nothing may still be moving when a
    // control's rectangle is read.
    app_->ui.animations = false;
    app_->command_observer = [this](std::string_view id, const JsonValue& params) {
      sent_.push_back({std::string(id), params});
    };
    frames(3);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(*app_);
  }
  // A click with time after it, so that the next one is no double click.
  void click_at(float x, float y, int button = 0, std::uint32_t count = 1) {
    // The click is only queued here; the six frames after it let the press and the release be
    // played and the result be drawn.
    app_->queue_click(x, y, button, count, {});
    frames(6);
    // Dear ImGui takes two clicks within 0.30 s, its default, as a double click. One frame of 400
    // ms passes that limit at once, and the step then goes back to 16 ms for the frames that
    // follow.
    platform_.frame_step_ms = 400.0;
    frames(1);
    platform_.frame_step_ms = 16.0;
    frames(1);
  }
  // Aims at the centre of the rectangle in the description, which is a copy from an earlier frame.
  // Look the control up again after anything that can move it.
  void click(const ControlDescription& c, int button = 0, std::uint32_t count = 1) {
    click_at(c.rect.x + c.rect.width / 2, c.rect.y + c.rect.height / 2, button, count);
  }
  // Press and release go into separate frames, so the key is seen as held for one frame. The two
  // frames after the release let the result reach the control descriptions.
  void key(Key k) {
    platform_.inject(KeyEvent{k, 0, true, {}});
    frames(1);
    platform_.inject(KeyEvent{k, 0, false, {}});
    frames(2);
  }
  // Returns the first control whose role and label both match exactly, so "Zoom" does not find
  // "Zoom In". The result is a copy and outlives the frame's list. Tests that expect a control to
  // be absent use this directly.
  std::optional<ControlDescription> control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_->widgets.controls)
      if (c.role == role && c.label == label) return c;
    return std::nullopt;
  }
  // For controls that must exist. ASSERT macros work only in functions returning void, so a
  // missing control is recorded as a failure and the test runs on with a default description;
  // later failures may merely follow from this one.
  ControlDescription need(std::string_view role, std::string_view label) const {
    auto c = control(role, label);
    if (!c) ADD_FAILURE() << "no " << role << " " << label;
    return c.value_or(ControlDescription{});
  }
  // The labels drawn in the status bar, left to right.
  std::vector<std::string> status_labels() const {
    // A label counts as part of the status bar if its top edge lies in the lowest 26 pixels of the
    // window: at a height of 900 that means y above 874. Sorting by x makes the result independent
    // of the order of drawing.
    std::vector<ControlDescription> labels;
    const float bottom = platform_.size.height;
    for (const ControlDescription& c : app_->widgets.controls)
      if (c.role == "label" && c.rect.y > bottom - 26.0f) labels.push_back(c);
    std::ranges::sort(labels, {}, [](const ControlDescription& c) { return c.rect.x; });
    std::vector<std::string> out;
    for (const ControlDescription& c : labels) out.push_back(c.label);
    return out;
  }
  // Copies the matching commands in the order they were sent, so the result stays valid when sent_
  // is cleared or grows.
  std::vector<Sent> sent_with(std::string_view id) const {
    std::vector<Sent> out;
    for (const Sent& s : sent_)
      if (s.id == id) out.push_back(s);
    return out;
  }
  // Reads through the engine on each call, so it shows the workbook as the last command left it.
  // It needs an active document, so open() must come first.
  const model::Workbook& book() const { return *(*app_->engine.active_document())->workbook; }
  // Runs a command straight on the engine, without a gesture, to set up a state. A failed
  // assertion here leaves only this helper, not the test that called it.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_->engine.run(id, std::move(params))) << id; }

  HeadlessPlatform platform_;
  std::unique_ptr<App> app_;
  // Commands in the order they were observed, kept across calls to open() until a test clears
  // them.
  std::vector<Sent> sent_;
};

// --- The sheet tab row ---------------------------------------------------------------------

TEST_F(ChromeTest, ALoneVisibleSheetKeepsItsWorkbookPositionInTheMenusCommands) {
  // With the first and third sheets hidden, the only tab is the first in the row but stands for
  // workbook index 1. A menu that used the place in the row would send 0.
  model::Workbook workbook = book_of_sheets(3);
  workbook.sheet_mut(0)->visibility = model::Visibility::Hidden;
  workbook.sheet_mut(2)->visibility = model::Visibility::Hidden;
  workbook.active_sheet = 1;
  open(std::move(workbook));
  ASSERT_EQ(app_->grid_panel.sheet_tabs.size(), 1u);
  EXPECT_EQ(app_->grid_panel.sheet_tabs[0].index, 1u);
  click(need("sheet tab", "Sheet2"), 1);
  click(need("menu item", "Duplicate"));
  const std::vector<Sent> moves = sent_with("sheet.move");
  ASSERT_EQ(moves.size(), 1u);
  // The copy goes directly after its source: sheet 1 gives a target of 2. The count of four below
  // includes the hidden sheets.
  EXPECT_EQ(moves[0].params, (JsonValue{{"sheet", 1}, {"to", 2}, {"copy", true}}));
  EXPECT_EQ(book().sheets.size(), 4u);
  EXPECT_TRUE(sent_with("sheet.activate").empty());  // a secondary click activates nothing
}

TEST_F(ChromeTest, TheTabMenusEntriesSendTheirCommands) {
  struct Case {
    std::string entry;
    std::string id;
    JsonValue params;
  };
  // An empty id marks an entry that must send no command at all. The other rows give the first
  // command expected after the click, with the workbook index of Sheet2, which is 1.
  const std::vector<Case> cases = {
      {"Insert Sheet", "home.insertSheet", JsonValue{{"before", 1}}},
      {"Hide", "sheet.hide", JsonValue{{"sheet", 1}}},
      {"Unhide\u2026", "sheet.unhide", JsonValue::object()},
      {"Select All Sheets", "", JsonValue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Each entry gets a new workbook, because inserting or hiding a sheet would change the tabs
    // for the next one. The record is cleared since it still holds the commands of the previous
    // round.
    open(book_of_sheets(3));
    sent_.clear();
    click(need("sheet tab", "Sheet2"), 1);
    click(need("menu item", c.entry));
    if (c.id.empty()) {
      EXPECT_TRUE(sent_.empty());
    } else {
      // Stops before front() is called on an empty list. Only the first command is compared, so
      // others may follow it.
      ASSERT_FALSE(sent_.empty());
      EXPECT_EQ(sent_.front().id, c.id);
      EXPECT_EQ(sent_.front().params, c.params);
    }
  }
  open(book_of_sheets(3));
  click(need("sheet tab", "Sheet2"), 1);
  click(need("menu item", "Protect Sheet\u2026"));
  ASSERT_TRUE(app_->dialog.has_value());
  EXPECT_EQ(app_->dialog->name, "protectSheet");
  app_->dialog.reset();

  // Tab Color opens its colours on hover; a swatch colours the tab's bar.
  click(need("sheet tab", "Sheet2"), 1);
  const ControlDescription tab_color = need("menu item", "Tab Color");
  // Moves the pointer onto the entry without a click, and the four frames give the submenu time to
  // open. Its swatches are found as buttons labelled with their colour.
  platform_.inject(PointerMoved{tab_color.rect.x + 10.0f, tab_color.rect.y + tab_color.rect.height / 2});
  frames(4);
  click(need("button", "#FF0000"));
  const std::vector<Sent> colours = sent_with("sheet.tabColor");
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0].params, (JsonValue{{"sheet", 1}, {"color", "#FF0000"}}));
  // The command carries the colour as text, while the tab holds it as a number with red in the
  // highest of three bytes.
  EXPECT_EQ(app_->grid_panel.sheet_tabs[1].color, std::optional<std::uint32_t>(0xFF0000));
}

// The distance dragged is divided by the tab width and rounded, halves away from zero: from index
// 3, an offset of 0.5 gives 4 and -0.5 gives 2, while 0.49 gives no move. A result below zero
// becomes 0, as with index 5 and -9.
TEST_F(ChromeTest, ADropMovesByTheTabsPassedRoundedAndNeverBelowTheFirst) {
  struct Case {
    std::size_t index;
    float offset;  // in tab widths from the tab's centre
    std::optional<std::size_t> to;
  };
  // Whether there is a target depends on the rounded distance, not on the final index: tab 0
  // dragged by -1 still yields 0, its own place, while -0.4 yields nothing.
  const std::vector<Case> cases = {
      {0, -1.0f, 0}, {0, -0.4f, std::nullopt}, {3, 0.49f, std::nullopt}, {3, 0.5f, 4},
      {3, -0.5f, 2},  {2, 2.2f, 4},            {5, -9.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(tab_drop_target(c.index, 100.0f + c.offset * 80.0f, 100.0f, 80.0f), c.to);
  }
  EXPECT_EQ(tab_drop_target(1, 0.0f, 0.0f, 0.0f), std::nullopt);  // a tab of no width moves nothing
}

TEST_F(ChromeTest, DraggingATabMovesItsSheetAndAShortDragDoesNothing) {
  open(book_of_sheets(3));
  const Rect first = app_->grid_panel.sheet_tabs[0].rect;
  const float y = first.y + first.height / 2;
  // One full width to the left of the first tab rounds to -1 and is held at 0, so a command is
  // still sent, with the sheet's own index as its target.
  app_->queue_drag(first.x + first.width / 2, y, first.x + first.width / 2 - first.width, y, 6, {});
  frames(12);
  std::vector<Sent> moves = sent_with("sheet.move");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].params, (JsonValue{{"sheet", 0}, {"to", 0}}));

  sent_.clear();
  const Rect third = app_->grid_panel.sheet_tabs[2].rect;
  // 0.4 of a width rounds to zero tabs passed, so no move may be sent.
  app_->queue_drag(third.x + third.width / 2, y, third.x + third.width / 2 - third.width * 0.4f, y, 6, {});
  frames(12);
  EXPECT_TRUE(sent_with("sheet.move").empty());

  const Rect second = app_->grid_panel.sheet_tabs[1].rect;
  // The pointer goes from 0.5 to 1.6 widths, a distance of 1.1, which rounds to one tab: index 1
  // moves to 2.
  app_->queue_drag(second.x + second.width / 2, y, second.x + second.width * 1.6f, y, 6, {});
  frames(12);
  moves = sent_with("sheet.move");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].params, (JsonValue{{"sheet", 1}, {"to", 2}}));
  EXPECT_EQ(book().sheets[2]->name, "Sheet2");
}

TEST_F(ChromeTest, RenamingInPlaceSendsOnlyANewName) {
  open(book_of_sheets(2));
  // Opens the name editor with a double click. The tab's name is read afresh each time, and the
  // check on the text box makes sure that the keys that follow have a field to go to.
  const auto start_rename = [this] {
    click(need("sheet tab", app_->grid_panel.sheet_tabs[1].name), 0, 2);
    ASSERT_EQ(app_->grid_panel.renaming_sheet, std::optional<std::size_t>(1));
    ASSERT_TRUE(control("text box", "Rename sheet").has_value());
  };
  start_rename();
  key(Key::Enter);  // unchanged
  EXPECT_FALSE(app_->grid_panel.renaming_sheet.has_value());
  EXPECT_TRUE(sent_with("sheet.rename").empty());

  start_rename();
  // The typed letter must reach the field before Escape is pressed; otherwise the test would not
  // show that an edited name is discarded.
  platform_.inject(TextEvent{"X"});
  frames(2);
  key(Key::Escape);
  EXPECT_FALSE(app_->grid_panel.renaming_sheet.has_value());
  EXPECT_TRUE(sent_with("sheet.rename").empty());
  EXPECT_EQ(book().sheets[1]->name, "Sheet2");

  start_rename();
  // Six presses cover the six letters of "Sheet2". The frames after the new text let the field
  // take it in before Enter reads it.
  for (int i = 0; i < 6; ++i) key(Key::Backspace);
  platform_.inject(TextEvent{"Q3"});
  frames(2);
  key(Key::Enter);
  const std::vector<Sent> renames = sent_with("sheet.rename");
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(renames[0].params, (JsonValue{{"sheet", 1}, {"name", "Q3"}}));
  EXPECT_EQ(book().sheets[1]->name, "Q3");
}

TEST_F(ChromeTest, ANarrowNameStillGetsAFullTab) {
  model::Workbook workbook;
  workbook.sheet_mut(0)->name = "A";
  open(std::move(workbook));
  // A single letter needs far less room than this, so the width comes from the least width of a
  // tab.
  EXPECT_FLOAT_EQ(app_->grid_panel.sheet_tabs[0].rect.width, 72.0f);
}

TEST_F(ChromeTest, AResizedWindowBringsTheActiveTabBackOnce) {
  model::Workbook workbook = book_of_sheets(40);
  workbook.active_sheet = 35;
  open(std::move(workbook));
  const Rect strip = *app_->grid_panel.tab_strip;
  // Both rectangles are read again on every call, because scrolling moves the tab and resizing
  // changes the strip. The tab counts as in view only when both its edges lie inside.
  const auto active_in_view = [this] {
    const Rect s = *app_->grid_panel.tab_strip;
    const Rect t = app_->grid_panel.sheet_tabs[35].rect;
    return t.x >= s.x && t.x + t.width <= s.x + s.width;
  };
  ASSERT_TRUE(active_in_view());
  // The wheel acts on what lies under the pointer, so the pointer is put over the strip first.
  // Eight turns towards the first sheet are enough to push tab 35 out of view.
  platform_.inject(PointerMoved{strip.x + 20.0f, strip.y + strip.height / 2});
  for (int i = 0; i < 8; ++i) platform_.inject(Scroll{0.0f, 10.0f});
  frames(3);
  ASSERT_FALSE(active_in_view());  // the user's own scroll stays
  frames(3);
  ASSERT_FALSE(active_in_view());
  // Nothing but the window's size changes here, so the tab's return must come from the resize.
  platform_.size = Size{1300.0f, 900.0f};
  frames(3);
  EXPECT_TRUE(active_in_view());
}

TEST_F(ChromeTest, TheNavigationButtonsStepAndAddSheets) {
  open(book_of_sheets(2));
  click(need("button", "Next sheet"));
  EXPECT_EQ(book().active_sheet, 1u);
  click(need("button", "Previous sheet"));
  EXPECT_EQ(book().active_sheet, 0u);
  click(need("button", "New sheet (Shift+F11)"));
  EXPECT_EQ(book().sheets.size(), 3u);
  click(need("button", "All sheets"));
  click(need("list item", "Sheet2"));
  // Compared by name, not by index, so the check does not depend on where the new sheet was
  // inserted.
  EXPECT_EQ(book().sheets[book().active_sheet]->name, "Sheet2");
}

// --- The status bar ------------------------------------------------------------------------

TEST_F(ChromeTest, ZoomStepsGoToTheNextTenWithinTenAndFourHundred) {
  struct Case {
    double zoom, in, out;
  };
  // A step goes to the nearest multiple of ten in its direction: 95 gives 100 and 90, not 105 and
  // 85. At the limits it returns the limit itself, so 400 stays 400 and 10 stays 10.
  for (const Case& c : std::vector<Case>{{100, 110, 90}, {95, 100, 90}, {400, 400, 390}, {10, 20, 10}, {395, 400, 390}}) {
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(zoom_in_step(c.zoom), c.in);
    EXPECT_EQ(zoom_out_step(c.zoom), c.out);
  }
  // An infinite zoom has no next step, so the result is empty and not the limit of 400.
  EXPECT_EQ(zoom_in_step(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST_F(ChromeTest, TheZoomAndViewButtonsSendTheirCommands) {
  open(model::Workbook{});
  click(need("button", "Zoom In"));
  EXPECT_EQ(book().sheets[0]->zoom, 110);
  // Sets a zoom that is no multiple of ten. The frame after it lets the status bar see 95 before
  // Zoom Out is clicked, which then gives 90.
  run("view.zoom", JsonValue{{"percent", 95}});
  frames(1);
  click(need("button", "Zoom Out"));
  EXPECT_EQ(book().sheets[0]->zoom, 90);
  // Takes the last zoom command, because the click on Zoom In was recorded earlier in the same
  // list.
  EXPECT_EQ(sent_with("view.zoom").back().params, (JsonValue{{"percent", 90}}));
  EXPECT_EQ(need("button", "Normal").checked, std::optional<bool>(true));
  click(need("button", "Page Break Preview"));
  EXPECT_EQ(book().sheets[0]->view, model::ViewMode::PageBreakPreview);
  EXPECT_EQ(need("button", "Page Break Preview").checked, std::optional<bool>(true));
  click(need("button", "Zoom"));
  ASSERT_TRUE(app_->dialog.has_value());
  EXPECT_EQ(app_->dialog->name, "zoom");
}

TEST_F(ChromeTest, StatisticsFollowTheSelectionInTheFormatItsNumbersShow) {
  model::Workbook workbook;
  // Cells are given as row, then column, both from zero. Column A mixes a number and a text, B has
  // texts only, C fractions, D one number above a blank, E a text above two numbers, and F three
  // numbers whose average does not end.
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(5));
  sheet.put_value(1, 0, core::Value::text_from_str("x"));
  sheet.put_value(0, 1, core::Value::text_from_str("a"));
  sheet.put_value(1, 1, core::Value::text_from_str("b"));
  sheet.put_value(0, 2, core::Value::number(0.25));
  sheet.put_value(1, 2, core::Value::number(0.5));
  sheet.put_value(0, 3, core::Value::number(1234.5));
  sheet.put_value(0, 4, core::Value::text_from_str("n"));
  sheet.put_value(1, 4, core::Value::number(100.123));
  sheet.put_value(2, 4, core::Value::number(114.2));
  for (const auto& [row, number] : {std::pair{0u, 100.0}, {1u, 110.0}, {2u, 111.529}})
    sheet.put_value(row, 5, core::Value::number(number));
  open(std::move(workbook));
  // Only C1 gets the percent format; C2 stays as it was. The statistics for C1:C2 must therefore
  // take their format from the active cell: an average of 0.375 shows as 38% and a sum of 0.75 as
  // 75%.
  run("home.numberFormat", JsonValue{{"range", "C1"}, {"code", "0%"}});
  run("home.numberFormat", JsonValue{{"range", "E2:E3"}, {"code", "0.00"}});
  struct Case {
    std::string range;
    std::vector<std::string> labels;  // after the mode label, left to right
  };
  // A single cell shows no statistics even when it holds a number, and a range without numbers
  // shows only its count. For E1:E3 the sum 214.323 shows as 214.32 and the average 107.1615 as
  // 107.16.
  const std::vector<Case> cases = {
      {"A1", {}},
      {"A1:A2", {"Average: 5", "Count: 2", "Sum: 5"}},
      {"B1:B2", {"Count: 2"}},
      {"C1:C2", {"Average: 38%", "Count: 2", "Sum: 75%"}},
      {"D1:D2", {"Average: 1,234.5", "Count: 1", "Sum: 1,234.5"}},
      // A text in the active cell: the numbers' own format.
      {"E1:E3", {"Average: 107.16", "Count: 3", "Sum: 214.32"}},
      // General shows no more digits than a cell would.
      {"F1:F3", {"Average: 107.1763333", "Count: 3", "Sum: 321.529"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    run("selection.set", JsonValue{{"range", c.range}});
    frames(2);
    std::vector<std::string> expected = {"Ready"};
    expected.insert(expected.end(), c.labels.begin(), c.labels.end());
    std::vector<std::string> shown = status_labels();
    // Drops the zoom label, which ends in a percent sign and has no colon. "Average: 38%" also
    // ends that way, but its colon keeps it in the list.
    shown.erase(std::remove_if(shown.begin(), shown.end(), [](const std::string& s) { return s.ends_with('%') && s.find(':') == std::string::npos; }), shown.end());
    EXPECT_EQ(shown, expected);
  }
  // The numbers are those "selection.stats" answers.
  run("selection.set", JsonValue{{"range", "A1:D2"}});
  frames(2);
  const auto stats = app_->engine.run("selection.stats", JsonValue::object());
  ASSERT_TRUE(stats);
  // Counts filled cells, texts included: two each in A, B and C, and one in D, where D2 is blank.
  EXPECT_EQ((*stats)["count"], 7);
}

// A second window on a saved workbook is titled with its own name, not the file's alone.
TEST_F(ChromeTest, ANewWindowIsTitledApartFromTheFirst) {
  open(model::Workbook{});
  // The path is set by hand, so no file has to exist. The title shows only the file name, without
  // its folder.
  app_->engine.documents[0].path = "/tmp/Report.xlsx";
  frames(2);
  EXPECT_EQ(platform_.titles.back(), "Report.xlsx");
  app_->dispatch("view.newWindow");
  frames(2);
  EXPECT_EQ(platform_.titles.back(), "Report.xlsx:2");
}

TEST_F(ChromeTest, TheLeftPartNamesWhatIsPending) {
  model::Workbook workbook;
  workbook.vba_project = std::vector<std::uint8_t>{1, 2, 3};
  open(std::move(workbook));
  // The formula refers to its own cell, which brings up the circular reference entry. Each of the
  // commands that follow adds a further entry: manual calculation, then a pending copy.
  run("cell.set", JsonValue{{"cell", "A1"}, {"input", "=A1+1"}});
  run("formulas.calculationOptions", JsonValue{{"mode", "manual"}});
  run("edit.copy", JsonValue::object());
  frames(2);
  std::vector<std::string> shown = status_labels();
  // Guards the slice below, which would run past the end of a shorter list. The zoom label comes
  // after these five and is left out.
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
            (std::vector<std::string>{"Ready", "Macros preserved (not executed)", "Calculate",
                                      "Circular References: Sheet1!A1",
                                      "Select destination and press Enter or choose Paste"}));
}

TEST_F(ChromeTest, APlainWorkbookShowsOnlyTheModeAndTheSwitchHidesTheBar) {
  open(model::Workbook{});
  EXPECT_EQ(status_labels(), (std::vector<std::string>{"Ready", "100%"}));
  app_->ui.status_bar = false;
  frames(2);
  EXPECT_FALSE(control("button", "Zoom In").has_value());
  EXPECT_FALSE(control("label", "Ready").has_value());
  EXPECT_TRUE(control("sheet tab", "Sheet1").has_value());  // the tab row stays
}

// --- The title bar and the small bodies ----------------------------------------------------

TEST_F(ChromeTest, DarkModeFollowsTheSystemWhenThePreferenceDoes) {
  open(model::Workbook{});
  // The two settings are made to disagree in turn: first the system's dark theme must decide, then
  // the app's own setting must win while the system is still dark.
  app_->ui.system_theme = true;
  app_->theme.system_dark = true;
  frames(2);
  EXPECT_EQ(need("check box", "Dark Mode").checked, std::optional<bool>(true));
  app_->ui.system_theme = false;
  app_->ui.dark = false;
  frames(2);
  EXPECT_EQ(need("check box", "Dark Mode").checked, std::optional<bool>(false));
  click(need("check box", "Dark Mode"));
  EXPECT_EQ(sent_with("view.darkMode").size(), 1u);
  EXPECT_TRUE(app_->ui.dark);
}

TEST_F(ChromeTest, EachShareEntryMakesOneRequestAndTheCopiesDifferOnlyInFormat) {
  open(model::Workbook{});
  click(need("button", "Share"));
  click(need("menu item", "Export as PDF\u2026"));
  // The total is checked as well as the single command, so the entry cannot send anything besides
  // the export.
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_with("file.exportPdf").size(), 1u);
  // Goes through the menu's own table, so an added entry that opens a dialog is tested too.
  // Entries that open none are skipped.
  for (const MenuItem& entry : share_entries()) {
    if (!entry.opens_dialog) continue;
    SCOPED_TRACE(entry.label);
    // The previous round leaves its dialog open and the export left a command in the record; both
    // must go before the next entry is judged.
    app_->dialog.reset();
    sent_.clear();
    click(need("button", "Share"));
    click(need("menu item", std::string(tr(entry.label))));
    EXPECT_TRUE(sent_.empty());
    ASSERT_TRUE(app_->dialog.has_value());
    EXPECT_EQ(app_->dialog->name, "saveCopy");
    const auto format = app_->dialog->fields.find("format");
    ASSERT_NE(format, app_->dialog->fields.end());
    // The expected format comes from the entry's own parameters, so each copy is checked against
    // what the table says.
    EXPECT_EQ(*format, entry.target.make_params()["format"]);
  }
  app_->dialog.reset();
  click(need("button", "Search commands"));
  ASSERT_TRUE(app_->dialog.has_value());
  EXPECT_EQ(app_->dialog->name, "commandSearch");
  app_->dialog.reset();
  sent_.clear();
  click(need("button", "Comments"));
  // Comments opens no dialog: it shows the comments beside the grid.
  EXPECT_FALSE(app_->dialog.has_value());
  EXPECT_EQ(sent_with("review.showComments").size(), 1u);
}

TEST_F(ChromeTest, ANoticeOffersItsActionBesideDismiss) {
  open(model::Workbook{});
  app_->widgets.notice = Notice{"Read only", 1, std::nullopt};
  frames(2);
  EXPECT_TRUE(control("button", "Dismiss").has_value());
  // Searches by label alone, so the action may not appear in any role.
  EXPECT_EQ(app_->widgets.controls.end(),
            std::find_if(app_->widgets.controls.begin(), app_->widgets.controls.end(),
                         [](const ControlDescription& c) { return c.label == "Macros\u2026"; }));
  app_->widgets.notice = Notice{"Macros kept", 1, NoticeAction{"Macros\u2026", "macros"}};
  frames(2);
  click(need("button", "Macros\u2026"));
  ASSERT_TRUE(app_->dialog.has_value());
  EXPECT_EQ(app_->dialog->name, "macros");
  EXPECT_TRUE(app_->widgets.notice.has_value());  // it stays until dismissed
  // The dialog is closed first, so that the click on Dismiss reaches the notice.
  app_->dialog.reset();
  click(need("button", "Dismiss"));
  EXPECT_FALSE(app_->widgets.notice.has_value());
}

// The bodies drawn alone in a window of their own, on the toolkit context the app set up.
class BodiesTest : public ChromeTest {
 protected:
  void SetUp() override { open(model::Workbook{}); }
  // One frame with the pointer at `at` (pressed or not) drawing `body`; its controls are kept.
  void body_frame(const std::function<void()>& body, ImVec2 at = ImVec2(-1, -1), bool down = false,
                  bool enter = false) {
    // Input is written straight into Dear ImGui's state and not through the platform. Every call
    // sets all of it again, so a press or a key lasts only for the frames that ask for it. A click
    // therefore takes one call with the button down and one with it up.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = down;
    io.KeysDown[ImGui::GetKeyIndex(ImGuiKey_Enter)] = enter;
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    begin_control_descriptions();
    // A fixed place and size keep the controls where they were, so a rectangle from one call is
    // good for aiming in the next.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 400));
    ImGui::Begin("bodies_probe", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    // Looks for the tooltip by the name Dear ImGui gives its first one. A window stays findable
    // after it was last drawn, so it must also be active in this frame.
    tooltip_shown = ImGui::FindWindowByName("##Tooltip_00") != nullptr && ImGui::FindWindowByName("##Tooltip_00")->Active;
    ImGui::End();
    // Collects what the body described since the start of this frame, replacing the controls of
    // the previous call.
    controls = take_frame_controls();
    ImGui::Render();
  }
  std::optional<ControlDescription> body_control(std::string_view label) const {
    for (const ControlDescription& c : controls)
      if (c.label == label) return c;
    return std::nullopt;
  }
  std::vector<ControlDescription> controls;
  bool tooltip_shown = false;
};

TEST_F(BodiesTest, AGalleryCellInsertsItsIcon) {
  const auto gallery = [this] { icon_gallery(*app_); };
  // The first frame only lays out the cells, so that their positions can be read. The hover, the
  // press and the release then follow in frames of their own.
  body_frame(gallery);
  const std::optional<ControlDescription> cell = body_control("pie chart");
  ASSERT_TRUE(cell);
  EXPECT_FLOAT_EQ(cell->rect.width, 36.0f);
  const ImVec2 centre(cell->rect.x + 18.0f, cell->rect.y + 18.0f);
  body_frame(gallery, centre);
  body_frame(gallery, centre);
  EXPECT_TRUE(tooltip_shown);
  body_frame(gallery, centre, true);
  body_frame(gallery, centre, false);
  const std::vector<Sent> inserts = sent_with("insert.icons");
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_EQ(inserts[0].params, (JsonValue{{"name", "pie chart"}}));
}

// The tables write shortcut hints with the key symbols; the drawn tip shows this platform's
// keys, and a client finds the control by what is drawn.
TEST_F(BodiesTest, ATipShowsThisPlatformsKeys) {
  const auto button = [] { (void)icon_button(IconKind::Bold, IM_COL32(0, 0, 0, 255), "Bold (\u2318B)", 28.0f, 28.0f); };
  body_frame(button);
  const std::optional<ControlDescription> bold = body_control("Bold (Ctrl+B)");
  ASSERT_TRUE(bold);
  EXPECT_FALSE(body_control("Bold (\u2318B)"));
  const ImVec2 centre(bold->rect.x + 14.0f, bold->rect.y + 14.0f);
  body_frame(button, centre);
  body_frame(button, centre);
  EXPECT_TRUE(tooltip_shown);
}

// A tip names the chord the chord table gives its command, whatever hint its key was written
// with, and names none when no chord runs it; the text around it is translated.
TEST(TipWithChord, NamesTheChordTheTableGives) {
  // The written hint is not simply converted: Filter is written with F but shows Ctrl+Shift+L, the
  // chord of its command. The search and macros tips lose their hint, brackets included, because
  // no chord runs those commands.
  const struct {
    Language language;
    std::string_view tip, command, shown;
  } kCases[] = {
      {Language::English, "Bold (\u2318B)", "home.bold", "Bold (Ctrl+B)"},
      {Language::English, "Filter (\u2318\u21e7F)", "data.filter", "Filter (Ctrl+Shift+L)"},
      {Language::English, "Spelling (F7)", "review.spelling", "Spelling (F7)"},
      {Language::English, "Search commands (\u2318\u21e7Space)", "ui.search", "Search commands"},
      {Language::English, "Macros and scripts in this workbook (Alt+F8)", "macros", "Macros and scripts in this workbook"},
      {Language::Spanish, "Bold (\u2318B)", "home.bold", "Negrita (Ctrl+B)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tip);
    set_frame_language(c.language);
    EXPECT_EQ(tip_with_chord(c.tip, c.command), c.shown);
  }
  // The language outlives this test, and other tests find their controls by English labels.
  set_frame_language(Language::English);
}

TEST_F(BodiesTest, EnterConfirmsAFormWithoutFocusAndTheColourRowPicks) {
  bool confirmed = false;
  // A frame without the key comes first, to show that drawing the button alone confirms nothing.
  // In the second call Enter is down while no control has been given the focus.
  body_frame([&] { ok_button_with_enter(confirmed); });
  EXPECT_FALSE(confirmed);
  body_frame([&] { ok_button_with_enter(confirmed); }, ImVec2(-1, -1), false, true);
  EXPECT_TRUE(confirmed);

  std::optional<std::string> picked;
  const auto row = [&] { standard_colors_row(kStandardColors, std::pair<int, std::size_t>{6, 2}, picked); };
  body_frame(row);
  const std::optional<ControlDescription> green = body_control("#00B050");
  ASSERT_TRUE(green);
  EXPECT_FLOAT_EQ(green->rect.width, 16.0f);
  // Half of the 16 pixel width, and 7 pixels down, puts the pointer inside the swatch. The pick is
  // expected after hover, press and release.
  const ImVec2 at(green->rect.x + 8.0f, green->rect.y + 7.0f);
  body_frame(row, at);
  body_frame(row, at, true);
  body_frame(row, at, false);
  EXPECT_EQ(picked, std::optional<std::string>("#00B050"));
}

TEST_F(BodiesTest, TheChartTypeListSelectsExactlyTheCurrentEntry) {
  const std::vector<std::string> kinds = {"bar", "line", "pie", "scatter"};
  // The current entry is given as index 2, which is "pie". An entry without a checked state counts
  // as not selected, so the list below holds exactly those marked.
  body_frame([&] {
    for (std::size_t i = 0; i < kinds.size(); ++i) (void)chart_kind_choice(kinds[i], i, 2, kinds[i], IM_COL32_WHITE);
  });
  std::vector<std::string> selected;
  for (const ControlDescription& c : controls)
    if (c.role == "list item" && c.checked.value_or(false)) selected.push_back(c.label);
  EXPECT_EQ(selected, std::vector<std::string>{"pie"});
}

}  // namespace
}  // namespace tabulon::ui
