/*
 * Runs a whole App against a headless platform with a clock of its own, so frames, timing, input
 * and window titles can be checked without a screen. Most tests share one fixture, which supplies
 * a blank book and a scratch folder; they change the app's state, the engine or the injected
 * input, run some frames and then read the state back. Much takes effect only inside a frame, so
 * the number of frames run is part of what is tested.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "blank_book.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;

// Members are built in declaration order and destroyed in reverse, so the app goes before the
// platform. The folder is removed in the destructor's body, while the app still exists.
class AppTest : public ::testing::Test {
 protected:
  AppTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folder; a folder left from before under the same name is cleared first.
    folder_ = fs::temp_directory_path() /
              ("tabulon_ui_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~AppTest() override { fs::remove_all(folder_); }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void edit(int value) {
    ASSERT_TRUE(app_.engine.run("cell.set", engine::JsonValue{{"cell", "A1"}, {"value", value}}));
  }
  std::string csv_file(const std::string& name) {
    const fs::path path = folder_ / name;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before its path is returned.
    std::ofstream(path) << "1,2\n3,4\n";
    return path.string();
  }
  // Needs an active document; both dereferences assume one.
  const engine::Document& active() { return **app_.engine.active_document(); }

  HeadlessPlatform platform_;
  App app_;
  fs::path folder_;
};

// The first frame only hands over the fonts: it draws nothing, sends no title and asks for a
// repaint so that a second frame follows. Tests that need a drawn sheet therefore run at least
// two.
TEST_F(AppTest, FirstFrameHandsOverFontsSecondDraws) {
  platform_.run_frame(app_);
  EXPECT_FALSE(app_.drew_last_frame());
  EXPECT_FALSE(app_.fonts_ready());
  EXPECT_GT(platform_.repaints, 0);
  EXPECT_TRUE(platform_.titles.empty());

  platform_.run_frame(app_);
  EXPECT_TRUE(app_.drew_last_frame());
  ASSERT_TRUE(app_.grid_panel.content_rect.has_value());
  EXPECT_GT(app_.grid_panel.content_rect->height, 600.0f);
}

TEST_F(AppTest, TitleFollowsTheDocumentAndIsSentOnlyWhenItChanges) {
  frames(3);
  ASSERT_EQ(platform_.titles, std::vector<std::string>{"Book1"});
  edit(5);
  frames(3);
  EXPECT_EQ(platform_.titles, (std::vector<std::string>{"Book1", "Book1 \u2014 Edited"}));

  const std::string path = (folder_ / "budget.xlsx").string();
  ASSERT_TRUE(app_.engine.run("file.saveAs", engine::JsonValue{{"path", path}}));
  frames(1);
  // Saving both renames the document and clears the edited mark, so the title loses its suffix.
  EXPECT_EQ(platform_.titles.back(), "budget.xlsx");
}

// Frames are 16 ms apart, so the shortest gap above 2000 ms is 126 frames, or 2016 ms. 313 frames
// cover 4992 ms from first to last, which leaves room for three saves: one early on and two more
// at such gaps.
TEST_F(AppTest, AutoSaveOnlyDirtyXlsxAtMostEveryTwoSeconds) {
  struct Case {
    std::string file;  // empty: never saved
    int expected_saves;
  };
  // The upper-case name expects no saves: the extension is matched with its case.
  const Case kCases[] = {{"book.xlsx", 3}, {"BOOK.XLSX", 0}, {"", 0}, {"book.csv", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    // A new platform and app for each case, so that neither the clock nor the time of the last
    // save carries over.
    HeadlessPlatform platform;
    App app(engine_with_blank_book(), HostCallbacks{});
    app.autosave.enabled = true;
    if (!c.file.empty()) {
      ASSERT_TRUE(app.engine.run("file.saveAs", engine::JsonValue{{"path", (folder_ / c.file).string()}}));
    }
    std::vector<double> saved_at;
    int value = 0;
    // 5 s of 16 ms frames, with an edit before every frame that finds the document clean.
    for (int frame = 0; frame < 313; ++frame) {
      auto& doc = **app.engine.active_document();
      // Editing only a clean document keeps it dirty going into every frame, so finding it clean
      // after the frame means that this frame saved it.
      if (!doc.is_dirty()) {
        ASSERT_TRUE(app.engine.run("cell.set", engine::JsonValue{{"cell", "A1"}, {"value", ++value}}));
      }
      const double now = platform.clock_ms;
      platform.run_frame(app);
      if (!(**app.engine.active_document()).is_dirty()) saved_at.push_back(now);
    }
    ASSERT_EQ(static_cast<int>(saved_at.size()), c.expected_saves);
    for (std::size_t i = 1; i < saved_at.size(); ++i) EXPECT_GT(saved_at[i] - saved_at[i - 1], 2000.0);
  }
}

TEST_F(AppTest, AutoSaveWaitsWhileTheEditorIsOpen) {
  const std::string path = (folder_ / "book.xlsx").string();
  ASSERT_TRUE(app_.engine.run("file.saveAs", engine::JsonValue{{"path", path}}));
  app_.autosave.enabled = true;
  // Half a formula is in the editor while the edit below makes the document dirty from outside it.
  // Saving must wait as long as the editor exists, then happen on the next frame.
  app_.editing.cell_edit = Editor{.text = "=1+"};
  edit(1);
  frames(3);
  EXPECT_TRUE(active().is_dirty());
  app_.editing.cell_edit.reset();
  frames(1);
  EXPECT_FALSE(active().is_dirty());
}

TEST_F(AppTest, FpsConvergesToTheFrameRate) {
  frames(2);
  EXPECT_EQ(app_.timing.fps, 0.0);  // the first drawn frame has no interval before it
  frames(200);
  // 1000 ms / 16 ms = 62.5; the value is smoothed, hence the many frames and the tolerance.
  EXPECT_NEAR(app_.timing.fps, 62.5, 0.01);
}

// The list runs from newest to oldest. Opening f0 to f20 makes 21 files, so f0 drops out and f1 is
// last; opening f5 again moves it to the front and does not add a second entry.
TEST_F(AppTest, RecentFilesKeepTheTwentyLatestOnce) {
  std::vector<std::string> paths;
  for (int i = 0; i < 21; ++i) paths.push_back(csv_file("f" + std::to_string(i) + ".csv"));
  for (const std::string& path : paths) app_.open_workbook_path(path);
  ASSERT_EQ(app_.ui.recent.size(), kMaxRecentFiles);
  EXPECT_EQ(app_.ui.recent.front(), paths[20]);
  EXPECT_EQ(app_.ui.recent.back(), paths[1]);

  app_.open_workbook_path(paths[5]);
  EXPECT_EQ(app_.ui.recent.size(), kMaxRecentFiles);
  EXPECT_EQ(app_.ui.recent.front(), paths[5]);
  EXPECT_EQ(std::count(app_.ui.recent.begin(), app_.ui.recent.end(), paths[5]), 1);
  EXPECT_FALSE(app_.widgets.message_box.has_value());
}

TEST_F(AppTest, RecentFilesKeepAFullPathForARelativeName) {
  // A name given relative to the working folder still finds its file after the folder changes.
  const std::string full = csv_file("relative.csv");
  // The working folder belongs to the whole process, so it is put back before the check and before
  // the fixture deletes the folder it was set to.
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  app_.open_workbook_path("relative.csv");
  app_.open_workbook_path("./relative.csv");
  fs::current_path(before);
  // Both spellings must end as the same full path, otherwise the list would hold two entries.
  EXPECT_EQ(app_.ui.recent, (std::vector<std::string>{full}));
}

TEST_F(AppTest, FailedOpenShowsTheReasonAndKeepsTheBook) {
  app_.backstage = Backstage{};
  app_.open_workbook_path((folder_ / "missing.xlsx").string());
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->title, "Merrow Tessel");
  EXPECT_FALSE(app_.widgets.message_box->text.empty());
  EXPECT_TRUE(app_.backstage.has_value());  // only a successful open closes the File view
  EXPECT_TRUE(app_.ui.recent.empty());
  EXPECT_EQ(app_.engine.documents.size(), 1u);
}

TEST_F(AppTest, DroppedFilesOpenInOrderSkippingUnusablePaths) {
  const std::string first = csv_file("first.csv");
  const std::string second = csv_file("second.csv");
  // The empty path and the one with a byte that is not valid UTF-8 are passed over without a
  // message, and the files after them still open. The last one opened is active and first in the
  // list.
  platform_.inject(DroppedFiles{{"", "bad\xff.csv", first, second}});
  frames(1);
  EXPECT_EQ(app_.ui.recent, (std::vector<std::string>{second, first}));
  EXPECT_EQ(active().display_name(), "second.csv");
  EXPECT_FALSE(app_.widgets.message_box.has_value());
}

TEST_F(AppTest, PendingHostFilesOpenFromTheirBytes) {
  app_.host.pending_opens = std::make_shared<PendingOpens>();
  const std::string text = "a,b\n1,2\n";
  app_.host.pending_opens->files.emplace_back("data.csv", std::vector<std::uint8_t>(text.begin(), text.end()));
  // Three bytes are no workbook: this one fails with a message, but it still leaves the queue, and
  // the book opened before it stays active.
  app_.host.pending_opens->files.emplace_back("broken.xlsx", std::vector<std::uint8_t>{'P', 'K', 1});
  frames(1);
  EXPECT_TRUE(app_.host.pending_opens->files.empty());
  EXPECT_EQ(active().display_name(), "data.csv");
  EXPECT_TRUE(app_.widgets.message_box.has_value());
}

TEST_F(AppTest, ANewBookWhenTheLastOneCloses) {
  frames(2);
  app_.engine.close_document(0);
  ASSERT_FALSE(app_.engine.has_active_document());
  frames(1);
  ASSERT_TRUE(app_.engine.has_active_document());
  EXPECT_TRUE(app_.drew_last_frame());
}

TEST_F(AppTest, InterfaceScaleSetsTheZoom) {
  struct Case {
    std::uint16_t scale;
    float zoom;
  };
  // The scale is a percentage held between 75 and 200: 125 gives 1.25, while 250 stops at 2.0 and
  // 50 at 0.75.
  for (const Case& c : {Case{250, 2.0f}, Case{50, 0.75f}, Case{125, 1.25f}}) {
    app_.ui.interface_scale = c.scale;
    frames(1);
    EXPECT_FLOAT_EQ(platform_.zoom(), c.zoom) << c.scale;
  }
}

TEST_F(AppTest, AClickInOneBatchReachesTheWidgets) {
  frames(2);
  // The File button sits at the ribbon's top left, under the title bar; press and release
  // arrive in the same batch.
  auto click = [&](float x, float y) {
    platform_.inject(PointerMoved{x, y});
    platform_.inject(PointerButton{0, true});
    platform_.inject(PointerButton{0, false});
    // ImGui spreads a press and release that arrive together over separate frames, so a single
    // frame would not complete the click.
    frames(4);
  };
  click(20.0f, 52.0f);
  EXPECT_TRUE(app_.backstage.has_value());
  click(20.0f, 52.0f);  // the File view's Back button is in the same place
  EXPECT_FALSE(app_.backstage.has_value());
}

TEST_F(AppTest, EngineRequestsOpenDialogsAndMessages) {
  std::vector<std::string> opened;
  app_.host.open_external = [&](const std::string& link) { opened.push_back(link); };
  app_.engine.ui_requests.emplace_back(engine::DialogRequest{"goTo", engine::JsonValue{{"x", 1}}});
  app_.engine.ui_requests.emplace_back(engine::MessageRequest{"Saved with warnings."});
  app_.engine.ui_requests.emplace_back(engine::OpenUrlRequest{"https://example.com/"});
  app_.apply_ui_requests();
  EXPECT_TRUE(app_.engine.ui_requests.empty());
  ASSERT_TRUE(app_.dialog.has_value());
  EXPECT_EQ(app_.dialog->name, "goTo");
  // The dialog is built with its own fields; the "x" of the request is not among those of "goTo"
  // and does not show up.
  EXPECT_EQ(app_.dialog->fields, (engine::JsonValue{{"reference", ""}}));
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->title, "Merrow Tessel");
  EXPECT_EQ(app_.widgets.message_box->text, "Saved with warnings.");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});
  frames(4);  // both draw over the sheet without closing each other
  EXPECT_TRUE(app_.dialog.has_value());
  EXPECT_TRUE(app_.widgets.message_box.has_value());
}

TEST_F(AppTest, AToastStaysTwoAndAHalfSeconds) {
  frames(2);
  app_.widgets.toast = Toast{"Copied.", platform_.clock_ms};
  // Steps of 500 ms put the five frames at 0 to 2000 ms after the toast was set. The sixth is at
  // exactly 2500, where it already counts as over.
  platform_.frame_step_ms = 500.0;
  frames(5);  // 0 … 2000 ms
  ASSERT_TRUE(app_.widgets.toast.has_value());
  EXPECT_FALSE(platform_.repaint_delays.empty());  // a frame is asked for when it ends
  frames(1);  // 2500 ms
  EXPECT_FALSE(app_.widgets.toast.has_value());
}

TEST_F(AppTest, TextBoxShapeIsOfTheActiveSheet) {
  frames(2);
  EXPECT_FALSE(app_.is_text_box_shape(0));
  app_.editing.text_box_edit = TextBoxEdit{"text", "text", active().id, 0, 3};
  EXPECT_TRUE(app_.is_text_box_shape(3));
  EXPECT_FALSE(app_.is_text_box_shape(2));
  // The shape index alone is not enough: the same index in another document must not match.
  app_.editing.text_box_edit->document_id += 1;
  EXPECT_FALSE(app_.is_text_box_shape(3));
}

TEST_F(AppTest, FramesDrawInTheInterfaceLanguage) {
  app_.ui.language = Language::German;
  frames(2);
  EXPECT_EQ(current_language_or_english(), Language::German);
}

TEST_F(AppTest, ScreenshotsReachTheApp) {
  frames(2);
  platform_.request_screenshot(7);
  frames(1);
  ASSERT_EQ(app_.control.screenshots.size(), 1u);
  EXPECT_EQ(app_.control.screenshots[0].tag, 7u);
  EXPECT_EQ(app_.control.screenshots[0].image.width, 1440);
}

TEST_F(AppTest, ScrollPositionsAreWrittenIntoTheSheetWithoutDirtying) {
  frames(2);
  ScrollOffset* offset = app_.scroll_state_mut();
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(*offset, ScrollOffset{});
  *offset = ScrollOffset{64.0f * 3, 20.0f * 10};
  // Offsets are in points, cells in rows and columns: 192 across at 64 a column is column 3, and
  // 200 down at 20 a row is row 10. Scrolling is no edit, so the document stays clean.
  app_.store_scroll_positions();
  const model::Sheet& sheet = *active().workbook->sheets[0];
  EXPECT_EQ(sheet.view_top_left.row, 10u);
  EXPECT_EQ(sheet.view_top_left.col, 3u);
  EXPECT_FALSE(active().is_dirty());
  // With the cached offsets gone, the position has to be worked out again from the cell stored in
  // the sheet.
  app_.grid_panel.scroll_offsets.clear();
  EXPECT_EQ(app_.scroll_offset(), (ScrollOffset{64.0f * 3, 20.0f * 10}));
}

}  // namespace
}  // namespace tabulon::ui
