// The File view drawn headless: its navigation, the recent list and its worker, the pages'
// actions and its state between openings. Controls are found in the frame's descriptions, as
// a control client finds them; the commands a gesture sends are read through the observer.
#include <gtest/gtest.h>
#include <imgui.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "blank_book.hpp"
#include "fileview/fileview_pages.hpp"
#include "fileview/recent_files.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;
using engine::JsonValue;

// A command as the observer saw it, with its own copies of the id and the parameters.
struct FileViewSent {
  std::string id;
  JsonValue params;
};

// Polls once per millisecond, at least two seconds in all, and then fails. A fatal failure here
// leaves only this function, so the calling test goes on.
void wait_for_worker() {
  for (int i = 0; i < 2000 && recent_files_worker_busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(recent_files_worker_busy());
}

// Drives one App with a blank workbook and no host callbacks, so that a test adds just the pickers
// it needs. Actions take effect as frames are run, and the control lists describe the last frame
// drawn: after changing state, run a frame before looking for a control.
class FileViewTest : public ::testing::Test {
 protected:
  FileViewTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    // The process id and the test's name keep folders apart, both between programs running side by
    // side and between tests. Leftovers of an earlier run with the same name are removed first.
    folder_ = fs::temp_directory_path() / ("tabulon_fileview_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    app_.ui.animations = false;
    app_.command_observer = [this](std::string_view id, const JsonValue& params) {
      sent_.push_back({std::string(id), params});
    };
    frames(3);
  }
  ~FileViewTest() override {
    // The worker may still be reading files in the folder, so it has to end before the folder is
    // removed and the reader is reset.
    wait_for_worker();
    // The reader is set through a free function and not through app_, so a test's own reader would
    // otherwise outlast its fixture.
    set_file_time_reader(nullptr);
    fs::remove_all(folder_);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  void open_view(std::string_view page) {
    ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", std::string(page)}}));
    // The command only sets the state; the page's controls can be found once it has been drawn.
    frames(2);
  }
  // A click with time after it, so that the next one is no double click.
  void click(const ControlDescription& c) {
    app_.queue_click(c.rect.x + c.rect.width / 2, c.rect.y + c.rect.height / 2, 0, 1, {});
    frames(6);
    // Six frames of 16 ms are only 96 ms, well inside Dear ImGui's default double-click time of
    // 0.3 s. One frame of 400 ms gets past it, and the normal step is then restored.
    platform_.frame_step_ms = 400.0;
    frames(1);
    platform_.frame_step_ms = 16.0;
    frames(1);
  }
  void type(const std::string& text) {
    // Goes to whichever field has the keyboard, so a test clicks the field first.
    platform_.inject(TextEvent{text});
    frames(2);
  }
  // Returns copies, so a test can keep them while later frames replace the App's own list.
  std::vector<ControlDescription> controls(std::string_view role) const {
    std::vector<ControlDescription> out;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role) out.push_back(c);
    return out;
  }
  // The last match: the title bar's quick-access row has a Home button too, drawn before the view.
  std::optional<ControlDescription> control(std::string_view role, std::string_view label) const {
    const auto& all = app_.widgets.controls;
    for (auto c = all.rbegin(); c != all.rend(); ++c)
      if (c->role == role && c->label == label) return *c;
    return std::nullopt;
  }
  // A missing control is reported but doesn't stop the test: the caller gets an empty description,
  // and a click on it lands at the window's corner. The first failure reported is therefore the
  // one to look at.
  ControlDescription need(std::string_view role, std::string_view label) const {
    auto c = control(role, label);
    if (!c) ADD_FAILURE() << "no " << role << " " << label;
    return c.value_or(ControlDescription{});
  }
  std::size_t count(std::string_view role, std::string_view label) const {
    return static_cast<std::size_t>(std::ranges::count_if(
        app_.widgets.controls, [&](const ControlDescription& c) { return c.role == role && c.label == label; }));
  }
  // In the order sent, so back() is the latest. Calling back() needs at least one match.
  std::vector<FileViewSent> sent_with(std::string_view id) const {
    std::vector<FileViewSent> out;
    for (const FileViewSent& s : sent_)
      if (s.id == id) out.push_back(s);
    return out;
  }
  std::string file(const std::string& name, const std::string& text = "1,2\n") {
    const fs::path path = folder_ / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path) << text;
    return path.string();
  }
  // Needs an open workbook: the result is used without a check.
  const engine::Document& active() const { return **app_.engine.active_document(); }
  // The workbook saved under a path, so that it has one.
  std::string saved_book() {
    const std::string path = (folder_ / "saved.xlsx").string();
    // Run on the engine and not through the App, so this save isn't among the observed commands
    // and a test counts only the saves its clicks caused.
    EXPECT_TRUE(app_.engine.run("file.save", JsonValue{{"path", path}}));
    return path;
  }

  HeadlessPlatform platform_;
  App app_;
  fs::path folder_;
  std::vector<FileViewSent> sent_;
};

// ---- Frame and navigation ----------------------------------------------------------------

TEST_F(FileViewTest, NavigationSwitchesFromTheNextFrameAndBackCloses) {
  open_view("home");
  EXPECT_TRUE(need("button", "Home").checked.value_or(false));
  // The navigation button and the page's heading have the same label; the role tells them apart.
  EXPECT_FALSE(control("heading", "Info").has_value());
  click(need("button", "Info"));
  ASSERT_TRUE(app_.backstage);
  EXPECT_EQ(app_.backstage->page, BackstagePage::Info);
  EXPECT_TRUE(need("button", "Info").checked.value_or(false));
  EXPECT_TRUE(control("heading", "Info").has_value());
  EXPECT_FALSE(control("sheet tab", "Sheet1").has_value());  // the grid's chrome is not drawn
  click(need("button", "Back"));
  EXPECT_FALSE(app_.backstage);
}

TEST_F(FileViewTest, OptionsStaysAtTheBottomOfTheColumn) {
  // One height with plenty of room and one that is tight for the column, so that the entry's place
  // can't come from simply following the ones above it.
  for (const float height : {900.0f, 380.0f}) {
    SCOPED_TRACE(height);
    platform_.size.height = height;
    open_view("home");
    const ControlDescription options = need("button", "Options");
    // The entry's lower edge lies 10 above the window's: at 890 for a height of 900, and at 370
    // for 380.
    EXPECT_NEAR(options.rect.y + options.rect.height, height - 10.0f, 1.0f);
    EXPECT_EQ(options.rect.width, 196.0f);
  }
}

TEST_F(FileViewTest, SaveWithoutAPathAsksForANameAndWithOneSavesAndCloses) {
  open_view("info");
  click(need("button", "Save"));
  ASSERT_TRUE(app_.backstage);
  EXPECT_EQ(app_.backstage->page, BackstagePage::SaveAs);
  // Without a path, Save only changes the page. No save command is sent that would then have to
  // fail.
  EXPECT_TRUE(sent_with("file.save").empty());

  const std::string path = saved_book();
  // Edited after saving, so that the cleared dirty flag below can only come from the click.
  ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"value", 4}}));
  ASSERT_TRUE(active().is_dirty());
  click(need("button", "Save"));
  EXPECT_FALSE(app_.backstage);
  EXPECT_EQ(sent_with("file.save").size(), 1u);
  EXPECT_FALSE(active().is_dirty());
  EXPECT_EQ(active().path, path);
}

TEST_F(FileViewTest, SaveAndCloseWaitForAnEntryTheEditorRefuses) {
  saved_book();
  app_.backstage = Backstage::create(BackstagePage::Home);
  frames(2);
  // Found once and used again for the later clicks. This works because the navigation column keeps
  // its layout throughout.
  const ControlDescription save = need("button", "Save"), close = need("button", "Close");
  // An unfinished formula, which the editor can't accept. Save and Close both have to settle the
  // entry first, so both must stop here.
  ASSERT_TRUE(app_.begin_cell_edit("=1+"));
  for (const ControlDescription& entry : {save, close}) {
    SCOPED_TRACE(entry.label);
    click(entry);
    // Drops any message the refusal raised, so that it can't stand in the way of the next click.
    app_.widgets.message_box.reset();
    EXPECT_TRUE(app_.backstage);
    EXPECT_TRUE(app_.editing.cell_edit);
  }
  EXPECT_TRUE(sent_with("file.save").empty());
  EXPECT_TRUE(sent_with("file.close").empty());
  // With the entry given up, the same Close button works, which shows that the entry alone held it
  // back.
  app_.cancel_cell_edit();
  click(close);
  EXPECT_FALSE(app_.backstage);
  EXPECT_EQ(sent_with("file.close").size(), 1u);
}

TEST_F(FileViewTest, EscapeClosesUnlessAFieldHasTheKeyboard) {
  open_view("info");
  click(need("text field", "Title"));
  // Each key press is a pair of events, down and then up. The first Escape is used by the text
  // field, which gives up the keyboard; the second one reaches the view.
  platform_.inject(KeyEvent{Key::Escape, 0, true, {}});
  platform_.inject(KeyEvent{Key::Escape, 0, false, {}});
  frames(2);
  EXPECT_TRUE(app_.backstage);
  platform_.inject(KeyEvent{Key::Escape, 0, true, {}});
  platform_.inject(KeyEvent{Key::Escape, 0, false, {}});
  frames(2);
  EXPECT_FALSE(app_.backstage);
}

// ---- The state of one opening ------------------------------------------------------------

TEST_F(FileViewTest, SwitchingKeepsTheStateAndReopeningStartsAfresh) {
  open_view("info");
  // Values that differ from the defaults are put into three separate parts of the state, to see
  // which of them survive.
  app_.backstage->property_texts[0] = "Typed";
  app_.backstage->save_type = "pdf";
  app_.backstage->recent_times->entries["/a.xlsx"] = FileTime{false, 5.0};
  // This is compared as a pointer, not by its entries: switching pages must keep the very same
  // table, and a new opening must get another one.
  const auto times = app_.backstage->recent_times;
  app_.open_backstage(BackstagePage::Options);
  EXPECT_EQ(app_.backstage->page, BackstagePage::Options);
  EXPECT_EQ(app_.backstage->property_texts[0], "Typed");
  EXPECT_EQ(app_.backstage->save_type, "pdf");
  EXPECT_EQ(app_.backstage->recent_times, times);

  ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", "close"}}));
  // The view can also be reached as a dialog name, and the page's name is matched without regard
  // to case.
  app_.open_dialog("backstage", JsonValue{{"page", "SAVEAS"}});
  ASSERT_TRUE(app_.backstage);
  EXPECT_EQ(app_.backstage->page, BackstagePage::SaveAs);
  EXPECT_EQ(app_.backstage->property_texts[0], "");
  EXPECT_EQ(app_.backstage->save_type, "xlsx");
  EXPECT_NE(app_.backstage->recent_times, times);
  EXPECT_TRUE(app_.backstage->recent_times->entries.empty());
}

TEST_F(FileViewTest, PrintingWithAPrintServiceOpensAFreshPrintPage) {
  // Having this callback is what makes file.print open the Print page. The future it returns is
  // empty, since nothing is printed in this test.
  app_.host.submit_print = [](std::vector<std::uint8_t>, print::PrintJob) { return std::future<print::PrintOutcome>(); };
  app_.dispatch_passed_on("file.print", JsonValue::object());
  ASSERT_TRUE(app_.backstage);
  EXPECT_EQ(app_.backstage->page, BackstagePage::Print);
  EXPECT_FALSE(app_.backstage->preview_cache.has_value());
  EXPECT_EQ(app_.backstage->preview_page, 0u);
  EXPECT_FALSE(app_.backstage->print_all_sheets);
  EXPECT_FALSE(app_.backstage->fit_to_page);
  app_.dispatch_passed_on("ui.backstage", JsonValue{{"page", "close"}});
  // A page given as a number isn't looked up; it falls back to Home.
  app_.open_dialog("backstage", JsonValue{{"page", 4}});
  EXPECT_EQ(app_.backstage->page, BackstagePage::Home);
}

// ---- The recent list and its worker -------------------------------------------------------

TEST(RecentFiles, RelativeTimes) {
  struct Case {
    double ago;
    std::string_view text;
  };
  constexpr double kMin = 60, kHour = 3600, kDay = 86400;
  // Values are rounded down and sit at the edges between units: 23 h 59 min is still 23 h, 60 days
  // are 8 weeks (8 times 7 is 56), and one day more is counted in months. A time in the future or
  // infinitely long ago gives "Just now" instead of a senseless number.
  constexpr Case kCases[] = {
      {59, "Just now"},          {60, "1 min ago"},         {23 * kHour + 59 * kMin, "23 h ago"},
      {25 * kHour, "Yesterday"}, {13 * kDay, "13 days ago"}, {14 * kDay, "2 weeks ago"},
      {60 * kDay, "8 weeks ago"}, {61 * kDay, "2 months ago"}, {731 * kDay, "2 years ago"},
      {-500, "Just now"},        {INFINITY, "Just now"},
  };
  // The texts are in the frame's language, which a test run before this one may have changed.
  set_frame_language(Language::English);
  // A fixed clock keeps the table independent of the day it is run. Whole seconds of this size are
  // exact in a double, so 59 and 60 stay apart.
  const double now = 1.7e9;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ago);
    EXPECT_EQ(relative_time_text(now, now - c.ago), c.text);
  }
  // NaN compares false with everything, so it has to be caught or it would fall through to the
  // largest unit.
  EXPECT_EQ(relative_time_text(now, NAN), "Just now");
}

TEST_F(FileViewTest, AnEmptyListSaysSoAndStartsNoWorker) {
  open_view("home");
  EXPECT_TRUE(control("text", "No recent workbooks yet.").has_value());
  // Reads the state right after the frames that would have started the worker.
  EXPECT_FALSE(recent_files_worker_busy());
  EXPECT_TRUE(app_.backstage->recent_paths_seen.empty());
}

TEST_F(FileViewTest, TheWorkerReadsTimesAndMissingOrOldFilesAreNotAvailable) {
  const std::string fresh = file("fresh.csv"), old = file("old.csv");
  // Access and modification time are both set to 100 seconds before the epoch, which makes them
  // negative. Such a file exists, yet its row has to read like that of a missing one.
  const timespec before_1970[2] = {{-100, 0}, {-100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), before_1970, 0), 0);
  app_.ui.recent = {fresh, old, (folder_ / "gone.xlsx").string()};
  open_view("open");
  wait_for_worker();
  // The worker only stores the times; it takes another frame to put them into the rows.
  frames(1);
  const auto rows = controls("recent file");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "fresh.csv \u00b7 Just now");
  EXPECT_EQ(rows[1].label, "old.csv \u00b7 Not available");
  EXPECT_EQ(rows[2].label, "gone.xlsx \u00b7 Not available");
  // The view remembers the list it had read, which lets it notice a changed one.
  EXPECT_EQ(app_.backstage->recent_paths_seen, app_.ui.recent);
}

TEST_F(FileViewTest, TheModifiedColumnNeedsA420WideList) {
  app_.ui.recent = {file("a.csv")};
  // The page column's padding is 36 on either side of the 196-wide navigation.
  for (const auto& [list_width, shown] : {std::pair{419.0f, false}, std::pair{420.0f, true}}) {
    SCOPED_TRACE(list_width);
    // Works back from the wanted list width to the window's: 196 + 72 + 419 = 687 hides the column
    // and 688 shows it.
    platform_.size = Size{196.0f + 72.0f + list_width, 1400.0f};
    open_view("open");
    wait_for_worker();
    frames(1);
    EXPECT_EQ(control("column header", "Modified").has_value(), shown);
    // With the column hidden the label loses its time as well. The width is that of the whole list
    // in both cases.
    EXPECT_EQ(need("recent file", shown ? "a.csv \u00b7 Just now" : "a.csv").rect.width, list_width);
    // Closes the view, so that the second width starts from a new opening.
    app_.backstage.reset();
  }
}

// Atomic because the test's thread writes it while the worker's thread reads it.
std::atomic<bool> g_release{false};
// Holds the worker until the flag is set and then reads the time as usual. A test that uses it has
// to set the flag before it ends, or the wait in the fixture's destructor runs out and fails.
FileTime slow_time(const std::string& path) {
  while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return read_file_time(path);
}

TEST_F(FileViewTest, ASecondOpeningWaitsForTheFirstWorker) {
  g_release = false;
  // Has to be in place before the view is opened, since opening starts the worker.
  set_file_time_reader(slow_time);
  app_.ui.recent = {file("slow.csv")};
  open_view("home");
  EXPECT_TRUE(recent_files_worker_busy());
  EXPECT_EQ(need("recent file", "slow.csv").label, "slow.csv");  // not read yet: no text
  // Closing the view doesn't stop the worker, which is still held by the flag.
  app_.backstage.reset();
  open_view("home");
  EXPECT_TRUE(app_.backstage->recent_paths_seen.empty());  // the first one still runs
  g_release = true;
  wait_for_worker();
  // This frame finds the worker idle and starts the reading for the second opening. The list
  // counts as seen from that moment; the second wait is for the times themselves.
  frames(1);
  EXPECT_EQ(app_.backstage->recent_paths_seen, app_.ui.recent);
  wait_for_worker();
  frames(1);
  EXPECT_TRUE(control("recent file", "slow.csv \u00b7 Just now").has_value());
}

// ---- Home, New and Open ------------------------------------------------------------------

TEST_F(FileViewTest, HomeShowsEightRecentWorkbooksAndOpenShowsThemAll) {
  // The count on either side of the limit: eight fit without a link, and the ninth is what brings
  // it.
  for (const std::size_t listed : {8u, 9u}) {
    SCOPED_TRACE(listed);
    app_.ui.recent.clear();
    // None of these files exist; a row is shown all the same.
    for (std::size_t i = 0; i < listed; ++i) app_.ui.recent.push_back((folder_ / ("b" + std::to_string(i) + ".csv")).string());
    platform_.size = Size{1440.0f, 1400.0f};
    open_view("home");
    wait_for_worker();
    frames(1);
    EXPECT_EQ(controls("recent file").size(), 8u);
    EXPECT_EQ(control("link", "More workbooks").has_value(), listed > 8);
    app_.backstage.reset();
  }
  // The list still holds the nine paths from the last round, so the link is there to click.
  open_view("home");
  click(need("link", "More workbooks"));
  EXPECT_EQ(app_.backstage->page, BackstagePage::Open);
  EXPECT_EQ(controls("recent file").size(), 9u);
}

TEST_F(FileViewTest, ANarrowColumnShowsOneTemplatePerLine) {
  // After the navigation and the padding, 1440 leaves 1172 for the cards and the second width
  // leaves 317, where two no longer fit side by side.
  for (const auto& [width, per_line] : {std::pair{1440.0f, 4u}, std::pair{196.0f + 72.0f + 317.0f, 1u}}) {
    SCOPED_TRACE(width);
    platform_.size = Size{width, 1400.0f};
    open_view("new");
    const auto cards = controls("template");
    ASSERT_EQ(cards.size(), 4u);
    // Cards on one line share their top edge, so those level with the first card make up the first
    // line.
    const auto first_line = std::ranges::count_if(cards, [&](const auto& c) { return c.rect.y == cards[0].rect.y; });
    EXPECT_EQ(static_cast<std::size_t>(first_line), per_line);
    app_.backstage.reset();
  }
}

TEST_F(FileViewTest, ATemplateCardMakesItsWorkbookAndCloses) {
  open_view("new");
  click(need("template", "Household Budget"));
  EXPECT_FALSE(app_.backstage);
  const auto made = sent_with("file.new");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].params, (JsonValue{{"sample", "budget"}}));
  // The template is opened next to the blank workbook and doesn't replace it.
  EXPECT_EQ(app_.engine.documents.size(), 2u);
}

TEST_F(FileViewTest, BrowseClosesOnlyWhenAnotherWorkbookOpened) {
  std::optional<std::string> answer;
  // The callback refers to the local answer, so changing that variable between the clicks plays a
  // cancelled, a failed and a successful pick in turn.
  app_.host.pick_open_path = [&] { return answer; };
  open_view("open");
  click(need("button", "Browse\u2026"));  // cancelled
  EXPECT_TRUE(app_.backstage);
  answer = (folder_ / "missing.csv").string();
  click(need("button", "Browse\u2026"));  // fails: the reason is shown, the view stays
  EXPECT_TRUE(app_.backstage);
  EXPECT_TRUE(app_.widgets.message_box);
  // The message has to go, and a frame has to be drawn without it, before the button can be
  // clicked again.
  app_.widgets.message_box.reset();
  answer = file("other.csv");
  frames(1);
  click(need("button", "Browse\u2026"));
  EXPECT_FALSE(app_.backstage);
  EXPECT_EQ(active().display_name(), "other.csv");
}

TEST_F(FileViewTest, ARecentRowOpensItsWorkbookAndCloses) {
  const std::string path = file("recent.csv");
  app_.ui.recent = {path};
  open_view("open");
  // The row's label includes the time, so it can only be found by this text once the worker has
  // finished and a frame has shown its result.
  wait_for_worker();
  frames(1);
  click(need("recent file", "recent.csv \u00b7 Just now"));
  EXPECT_FALSE(app_.backstage);
  EXPECT_EQ(active().path, path);
}

// ---- Save As and Export ------------------------------------------------------------------

TEST(ExportStem, SuggestedNames) {
  struct Case {
    std::string_view display;
    std::string_view stem;
  };
  // Only the last extension is cut off, and a leading dot doesn't start one. Folders go with
  // either kind of slash. Where no usable name is left, as for "folder/", an empty text or bytes
  // that aren't UTF-8, the suggestion is "Book1".
  constexpr Case kCases[] = {
      {"report.final.xlsx", "report.final"}, {"Budget", "Budget"},       {".profile", ".profile"},
      {"/tmp/a/Sales.csv", "Sales"},         {"C:\\x\\Plan.xlsx", "Plan"}, {"folder/", "Book1"},
      {"", "Book1"},                         {"bad\xff.xlsx", "Book1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(export_stem(c.display), c.stem);
  }
}

TEST_F(FileViewTest, ExportSuggestsTheStemAndWritesThroughThePicker) {
  std::vector<std::string> suggested;
  std::optional<std::string> answer;
  app_.host.pick_save_path = [&](const std::string& name) {
    suggested.push_back(name);
    return answer;
  };
  // Takes away the only workbook, so the suggested name has to come from the fallback.
  app_.engine.close_document(0);
  EXPECT_FALSE(backstage_export_as(app_, "pdf"));  // cancelled
  frames(1);
  // A frame of the App leaves it with an active workbook again.
  ASSERT_TRUE(app_.engine.has_active_document());
  EXPECT_FALSE(backstage_export_as(app_, "xlsx"));  // no export format
  // Just one name: the call for xlsx was turned down before the picker was asked.
  EXPECT_EQ(suggested, (std::vector<std::string>{"Book1.pdf"}));

  answer = (folder_ / "out.csv").string();
  open_view("export");
  click(need("button", "CSV (Comma delimited)"));
  EXPECT_FALSE(app_.backstage);
  EXPECT_TRUE(fs::exists(*answer));
  EXPECT_EQ(sent_with("file.exportCsv").size(), 1u);

  // The folder in this path doesn't exist, so the picker succeeds and the writing fails.
  answer = (folder_ / "no_such_folder" / "out.html").string();
  open_view("export");
  click(need("button", "Web Page (.html)"));
  EXPECT_TRUE(app_.backstage);  // the failure is shown and the page stays
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Merrow Tessel");
}

TEST_F(FileViewTest, AHostWithoutPickersCannotExport) {
  open_view("export");
  for (std::string_view entry : {"Create PDF", "CSV (Comma delimited)", "Web Page (.html)"}) {
    SCOPED_TRACE(entry);
    click(need("button", entry));
    EXPECT_TRUE(app_.backstage);
    // Fatal, because the text of the box is read next.
    ASSERT_TRUE(app_.widgets.message_box);
    EXPECT_EQ(app_.widgets.message_box->text, "Exporting needs a file picker, which this window doesn't have.");
    app_.widgets.message_box.reset();
    frames(1);
  }
}

TEST_F(FileViewTest, SaveAsAPdfExportsWithoutTouchingTheWorkbook) {
  const std::string pdf = (folder_ / "copy.pdf").string();
  app_.host.pick_save_path = [&](const std::string&) { return std::optional<std::string>(pdf); };
  // Gives the workbook a change that isn't saved and no path. Both must be the same after the
  // export, which a real Save As would not leave so.
  ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"value", 7}}));
  open_view("saveAs");
  EXPECT_TRUE(control("combo value", "XLSX Workbook (*.xlsx)").has_value());
  // The list's entries are drawn only while the box is open, so it is clicked first.
  click(need("combo box", "Save as type"));
  click(need("list item", "PDF (*.pdf)"));
  EXPECT_EQ(app_.backstage->save_type, "pdf");
  click(need("button", "Browse\u2026"));
  EXPECT_FALSE(app_.backstage);
  // The export runs behind the window; the frames after it take its end.
  for (int i = 0; i < 1000 && app_.pdf_export.running(); ++i) {
    // Waits at most about ten seconds. Sleeping alone wouldn't be enough, as running() is cleared
    // by a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frames(1);
  }
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_FALSE(active().path.has_value());
  EXPECT_TRUE(active().is_dirty());
}

TEST_F(FileViewTest, SaveAsCancelledStaysAndCompletedCloses) {
  std::optional<std::string> answer;
  app_.host.pick_save_path = [&](const std::string&) { return answer; };
  open_view("saveAs");
  click(need("button", "Browse\u2026"));
  EXPECT_TRUE(app_.backstage);
  answer = (folder_ / "named.xlsx").string();
  click(need("button", "Browse\u2026"));
  EXPECT_FALSE(app_.backstage);
  // A completed Save As, unlike the export to PDF, gives the workbook the picked path.
  EXPECT_EQ(active().path, answer);
}

TEST_F(FileViewTest, DownloadWhenTheHostOnlySavesBytes) {
  std::vector<std::string> names;
  // With this callback and no picker the page offers Download where Browse would be. The bytes are
  // handed over and no path is involved.
  app_.host.save_via_host = [&](const std::string& name, const std::vector<std::uint8_t>&) { names.push_back(name); };
  open_view("saveAs");
  // Sets the type directly in the view's state; the next frame puts it into the button's label.
  app_.backstage->save_type = "csv";
  frames(1);
  click(need("button", "Download (.csv)"));
  EXPECT_FALSE(app_.backstage);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].ends_with(".csv")) << names[0];
}

// ---- Info --------------------------------------------------------------------------------

TEST_F(FileViewTest, ANeverSavedWorkbookIsNotSavedYetTwice) {
  open_view("info");
  // The page tells this in two places, and both have to change to the path after the save.
  EXPECT_EQ(count("text", "Not saved yet"), 2u);
  EXPECT_TRUE(control("text", "1").has_value());  // its one sheet
  const std::string path = saved_book();
  frames(1);
  EXPECT_EQ(count("text", "Not saved yet"), 0u);
  EXPECT_EQ(count("text", path), 2u);
}

TEST_F(FileViewTest, APropertyIsSentOnceWhenItsFieldIsLeftChanged) {
  open_view("info");
  click(need("text field", "Title"));
  type("Plan");
  // Moving to another field is what sends the text; typing alone sends nothing.
  click(need("text field", "Subject"));
  auto sent = sent_with("file.properties");
  ASSERT_EQ(sent.size(), 1u);
  // Only the field that was changed is sent, so the other properties can't be overwritten by what
  // the page happens to show.
  EXPECT_EQ(sent[0].params, (JsonValue{{"title", "Plan"}}));
  EXPECT_EQ(active().workbook->props.title, "Plan");
  click(need("text field", "Title"));  // in and out again without typing
  // A heading takes no input, so clicking it takes the keyboard away without entering another
  // field.
  click(need("heading", "Properties"));
  EXPECT_EQ(sent_with("file.properties").size(), 1u);
}

TEST_F(FileViewTest, AnUndoLeavesTheFieldBeingTypedIn) {
  // Both properties are set by one command, so a single undo takes both back. It is run on the
  // engine, which keeps it out of the commands counted below.
  ASSERT_TRUE(app_.engine.run("file.properties", JsonValue{{"author", "Ann"}, {"company", "Co"}}));
  open_view("info");
  click(need("text field", "Author"));
  type("X");
  ASSERT_TRUE(app_.engine.run("edit.undo", JsonValue::object()));
  frames(2);
  // The workbook's author is empty again, but the field with the keyboard keeps what the person
  // sees and types. Overwriting it would lose the "X".
  EXPECT_EQ(app_.backstage->property_texts[2], "AnnX");
  EXPECT_EQ(app_.backstage->property_texts[3], "");  // the others follow the undo
  click(need("heading", "Properties"));
  const auto sent = sent_with("file.properties");
  ASSERT_EQ(sent.size(), 1u);
  // Leaving the field compares it with the workbook as it is after the undo, and sends the whole
  // text.
  EXPECT_EQ(sent[0].params, (JsonValue{{"author", "AnnX"}}));
}

TEST_F(FileViewTest, AStructureLockWithoutPasswordIsLiftedWithoutADialog) {
  ASSERT_TRUE(app_.engine.run("review.protectWorkbook", JsonValue{{"on", true}}));
  open_view("info");
  EXPECT_TRUE(control("text", "Sheet structure is locked: sheets can't be added, moved, renamed or deleted."));
  click(need("button", "Protect Workbook"));
  EXPECT_FALSE(app_.dialog);
  EXPECT_FALSE(active().workbook->protected_structure);
  // No password means nothing to ask, so the command goes out at once.
  EXPECT_EQ(sent_with("review.protectWorkbook").back().params, (JsonValue{{"on", false}}));
  // The same button now has the opposite task. Locking asks for its settings, which is why a
  // dialog appears this time.
  click(need("button", "Protect Workbook"));
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "protectWorkbook");
}

// A page body drawn in a frame of its own, so that it sees what the App's frame never shows.
std::vector<ControlDescription> draw_alone(App& app, void (*body)(App&, FileViewFrame&)) {
  Backstage view = Backstage::create(BackstagePage::Info);
  FileViewFrame frame{view};
  // Opens an ImGui frame of its own, so this must be called between the App's frames and never
  // inside one.
  ImGui::NewFrame();
  begin_control_descriptions();
  ImGui::SetNextWindowSize(ImVec2(400, 400));  // a window sized by the caller is drawn on its first frame
  ImGui::Begin("alone");
  body(app, frame);
  ImGui::End();
  // Ends the frame without rendering it, as only the descriptions are wanted.
  ImGui::EndFrame();
  return take_frame_controls();
}

TEST_F(FileViewTest, WithoutAWorkbookInfoSaysSoAndOptionsLeavesOutFormulas) {
  app_.engine.close_document(0);
  // No frame of the App may come between closing the workbook and this call, since it would bring
  // an active workbook back.
  const auto info = draw_alone(app_, info_page);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].label, "No workbook is open.");
  // The choices under "Formulas" belong to a workbook, while those for the window apply without
  // one.
  const auto options = draw_alone(app_, options_page);
  EXPECT_FALSE(std::ranges::any_of(options, [](const auto& c) { return c.label == "Formulas"; }));
  EXPECT_TRUE(std::ranges::any_of(options, [](const auto& c) { return c.label == "Show formula bar"; }));
}

// A dialog's choice list stores the clicked value as text; its number field reads 0 for
// anything not a number and a drag of 10 pixels adds 5.
TEST_F(FileViewTest, DialogPickListsStoreTheirValues) {
  // "size" starts as a text that isn't a number, to see what the number field does with it.
  DialogState dialog = DialogState::make("test", "Test", JsonValue{{"kind", "b"}, {"size", "big"}});
  const std::vector<std::pair<std::string, std::string>> choices = {{"a", "First"}, {"b", "Second"}};
  std::vector<ControlDescription> drawn;
  // One whole frame with the mouse at a given place and its button up or down. The window's
  // position and size are fixed, so a rectangle found in one frame still holds in the next.
  const auto frame = [&](ImVec2 mouse, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    begin_control_descriptions();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
    ImGui::Begin("picks", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    dialog_choice_list(choices, dialog.fields["kind"].get<std::string>(), dialog, "kind");
    dialog_number_field("Size", dialog.fields, "size");
    ImGui::End();
    drawn = take_frame_controls();
    // Closes the ImGui frame; the next NewFrame needs the last one to be closed.
    ImGui::Render();
  };
  const auto find = [&](std::string_view role, std::string_view label) {
    const auto it = std::ranges::find_if(drawn, [&](const ControlDescription& c) { return c.role == role && c.label == label; });
    EXPECT_NE(it, drawn.end()) << label;
    return it == drawn.end() ? ControlDescription{} : *it;
  };
  const auto centre = [](const ControlDescription& c) { return ImVec2(c.rect.x + c.rect.width / 2.0f, c.rect.y + c.rect.height / 2.0f); };
  // Draws once with the mouse outside the window, just to learn where the controls are.
  frame(ImVec2(-1.0f, -1.0f), false);
  EXPECT_EQ(find("list item", "Second").checked, true);
  EXPECT_EQ(find("list item", "First").checked, false);
  const ImVec2 first = centre(find("list item", "First"));
  // A click takes two frames, one with the button down and one with it up.
  frame(first, true);
  frame(first, false);
  EXPECT_EQ(dialog.fields["kind"], "a");
  // The field shows 0 for this text but must not write it back, or merely opening a dialog would
  // change its values.
  EXPECT_EQ(dialog.fields["size"], "big") << "nothing stored before a change";
  const ImVec2 at = centre(find("number field", "Size"));
  frame(at, true);
  // The button stays down while the mouse moves, which makes this a drag and not a second click.
  frame(ImVec2(at.x + 10.0f, at.y), true);
  frame(ImVec2(at.x + 10.0f, at.y), false);
  ASSERT_TRUE(dialog.fields["size"].is_number());
  // Checks a range and not an exact value: the drag has to raise the number, and by no more than
  // 5.
  EXPECT_GT(dialog.fields["size"].get<double>(), 0.0);
  EXPECT_LE(dialog.fields["size"].get<double>(), 5.0);
}

// ---- Options -----------------------------------------------------------------------------

TEST_F(FileViewTest, TheThemeComboShowsSystemWhileFollowingIt) {
  // Both flags are on, so the box could show either. Following the system has to win over the
  // colour in use at the moment.
  app_.ui.system_theme = true;
  app_.ui.dark = true;
  open_view("options");
  EXPECT_TRUE(control("combo value", "System"));
  click(need("combo box", "Display theme"));
  click(need("list item", "Dark"));
  EXPECT_EQ(sent_with("view.theme").back().params, (JsonValue{{"mode", "dark"}}));
  // Choosing a fixed theme also ends following the system.
  EXPECT_FALSE(app_.ui.system_theme);
  frames(1);
  EXPECT_TRUE(control("combo value", "Dark"));
}

TEST_F(FileViewTest, CalculationChoicesSendOnlyWhatChanged) {
  ASSERT_TRUE(app_.engine.run("formulas.calculationOptions", JsonValue{{"mode", "manual"}}));
  open_view("options");
  EXPECT_TRUE(need("radio button", "Manual").checked.value_or(false));
  // A click on the choice already in force must not send a command.
  click(need("radio button", "Manual"));
  EXPECT_TRUE(sent_with("formulas.calculationOptions").empty());
  click(need("radio button", "Automatic"));
  click(need("checkbox", "Enable iterative calculation"));
  const auto sent = sent_with("formulas.calculationOptions");
  // Two changes, two commands, each with only its own setting. A command that carried both could
  // undo a change made elsewhere.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].params, (JsonValue{{"mode", "automatic"}}));
  EXPECT_EQ(sent[1].params, (JsonValue{{"iterative", true}}));
  EXPECT_TRUE(active().workbook->calc.iterative);
  EXPECT_EQ(active().workbook->calc.mode, model::CalcMode::Automatic);
}

TEST_F(FileViewTest, AutoSaveFlipsItsFlagAndSendsNothing) {
  open_view("options");
  // Counted with the view already open, so only the checkbox could add to it.
  const std::size_t before = sent_.size();
  click(need("checkbox", "Save .xlsx workbooks automatically after every change"));
  EXPECT_TRUE(app_.autosave.enabled);
  EXPECT_EQ(sent_.size(), before);
  // The setting belongs to the App and not to the workbook, so nothing has to be saved.
  EXPECT_FALSE(active().is_dirty());
}

TEST(PickLists, InterfaceSizesInTheirOrder) {
  std::vector<std::string> labels;
  for (const std::uint16_t percent : interface_size_choices()) labels.push_back(interface_size_label(percent));
  // The list goes from 90% straight to 110%, with no entry for 100%.
  EXPECT_EQ(labels, (std::vector<std::string>{"Auto", "75%", "90%", "110%", "125%", "150%", "175%", "200%"}));
}

TEST_F(FileViewTest, LanguageNamesAreNativeInEveryLanguage) {
  // In the order of the Language enumeration, as the index is cast to it below. A language added
  // there needs its name at the same place here.
  const std::vector<std::string> natives = {"English", "Español", "简体中文", "日本語", "한국어", "Русский",
                                            "Português (Brasil)", "Deutsch", "Čeština", "Français", "Srpski"};
  for (std::size_t i = 0; i < natives.size(); ++i) {
    const auto language = static_cast<Language>(i);
    SCOPED_TRACE(natives[i]);
    app_.ui.language = language;
    open_view("options");
    EXPECT_TRUE(control("combo value", natives[i]));
    // The box's label is translated, so it has to be looked up in the language just set.
    click(need("combo box", tr(language, "Interface language")));
    // The list shows some entries at a time: the person scrolls it down to read the rest.
    std::vector<std::string> listed;
    // Collects the names over several scroll positions. The positions may overlap, so a name
    // already listed is skipped, and the limit of 20 turns ends the loop if some name never
    // appears.
    for (int turn = 0; turn < 20; ++turn) {
      const std::vector<ControlDescription> shown = controls("list item");
      ASSERT_FALSE(shown.empty());
      for (const ControlDescription& c : shown)
        if (std::ranges::find(listed, c.label) == listed.end()) listed.push_back(c.label);
      if (listed.size() >= natives.size()) break;
      // The wheel acts on what is under the pointer, so it is first moved just inside the top
      // entry shown.
      platform_.inject(PointerMoved{shown.front().rect.x + 4.0f, shown.front().rect.y + 4.0f});
      platform_.inject(Scroll{0.0f, -1.0f});
      frames(2);
    }
    // Names were added as they came into view from the top, so this checks their order too.
    EXPECT_EQ(listed, natives);
    // Closes the view with its open list and draws a frame without them before the next language
    // is set.
    app_.backstage.reset();
    frames(1);
  }
}

}  // namespace
}  // namespace tabulon::ui
