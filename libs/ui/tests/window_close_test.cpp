// Closing the window with unsaved work: the Save Changes question for each modified workbook,
// answered through its buttons as a user clicks them.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <unistd.h>

#include "dialogs/dialog_bodies.hpp"
#include "blank_book.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;
using engine::JsonValue;

// A1 of the workbook file, read by an engine of its own.
JsonValue a1_in_file(const fs::path& path) {
  engine::Engine engine;
  if (!engine.run("file.open", JsonValue{{"path", path.string()}})) return JsonValue("unreadable");
  auto cell = engine.run("cell.get", JsonValue{{"cell", "A1"}});
  return cell ? cell->value("value", JsonValue()) : JsonValue("no cell");
}

class WindowCloseTest : public ::testing::Test {
 protected:
  WindowCloseTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    folder_ = fs::temp_directory_path() /
              ("tabulon_close_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    app_.host.pick_save_path = [this](const std::string& suggested) {
      suggestions_.push_back(suggested);
      return picked_;
    };
    frames(2);  // fonts, then the first drawn frame
  }
  ~WindowCloseTest() override { fs::remove_all(folder_); }

  // Runs frames; true as soon as one ends with the window closing.
  bool frames(int count) {
    for (int i = 0; i < count; ++i)
      if (platform_.run_frame(app_)) return true;
    return false;
  }
  void edit(int value) { ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"value", value}})); }
  bool asking() const { return app_.dialog && app_.dialog->name == "saveChanges"; }
  // Clicks the open dialog's button where the last frame drew it; true when the window closed.
  bool click(const std::string& label) {
    EXPECT_TRUE(app_.dialog) << label;
    if (!app_.dialog) return false;
    for (const DialogButton& button : app_.dialog->buttons) {
      if (button.label != label) continue;
      platform_.inject(PointerMoved{button.x + button.width / 2, button.y + button.height / 2});
      platform_.inject(PointerButton{0, true});
      platform_.inject(PointerButton{0, false});
      return frames(6);
    }
    ADD_FAILURE() << "no button " << label;
    return false;
  }
  std::size_t dirty_count() const {
    return static_cast<std::size_t>(std::count_if(app_.engine.documents.begin(), app_.engine.documents.end(),
                                                  [](const engine::Document& doc) { return doc.is_dirty(); }));
  }

  HeadlessPlatform platform_;
  App app_;
  fs::path folder_;
  std::optional<std::string> picked_;
  std::vector<std::string> suggestions_;
};

TEST(SaveChangesQuestion, NamesTheWorkbookOrThisWorkbook) {
  struct Case {
    JsonValue fields;
    std::string_view question;
  };
  const Case kCases[] = {
      {{{"title", "budget.xlsx"}}, "Do you want to save the changes you made to budget.xlsx?"},
      {JsonValue::object(), "Do you want to save the changes you made to this workbook?"},
      {{{"title", 5}}, "Do you want to save the changes you made to this workbook?"},
      {nullptr, "Do you want to save the changes you made to this workbook?"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fields.dump());
    EXPECT_EQ(save_changes_question(c.fields), c.question);
  }
}

TEST_F(WindowCloseTest, ACleanWindowClosesAtOnce) {
  platform_.user_close();
  EXPECT_TRUE(frames(1));
  EXPECT_FALSE(app_.dialog);
}

TEST_F(WindowCloseTest, ADirtyWindowAsksAndCancelKeepsItWithItsChanges) {
  edit(5);
  platform_.user_close();
  EXPECT_FALSE(frames(3));
  ASSERT_TRUE(asking());
  EXPECT_EQ(app_.dialog->title, "Save Changes?");
  EXPECT_EQ(app_.dialog->fields["title"], "Book1");
  std::vector<std::string> labels;
  for (const DialogButton& button : app_.dialog->buttons) labels.push_back(button.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Don't Save", "Cancel", "Save"}));
  // The state snapshot shows the question to control clients, with its buttons.
  const JsonValue snapshot = control_state_snapshot(app_, platform_);
  EXPECT_EQ(snapshot["dialog"]["name"], "saveChanges");
  EXPECT_EQ(snapshot["dialog"]["buttons"].size(), 3u);

  // Asking again while the question is open keeps the one question.
  platform_.user_close();
  EXPECT_FALSE(frames(2));
  EXPECT_TRUE(asking());

  EXPECT_FALSE(click("Cancel"));
  EXPECT_FALSE(app_.dialog);
  EXPECT_FALSE(frames(10));
  ASSERT_EQ(app_.engine.documents.size(), 1u);
  EXPECT_TRUE(app_.engine.documents[0].is_dirty());
  EXPECT_EQ(app_.engine.run("cell.get", JsonValue{{"cell", "A1"}})->value("value", JsonValue()), 5);

  // The next close asks again.
  platform_.user_close();
  EXPECT_FALSE(frames(2));
  EXPECT_TRUE(asking());
}

// A close asked once Cancel has taken the question away, before the next frame, asks again: it
// is not taken for the walk Cancel ended.
TEST_F(WindowCloseTest, ACloseRightAfterCancelAsksAgain) {
  edit(5);
  platform_.user_close();
  EXPECT_FALSE(frames(3));
  ASSERT_TRUE(asking());
  const auto cancel = std::ranges::find(app_.dialog->buttons, std::string("Cancel"), &DialogButton::label);
  ASSERT_NE(cancel, app_.dialog->buttons.end());
  platform_.inject(PointerMoved{cancel->x + cancel->width / 2, cancel->y + cancel->height / 2});
  platform_.inject(PointerButton{0, true});
  platform_.inject(PointerButton{0, false});
  for (int i = 0; i < 6 && app_.dialog; ++i) ASSERT_FALSE(frames(1));
  ASSERT_FALSE(app_.dialog);
  platform_.user_close();
  EXPECT_FALSE(frames(3));
  EXPECT_TRUE(asking());
  EXPECT_TRUE(app_.engine.documents[0].is_dirty());
}

TEST_F(WindowCloseTest, EachAnswerToTheQuestion) {
  struct Case {
    const char* name;
    bool titled;                        // saved once to titled.xlsx before the edit
    std::optional<std::string> picked;  // what the save picker answers
    const char* button;
    bool closes;
    JsonValue a1_on_disk;  // A1 in the file afterwards; null: no file
  };
  const Case kCases[] = {
      {"don't save discards", false, std::nullopt, "Don't Save", true, nullptr},
      {"don't save keeps the old file", true, std::nullopt, "Don't Save", true, 1},
      {"save untitled through save as", false, "picked.xlsx", "Save", true, 7},
      {"save as cancelled keeps the window", false, std::nullopt, "Save", false, nullptr},
      {"save titled in place", true, std::nullopt, "Save", true, 7},
      {"cancel", true, std::nullopt, "Cancel", false, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    app_.engine = engine_with_blank_book();
    app_.dialog.reset();
    suggestions_.clear();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const fs::path titled = folder_ / "titled.xlsx";
    const fs::path picked = folder_ / "picked.xlsx";
    picked_ = c.picked ? std::optional<std::string>((folder_ / *c.picked).string()) : std::nullopt;
    if (c.titled) {
      edit(1);
      ASSERT_TRUE(app_.engine.run("file.saveAs", JsonValue{{"path", titled.string()}}));
    }
    edit(7);
    EXPECT_FALSE(frames(2));

    platform_.user_close();
    EXPECT_FALSE(frames(3));
    ASSERT_TRUE(asking());
    EXPECT_EQ(click(c.button), c.closes);
    EXPECT_FALSE(app_.dialog);
    EXPECT_EQ(dirty_count(), c.closes ? 0u : 1u);
    const fs::path file = c.titled ? titled : picked;
    EXPECT_EQ(fs::exists(file) ? a1_in_file(file) : JsonValue(), c.a1_on_disk);
    // Save As is offered only for a workbook that has no file yet.
    const bool offered_save_as = !c.titled && std::string_view(c.button) == "Save";
    EXPECT_EQ(suggestions_, offered_save_as ? std::vector<std::string>{"Book1"} : std::vector<std::string>{});
    if (!c.closes) {
      EXPECT_FALSE(frames(5));
    }
  }
}

TEST_F(WindowCloseTest, SeveralModifiedWorkbooksAreAskedAboutInTurn) {
  edit(1);                         // Book1, modified
  app_.engine.new_workbook();      // Book2, clean
  app_.engine.new_workbook();      // Book3, modified and active
  edit(3);
  frames(1);

  platform_.user_close();
  EXPECT_FALSE(frames(3));
  ASSERT_TRUE(asking());
  EXPECT_EQ(app_.dialog->fields["title"], "Book3");  // the active one first
  EXPECT_FALSE(click("Don't Save"));
  ASSERT_TRUE(asking());
  EXPECT_EQ(app_.dialog->fields["title"], "Book1");
  // Cancelling the second question keeps the window and what is left open.
  EXPECT_FALSE(click("Cancel"));
  EXPECT_FALSE(frames(5));
  EXPECT_EQ(app_.engine.documents.size(), 2u);
  EXPECT_EQ(dirty_count(), 1u);

  platform_.user_close();
  EXPECT_FALSE(frames(3));
  ASSERT_TRUE(asking());
  EXPECT_EQ(app_.dialog->fields["title"], "Book1");
  EXPECT_TRUE(click("Don't Save"));
}

TEST_F(WindowCloseTest, AnEntryBeingTypedIsKeptAndAskedAbout) {
  // One that cannot be stored keeps the window, its editor and the reason on screen.
  app_.editing.cell_edit = Editor{.text = "=1+"};
  platform_.user_close();
  EXPECT_FALSE(frames(3));
  EXPECT_TRUE(app_.editing.cell_edit);
  EXPECT_TRUE(app_.widgets.message_box);
  EXPECT_FALSE(app_.dialog);
  app_.widgets.message_box.reset();
  app_.cancel_cell_edit();

  ASSERT_TRUE(app_.begin_cell_edit(std::string("42")));
  platform_.user_close();
  EXPECT_FALSE(frames(3));
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_TRUE(asking());
  EXPECT_EQ(app_.engine.run("cell.get", JsonValue{{"cell", "A1"}})->value("value", JsonValue()), 42);
}

TEST_F(WindowCloseTest, ClosingOneWorkbookAsksTheSameQuestionAndKeepsTheWindow) {
  edit(5);
  app_.dispatch_passed_on("file.close", JsonValue::object());
  EXPECT_FALSE(frames(2));
  ASSERT_TRUE(asking());
  // An entry that cannot be stored keeps the question open, and nothing is saved.
  picked_ = (folder_ / "never.xlsx").string();
  app_.editing.cell_edit = Editor{.text = "=1+"};
  EXPECT_FALSE(click("Save"));
  EXPECT_TRUE(app_.widgets.message_box);
  EXPECT_TRUE(asking());
  EXPECT_TRUE(suggestions_.empty());
  app_.widgets.message_box.reset();
  app_.cancel_cell_edit();
  EXPECT_FALSE(frames(2));

  EXPECT_FALSE(click("Don't Save"));
  EXPECT_FALSE(app_.dialog);
  EXPECT_FALSE(frames(5));
  ASSERT_EQ(app_.engine.documents.size(), 1u);  // a new blank book in place of the closed one
  EXPECT_FALSE(app_.engine.documents[0].is_dirty());
}

TEST_F(WindowCloseTest, ControlQuitAsksUnlessForced) {
  edit(5);
  auto quit = [&](const JsonValue& params) {
    ControlOutcome outcome = control_handle_request(app_, platform_, "app.quit", params);
    EXPECT_TRUE(std::holds_alternative<JsonValue>(outcome));
    return frames(3);
  };
  EXPECT_FALSE(quit(JsonValue::object()));
  EXPECT_TRUE(asking());
  EXPECT_FALSE(click("Cancel"));
  EXPECT_TRUE(quit(JsonValue{{"force", true}}));
}

// The spooler may never answer: a job on its way asks, and never keeps the window for good.
TEST_F(WindowCloseTest, APrintJobOnItsWayAsksAndNeverHoldsTheWindow) {
  std::promise<print::PrintOutcome> job;  // never fulfilled: the spooler hangs
  app_.print.dialog.job_rx = job.get_future();
  const auto asking_about_print = [&] { return app_.dialog && app_.dialog->name == "printPending"; };
  platform_.user_close();
  EXPECT_FALSE(frames(3));
  ASSERT_TRUE(asking_about_print());
  EXPECT_FALSE(click("Cancel"));
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(app_.print.dialog.job_pending());

  // Close Anyway goes on to the question about the unsaved work, which Cancel still keeps; asked
  // again after that Cancel, and Close Anyway with Don't Save closes.
  edit(5);
  for (const char* answer : {"Cancel", "Don't Save"}) {
    SCOPED_TRACE(answer);
    platform_.user_close();
    EXPECT_FALSE(frames(3));
    ASSERT_TRUE(asking_about_print());
    EXPECT_FALSE(click("Close Anyway"));
    ASSERT_TRUE(asking());
    EXPECT_EQ(click(answer), std::string_view(answer) == "Don't Save");
    EXPECT_EQ(dirty_count(), std::string_view(answer) == "Cancel" ? 1u : 0u);
  }
}

TEST_F(WindowCloseTest, AForcedQuitClosesPastAPendingPrintJob) {
  std::promise<print::PrintOutcome> job;
  app_.print.dialog.job_rx = job.get_future();
  edit(5);
  ASSERT_TRUE(std::holds_alternative<JsonValue>(
      control_handle_request(app_, platform_, "app.quit", JsonValue{{"force", true}})));
  EXPECT_TRUE(frames(1));
}

// The system's Save As runs inside a frame; the host calls in while it is up, as its ticks do.
TEST_F(WindowCloseTest, TheControlChannelCancelsANativeDialogOrQuitsThroughIt) {
  app_.control.requests = std::make_shared<Channel<control::ControlRequest>>();
  std::vector<std::unique_ptr<control::ReplyReceiver>> replies;
  const auto queue = [&](std::string method, JsonValue params) {
    replies.push_back(std::make_unique<control::ReplyReceiver>());
    (void)Channel<control::ControlRequest>::send(
        app_.control.requests, control::ControlRequest{replies.back()->take_sender(), std::move(method), std::move(params)});
  };
  const auto reply = [&](std::size_t n) { return replies.at(n)->wait(std::chrono::milliseconds(0)).value_or("none"); };
  std::optional<std::pair<std::string, JsonValue>> sent_while_up;
  bool held = false;  // the dialog outlived every tick
  app_.host.pick_save_path = [&](const std::string&) -> std::optional<std::string> {
    queue("cell.get", JsonValue{{"cell", "A1"}});
    queue(sent_while_up->first, sent_while_up->second);
    for (int tick = 0; tick < 20; ++tick)
      if (!app_.control_answer_during_host_dialog(platform_, "Save As")) return std::nullopt;
    held = true;
    return std::nullopt;
  };
  edit(5);
  const auto save_as = [&](std::string method, JsonValue params) {
    replies.clear();
    sent_while_up.emplace(std::move(method), std::move(params));
    app_.dispatch_passed_on("file.save", JsonValue::object());
    EXPECT_FALSE(held);
    EXPECT_EQ(reply(0).value("error", ""), "a dialog is open: Save As");
    EXPECT_EQ(reply(1).value("ok", false), true) << reply(1).dump();
  };

  save_as("ui.dialog.cancel", JsonValue::object());
  EXPECT_FALSE(frames(3));
  EXPECT_FALSE(app_.dialog);
  // A plain quit takes the dialog away, then asks about the unsaved work.
  save_as("app.quit", JsonValue::object());
  EXPECT_FALSE(frames(3));
  EXPECT_TRUE(asking());
  EXPECT_FALSE(click("Cancel"));
  EXPECT_EQ(dirty_count(), 1u);
  save_as("app.quit", JsonValue{{"force", true}});
  EXPECT_TRUE(frames(1));
}

}  // namespace
}  // namespace tabulon::ui
