/*
 * Exercises the control methods of a headless app holding a blank book, along two routes. Direct
 * calls to the handler answer at once and suit methods whose result needs no frame. Queued
 * requests travel through the app's channel, are taken up by frames or between them, and answer
 * through a receiver that the tests poll while running frames. Pointer and key methods merely add
 * batches of raw events to a shared input queue, which later frames play out, so a test that wants
 * their effect must run frames or queue its question behind them. The order of requests, input and
 * frames is therefore a large part of what is checked.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tabulon/core/ascii.hpp"
#include "tabulon/model/base64.hpp"
#include "blank_book.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/png.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;
using engine::JsonValue;

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    // queue() sends into this channel and the app's frames drain it, so it must exist before a
    // test queues anything.
    app_.control.requests = std::make_shared<Channel<control::ControlRequest>>();
  }

  // Calls the handler directly, past the queue. An error or a deferred screenshot marks the test
  // failed and yields a null value, so the caller carries on and may fail again further down.
  JsonValue ok(std::string_view method, const JsonValue& params = JsonValue::object()) {
    ControlOutcome outcome = control_handle_request(app_, platform_, method, params);
    const auto* result = std::get_if<JsonValue>(&outcome);
    EXPECT_TRUE(result) << method << ": " << (std::holds_alternative<std::string>(outcome) ? std::get<std::string>(outcome) : "");
    return result ? *result : JsonValue();
  }
  // The counterpart of ok(): a result or a deferred screenshot marks the test failed and gives an
  // empty text.
  std::string error(std::string_view method, const JsonValue& params = JsonValue::object()) {
    ControlOutcome outcome = control_handle_request(app_, platform_, method, params);
    const auto* text = std::get_if<std::string>(&outcome);
    EXPECT_TRUE(text) << method;
    return text ? *text : std::string();
  }
  // Queues a request as a connection would; the receiver to wait on.
  std::unique_ptr<control::ReplyReceiver> queue(std::string method, JsonValue params = JsonValue::object()) {
    // The sending half moves into the request and the receiving half stays with the caller, who
    // must keep it until the reply has been read.
    auto receiver = std::make_unique<control::ReplyReceiver>();
    (void)Channel<control::ControlRequest>::send(app_.control.requests,
                                                 control::ControlRequest{receiver->take_sender(), std::move(method), std::move(params)});
    return receiver;
  }
  // The frames that produce the reply run on this same thread, so the wait is a poll of 0 ms; a
  // blocking wait would hold up the very frames it waits for. After max_frames the string "no
  // reply" comes back, which fails the comparison instead of hanging the test.
  JsonValue frames_until_reply(control::ReplyReceiver& receiver, int max_frames = 200) {
    for (int i = 0; i < max_frames; ++i) {
      platform_.run_frame(app_);
      if (auto reply = receiver.wait(std::chrono::milliseconds(0))) return *reply;
    }
    return JsonValue("no reply");
  }
  // Returns a copy, so a test can clear the input queue and still look at the batches it took.
  std::vector<std::vector<RawEvent>> batches() const { return {app_.control.synthetic_input.begin(), app_.control.synthetic_input.end()}; }

  HeadlessPlatform platform_;
  App app_;
};

TEST_F(ControlTest, EngineExecuteAndCommandsAsMethods) {
  EXPECT_EQ(error("engine.execute"), "missing `command`");
  // The complaint is about the element 1, not about the array: parameters given as an array are
  // matched to the fields by position.
  EXPECT_EQ(error("engine.execute", JsonValue::array({1})),
            "invalid parameters for `engine.execute`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(error("command", {{"params", {}}}), "missing `command`");
  ok("engine.execute", {{"id", "cell.set"}, {"params", {{"cell", "A1"}, {"input", "5"}}}});
  // "command" wins over "id"; null params become {}.
  EXPECT_EQ(error("ui.menu.invoke", {{"command", "cell.set"}, {"id", "edit.undo"}, {"params", nullptr}}),
            error("engine.execute", {{"command", "cell.set"}, {"params", JsonValue::object()}}));
  // An engine command's id serves as a method name as well, without engine.execute around it.
  ok("cell.set", {{"cell", "A2"}, {"input", "7"}});
  EXPECT_EQ(ok("cell.get", {{"cell", "A2"}}).value("value", JsonValue()), JsonValue(7));
  // The window's own commands are not methods under their id; the same id is accepted through
  // engine.execute below.
  EXPECT_EQ(error("ui.backstage"), "unknown method `ui.backstage`");
  EXPECT_EQ(error("CELL.GET"), "unknown method `CELL.GET`");
  ok("engine.execute", {{"command", "ui.backstage"}, {"params", {{"page", "info"}}}});
  EXPECT_TRUE(app_.backstage);
}

// A cancel from a control client stops the request the window is running, and a request
// that waited through it is answered without running; one that came after runs.
TEST_F(ControlTest, ACancelStopsTheRunningRequestAndThoseWaitingBehindIt) {
  // The cancel comes before any frame has read the queue, so the request is still waiting when it
  // is made.
  auto waited = queue("cell.set", {{"cell", "A1"}, {"input", "5"}});
  app_.control.cancel->cancel();
  EXPECT_EQ(frames_until_reply(*waited), control::error_reply("`cell.set` was cancelled before it ran"));
  // The refused cell.set must not have written its 5.
  EXPECT_EQ(ok("cell.get", {{"cell", "A1"}})["value"], nullptr);

  // Built by hand because queue() leaves out the cancel count. A cancel has already happened, so
  // the request must carry the present count to pass as newer than it; with the default it would
  // be refused before it ran, as above.
  auto receiver = std::make_unique<control::ReplyReceiver>();
  (void)Channel<control::ControlRequest>::send(
      app_.control.requests,
      control::ControlRequest{receiver->take_sender(), "formulas.evaluate",
                              JsonValue{{"formula", "=0" + [] {
                                           std::string sums;
                                           // Each sum covers 601 x 600 = 360,600 lambda calls, and
                                           // sixty of them make 21,636,000, enough work to be
                                           // still running when the cancel arrives after 200 ms.
                                           for (int i = 0; i < 60; ++i) sums += "+SUM(MAKEARRAY(601,600,LAMBDA(r,c,r*c)))";
                                           return sums;
                                         }()}},
                              app_.control.cancel->count.load()});
  // The evaluation keeps this thread busy inside a frame, so the cancel has to come from another
  // one.
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    app_.control.cancel->cancel();
  });
  const JsonValue stopped = frames_until_reply(*receiver);
  // Joined before the checks, because the thread uses the fixture and a joinable std::thread must
  // not be destroyed.
  stopper.join();
  EXPECT_EQ(stopped["ok"], false);
  EXPECT_NE(stopped["error"].get<std::string>().find("cancelled"), std::string::npos) << stopped.dump();

  // The count is read after the second cancel, so neither cancel applies to this request and it
  // runs.
  auto fresh = std::make_unique<control::ReplyReceiver>();
  (void)Channel<control::ControlRequest>::send(
      app_.control.requests, control::ControlRequest{fresh->take_sender(), "cell.set",
                                                     JsonValue{{"cell", "A3"}, {"input", "7"}},
                                                     app_.control.cancel->count.load()});
  EXPECT_EQ(frames_until_reply(*fresh)["ok"], true);
  EXPECT_EQ(ok("cell.get", {{"cell", "A3"}})["value"], 7);
}

TEST_F(ControlTest, CommandCatalogueSearch) {
  const JsonValue all = ok("engine.commands");
  const JsonValue print = ok("engine.commands", {{"search", "PRINT"}});
  std::vector<std::string> ids;
  for (const JsonValue& entry : print) ids.push_back(entry["id"]);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "file.print"), ids.end());
  // Only commands something handles are listed.
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "ui.printSubmit"), ids.end());
  // Every entry whose id, label or menu mentions print in any case, and only those.
  std::size_t expected = 0;
  // Counts the matches from the full list, independently of the search. The parts are joined with
  // a newline so that a match cannot run from the end of one into the start of the next.
  for (const JsonValue& entry : all) {
    std::string haystack = entry["id"].get<std::string>() + "\n" + entry["label"].get<std::string>();
    if (entry.contains("menu"))
      for (const JsonValue& item : entry["menu"]) haystack += "\n" + item.get<std::string>();
    haystack = core::ascii_lower(haystack);
    if (haystack.find("print") != std::string::npos) ++expected;
  }
  EXPECT_EQ(print.size(), expected);
  const JsonValue backstage = ok("engine.commands", {{"search", "backstage"}});
  // One entry alone matches, so its whole shape can be compared, including that an entry without a
  // menu place has no "menu" key.
  ASSERT_EQ(backstage.size(), 1u);
  EXPECT_EQ(backstage[0], (JsonValue{{"enabled", true}, {"id", "ui.backstage"}, {"label", "File (Backstage view)"},
                                     {"params", "{page?: home|new|open|info|saveAs|print|export|options|close}"},
                                     {"ui", true}}));
  EXPECT_EQ(error("engine.commands", {{"search", 5}}),
            "invalid parameters for `engine.commands`: invalid type: integer `5`, expected a string");
}

TEST_F(ControlTest, OpenFailureAnswersTheReasonAndResizeKeepsAMinimum) {
  const fs::path damaged = fs::temp_directory_path() / "tabulon_control_damaged.xlsx";
  // The file starts with the ZIP signature but holds no archive, so it fails while being read, not
  // for being absent. The temporary stream closes at the end of the statement, which puts the
  // bytes on disk before app.open looks.
  std::ofstream(damaged) << "PK\x03\x04 not a zip";
  const std::string reason = error("app.open", {{"path", damaged.string()}});
  // The client gets the bare reason, without the id of the command that ran underneath, and no box
  // stays open in the window.
  EXPECT_EQ(reason.find("file.open"), std::string::npos) << reason;
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(app_.widgets.message_box);
  fs::remove(damaged);
  EXPECT_EQ(error("app.open"), "missing `path`");

  // The width of 100 is raised to 400, and the height, which was not given, comes out as 300.
  ok("ui.resize", {{"width", 100}});
  EXPECT_EQ(platform_.size.width, 400.0f);
  EXPECT_EQ(platform_.size.height, 300.0f);
  ok("ui.resize", {{"width", 900}, {"height", 700}});
  EXPECT_EQ(platform_.size.width, 900.0f);
  ok("app.quit");
  EXPECT_TRUE(platform_.close_requested());
}

// A book that opens with warnings is opened: the answer carries them, and the box that would
// have shown them is closed. A file already open but changed on disk says the open copy stays.
TEST_F(ControlTest, OpenWithWarningsSucceedsAndSaysWhenTheOpenCopyIsKept) {
  // The process id in the name keeps test runs going on at the same time from writing to each
  // other's file.
  const fs::path book = fs::temp_directory_path() / ("tabulon_control_warned_" + std::to_string(::getpid()) + ".csv");
  // The field of 40,000 characters is what makes this opening warn, while the short "a" in A1
  // gives a value to recognise the open copy by.
  std::ofstream(book) << "a," << std::string(40'000, 'x') << "\n";
  const JsonValue opened = ok("app.open", {{"path", book.string()}});
  EXPECT_EQ(opened["title"], book.filename().string());
  ASSERT_TRUE(opened["warnings"].is_array());
  EXPECT_FALSE(opened["warnings"].empty());
  EXPECT_FALSE(app_.widgets.message_box);

  // Opened again unchanged, the book is not reported on anew: the warnings of the first reading
  // are not repeated.
  EXPECT_EQ(ok("app.open", {{"path", book.string()}}), (JsonValue{{"title", book.filename().string()}, {"warnings", JsonValue::array()}}));
  // The new content is 6 bytes against 40,003 before, so the file differs in size too and not just
  // in its time stamp, which may be coarse.
  std::ofstream(book) << "b,c,d\n";
  const JsonValue again = ok("app.open", {{"path", book.string()}});
  ASSERT_EQ(again["warnings"].size(), 1u);
  EXPECT_EQ(again["warnings"][0], book.string() + " has changed on disk since it was opened; the open copy was kept. "
                                                  "Close it and open the file again to read the changes.");
  EXPECT_FALSE(app_.widgets.message_box);
  // A1 would read "b" had the file been loaded again.
  EXPECT_EQ(ok("cell.get", {{"cell", "A1"}}).value("value", JsonValue()), JsonValue("a"));
  fs::remove(book);
}

TEST_F(ControlTest, Snapshot) {
  platform_.run_frame(app_);  // fonts only: nothing drawn yet
  JsonValue snapshot = ok("ui.inspect");
  EXPECT_TRUE(snapshot["grid"].is_null());
  EXPECT_EQ(snapshot["window"], JsonValue::array({1440.0, 900.0}));
  // The history has nothing to report yet, and the figures are 0 rather than null.
  for (const char* key : {"fps", "frameMs", "gridMs"}) EXPECT_EQ(snapshot["perf"][key], 0.0) << key;
  EXPECT_EQ(snapshot["mode"], "Ready");
  for (const char* none : {"editor", "dialog", "message", "backstage", "selectedChart"})
    EXPECT_TRUE(snapshot[none].is_null()) << none;
  EXPECT_EQ(snapshot["documents"], JsonValue::array({{{"dirty", false}, {"title", "Book1"}}}));

  platform_.run_frame(app_);
  ok("ui.edit.begin", {{"text", "42"}});
  snapshot = ok("ui.inspect");
  EXPECT_EQ(snapshot["grid"].size(), 4u);
  // The caret stands after the two characters of "42". No frame has run since the entry began, so
  // there is no drawn position for it and caretX is null.
  EXPECT_EQ(snapshot["editor"],
            (JsonValue{{"caret", 2},
                       {"caretX", nullptr},
                       {"cell", "A1"},
                       {"completion", nullptr},
                       {"formulaBar", false},
                       {"point", false},
                       {"selectionDrawn", JsonValue::array()},
                       {"suggestions", JsonValue::array()},
                       {"text", "42"}}));
  EXPECT_EQ(snapshot["mode"], "Enter");
  ok("ui.edit.cancel");
  snapshot = ok("ui.inspect");
  EXPECT_TRUE(snapshot["editor"].is_null());
  EXPECT_EQ(snapshot["mode"], "Ready");

  ok("ui.dialog", {{"name", "goTo"}});
  // "tab" is set apart from the values: it changes the dialog's page, and the answer, which lists
  // the values, still shows the reference alone.
  EXPECT_EQ(ok("ui.dialog.set", {{"field", "tab"}, {"value", "Font"}}), (JsonValue{{"reference", ""}}));
  // A field that the dialog did not start with is added to its values and not refused.
  EXPECT_EQ(ok("ui.dialog.set", {{"field", "percent"}, {"value", 150}}), (JsonValue{{"percent", 150}, {"reference", ""}}));
  snapshot = ok("ui.inspect");
  EXPECT_EQ(snapshot["dialog"]["tab"], "Font");
  EXPECT_FALSE(snapshot["dialog"]["values"].contains("tab"));
  // Confirm sends what OK sends: the reference alone, which the command refuses when empty.
  EXPECT_EQ(error("ui.dialog.confirm"), "Reference isn't valid.");
  // A refused confirm leaves the dialog open for another try, so it has to be cancelled before the
  // next one is opened.
  EXPECT_TRUE(app_.dialog);
  ok("ui.dialog.cancel");
  ok("ui.dialog", {{"name", "evaluateFormula"}});
  EXPECT_EQ(error("ui.dialog.confirm"), "this dialog has no OK command; drive it with its own commands");
  ok("ui.dialog.cancel");
  EXPECT_EQ(error("ui.dialog.set", {{"field", "x"}}), "no dialog is open");
}

// The frame history covers the frames since it was last cleared; "resetFrames" reports them
// and then clears it, so the next inspect covers only what came between.
TEST_F(ControlTest, FrameHistoryCountsFramesAndClearsWhenAsked) {
  // A fixed step of 10 ms makes the frame times exact, so the median and the maximum can be
  // compared with ==.
  platform_.frame_step_ms = 10.0;
  for (int i = 0; i < 5; ++i) platform_.run_frame(app_);
  // The answer is made before the history is cleared, so the five frames are still in it.
  JsonValue frames = ok("ui.inspect", {{"resetFrames", true}})["perf"]["frames"];
  EXPECT_EQ(frames["count"], 5);
  EXPECT_EQ(frames["medianMs"], 10.0);
  EXPECT_EQ(frames["maxMs"], 10.0);
  EXPECT_EQ(ok("ui.inspect")["perf"]["frames"],
            (JsonValue{{"count", 0}, {"cpuMedianMs", 0.0}, {"cpuP95Ms", 0.0}, {"maxMs", 0.0}, {"medianMs", 0.0}, {"p95Ms", 0.0}}));
  platform_.run_frame(app_);
  EXPECT_EQ(ok("ui.inspect")["perf"]["frames"]["count"], 1);
  EXPECT_EQ(ok("ui.inspect")["perf"]["frames"]["count"], 1);  // without the flag nothing is cleared
}

TEST(FrameHistory, RanksOverTheLastFramesOfTheRing) {
  FrameHistory history;
  // Frame times of 1 to 100 ms go with cpu times a tenth as long, so the two rankings can be told
  // apart in the summary.
  for (int ms = 1; ms <= 100; ++ms) history.record(ms, ms / 10.0);
  FrameHistory::Summary summary = history.summary();
  EXPECT_EQ(summary.count, 100u);
  // The median is a recorded value picked by rank: the 50th of 100 is 50, where averaging the two
  // middle ones would give 50.5. The 95th is 95 in the same way.
  EXPECT_EQ(summary.median_ms, 50.0);
  EXPECT_EQ(summary.p95_ms, 95.0);
  EXPECT_EQ(summary.max_ms, 100.0);
  EXPECT_FLOAT_EQ(summary.cpu_median_ms, 5.0);
  // A long run keeps only the last 4,096 frames: the early slow ones have left the ring.
  history.clear();
  history.record(500.0, 1.0);
  // These fill the ring completely and push out the 500 ms frame. The count still includes it,
  // 4,096 + 1 = 4,097, while the maximum covers what the ring holds and is 2.
  for (std::size_t i = 0; i < FrameHistory::kCapacity; ++i) history.record(2.0, 1.0);
  summary = history.summary();
  EXPECT_EQ(summary.count, FrameHistory::kCapacity + 1);
  EXPECT_EQ(summary.max_ms, 2.0);
}

TEST_F(ControlTest, EditorMethods) {
  EXPECT_EQ(error("ui.edit.text", {{"text", "x"}}), "not editing");
  EXPECT_TRUE(ok("ui.edit.commit").is_null());  // nothing open
  ok("ui.edit.begin", {{"text", "1"}});
  // Three characters of two bytes each in UTF-8: the caret is 3 and not 6, so it counts
  // characters.
  ok("ui.edit.text", {{"text", "\u00e9\u00e8\u00ea"}});
  EXPECT_EQ(app_.editing.cell_edit->caret, 3u);
  // The text replaces the whole entry instead of being inserted at the caret, so the cell gets the
  // number 42.
  ok("ui.edit.text", {{"text", "42"}});
  ok("ui.edit.commit", {{"move", "none"}});
  EXPECT_EQ(ok("cell.get", {{"cell", "A1"}}).value("value", JsonValue()), JsonValue(42));
  EXPECT_EQ((**app_.engine.active_document()).selection.active.to_a1(), "A1");
  // The selection is still on A1, so this entry overwrites the 42 and the commit then moves down
  // to A2.
  ok("ui.edit.begin", {{"text", "5"}});
  ok("ui.edit.commit");  // down by default
  EXPECT_EQ((**app_.engine.active_document()).selection.active.to_a1(), "A2");
  // A refused entry keeps the editor open and answers the message box's text.
  ok("ui.edit.begin", {{"text", "=1+"}});
  const std::string refused = error("ui.edit.commit");
  EXPECT_FALSE(refused.empty());
  EXPECT_TRUE(app_.editing.cell_edit);
  // The text has gone to the client as the error, so the box is closed and does not block what
  // comes next.
  EXPECT_FALSE(app_.widgets.message_box);
  // Begun as a typed entry, the refused one is left in Edit mode, ready for correction.
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Edit);
}

TEST_F(ControlTest, SyntheticInputBatches) {
  // Zero steps count as one. Two batches come before the steps and one after them, so 2 + 1 + 1 =
  // 4.
  ok("ui.drag", {{"x", 0}, {"y", 0}, {"toX", 80}, {"toY", 40}, {"steps", 0}});
  EXPECT_EQ(batches().size(), 4u);
  app_.control.synthetic_input.clear();
  ok("ui.drag", {{"x", 0}, {"y", 0}, {"toX", 80}, {"toY", 40}});
  auto queued = batches();
  // Without "steps" the drag takes eight: 2 + 8 + 1 = 11 batches. The first step is the third
  // batch and goes an eighth of the way, 80 / 8 = 10 across and 40 / 8 = 5 down.
  ASSERT_EQ(queued.size(), 11u);
  const auto& first_step = std::get<PointerMoved>(queued[2][0]);
  EXPECT_FLOAT_EQ(first_step.x, 10.0f);
  EXPECT_FLOAT_EQ(first_step.y, 5.0f);
  app_.control.synthetic_input.clear();

  // Numbers over the limit are refused rather than cut down to it, and nothing of the refused call
  // is queued.
  EXPECT_EQ(error("ui.drag", {{"steps", 1001}}), "`steps` must be at most 1000");
  EXPECT_EQ(error("ui.click", {{"count", 101}}), "`count` must be at most 100");
  EXPECT_TRUE(app_.control.synthetic_input.empty());
  // A count of 0 still clicks once. A click takes two batches, with the button events in the
  // second: two events, press and release, for one click and four for a double click. That makes
  // queued[1] the first click's buttons and queued[3] the second's.
  ok("ui.click", {{"x", 5}, {"y", 6}, {"count", 0}});
  ok("ui.click", {{"count", 2}, {"button", "right"}});
  queued = batches();
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_EQ(queued[1].size(), 2u);
  EXPECT_EQ(queued[3].size(), 4u);
  // Button 1 is the right one.
  EXPECT_EQ(std::get<PointerButton>(queued[3][0]).button, 1);
  app_.control.synthetic_input.clear();

  struct KeyCase {
    std::string name;
    std::optional<Key> key;
  };
  // Enter is recognised in any of these spellings and also as "return", but a function key needs
  // its capital F: "f5" is no key.
  for (const KeyCase& c : {KeyCase{"Enter", Key::Enter}, KeyCase{"ENTER", Key::Enter}, KeyCase{"return", Key::Enter},
                           KeyCase{"F5", Key::F5}, KeyCase{"f5", std::nullopt}, KeyCase{"PageDown", Key::PageDown}})
    EXPECT_EQ(parse_key_name(c.name), c.key) << c.name;
  EXPECT_EQ(error("ui.key", {{"key", "f5"}}), "unknown or missing `key`");
  ok("ui.key", {{"key", "a"}, {"ctrl", true}});
  ok("ui.key", {{"key", "a"}, {"cmd", true}});
  // A key with its modifiers goes into one batch, so two calls give two.
  EXPECT_EQ(batches().size(), 2u);
  EXPECT_EQ(parse_key_name("a"), Key::A);
}

// "ctrl" is also the command modifier; "cmd" is that alone.
TEST_F(ControlTest, KeyModifiers) {
  ok("ui.key", {{"key", "a"}, {"ctrl", true}});
  ok("ui.key", {{"key", "a"}, {"cmd", true}, {"shift", false}});
  ASSERT_EQ(app_.control.synthetic_input.size(), 2u);
  // The first event of the batch is the press.
  const auto& press = std::get<KeyEvent>(app_.control.synthetic_input.front()[0]);
  EXPECT_TRUE(press.pressed && press.modifiers.ctrl && press.modifiers.command);
  EXPECT_EQ(press.key, Key::A);
  const auto& cmd = std::get<KeyEvent>(app_.control.synthetic_input.back()[0]);
  EXPECT_TRUE(cmd.modifiers.command && !cmd.modifiers.ctrl && !cmd.modifiers.shift);
  app_.control.synthetic_input.clear();

  // Alt alone is held while down, as a keyboard's is; Alt held for a chord is let go as Alt.
  EXPECT_EQ(parse_key_name("Alt"), Key::LeftAlt);
  ok("ui.key", {{"key", "Alt"}});
  ok("ui.key", {{"key", "h"}, {"alt", true}});
  ASSERT_EQ(app_.control.synthetic_input.size(), 2u);
  const std::vector<RawEvent>& alone = app_.control.synthetic_input.front();
  // The press carries alt and the release no longer does, as the key is up by then.
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_TRUE(std::get<KeyEvent>(alone[0]).pressed && std::get<KeyEvent>(alone[0]).modifiers.alt);
  EXPECT_TRUE(!std::get<KeyEvent>(alone[1]).pressed && !std::get<KeyEvent>(alone[1]).modifiers.alt);
  const std::vector<RawEvent>& chord = app_.control.synthetic_input.back();
  // One event more than for Alt alone: the last is the release of LeftAlt itself, so that Alt does
  // not stay held after the chord.
  ASSERT_EQ(chord.size(), 3u);
  EXPECT_EQ(std::get<KeyEvent>(chord[2]).key, Key::LeftAlt);
  EXPECT_FALSE(std::get<KeyEvent>(chord[2]).pressed);
}

TEST_F(ControlTest, CellClickNeedsTheGrid) {
  // No frame has run, so there is no drawn grid to turn a cell into a point.
  EXPECT_EQ(error("ui.cell.click", {{"cell", "B2"}}), "no grid yet");
  // A range is not taken for its first cell. This error and the next come although there is no
  // grid yet, so the parameters are checked before the grid is.
  EXPECT_EQ(error("ui.cell.click", {{"cell", "B2:C3"}}), "missing `cell`");
  EXPECT_EQ(error("ui.cell.drag", {{"from", "A1"}}), "missing `from`/`to`");
  // Two frames are needed, because the first one loads the fonts and draws no grid.
  platform_.run_frame(app_);
  platform_.run_frame(app_);
  const JsonValue point = ok("ui.cell.click", {{"cell", "C3"}});
  // Clicking there selects the cell once the batches have played out.
  for (int i = 0; i < 6; ++i) platform_.run_frame(app_);
  // The answer gives the point in window coordinates. C3 is neither in the first column nor in the
  // first row, so it lies strictly inside the edge of the cells' area.
  EXPECT_GT(point["x"].get<double>(), app_.grid_panel.cells_rect->x);
  EXPECT_GT(point["y"].get<double>(), app_.grid_panel.cells_rect->y);
}

TEST_F(ControlTest, ReadsAskForNoFrameAndChangesDo) {
  // A client polling the window's state must not have it drawn again for every question.
  platform_.run_frame(app_);
  const std::pair<std::string_view, JsonValue> reads[] = {
      {"ui.inspect", JsonValue::object()},       {"ui.controls", JsonValue::object()},
      {"cell.get", {{"cell", "A1"}}},            {"sheet.read", {{"range", "A1:B2"}}},
      {"selection.stats", JsonValue::object()},  {"document.inspect", JsonValue::object()},
      {"engine.journal", JsonValue::object()},   {"engine.commands", JsonValue::object()},
      {"help", JsonValue::object()}};
  for (const auto& [method, params] : reads) {
    // Taken anew for each method, so a failure names the one that asked for a repaint.
    const int before = platform_.repaints;
    (void)ok(method, params);
    EXPECT_EQ(platform_.repaints, before) << method;
  }
  const int before = platform_.repaints;
  (void)ok("cell.set", {{"cell", "A1"}, {"input", "5"}});
  // One repaint or more will do; what matters is that the change asks for a frame at all.
  EXPECT_GT(platform_.repaints, before);
  const int after_set = platform_.repaints;
  (void)ok("ui.set", {{"dark", true}});
  EXPECT_GT(platform_.repaints, after_set);
}

TEST_F(ControlTest, RequestsNeedingNoFrameAreAnsweredBetweenFrames) {
  platform_.run_frame(app_);
  // One call answers both without a frame, and in the order they were sent: the read already sees
  // the 5.
  auto set = queue("cell.set", {{"cell", "A1"}, {"input", "5"}});
  auto get = queue("cell.get", {{"cell", "A1"}});
  EXPECT_TRUE(app_.control_answer_between_frames(platform_));
  ASSERT_TRUE(set->wait(std::chrono::milliseconds(0)));
  const auto value = get->wait(std::chrono::milliseconds(0));
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["result"]["value"], JsonValue(5));

  // Typed text is applied by a frame: what follows it waits for that frame, so it sees it.
  auto text = queue("ui.text", {{"text", "x"}});
  auto after = queue("cell.get", {{"cell", "A1"}});
  EXPECT_TRUE(app_.control_answer_between_frames(platform_));
  EXPECT_TRUE(text->wait(std::chrono::milliseconds(0)));
  EXPECT_FALSE(after->wait(std::chrono::milliseconds(0)));
  // No frame has run since the last call, so there is nothing it may answer, and it says so with
  // false although a request is still waiting.
  EXPECT_FALSE(app_.control_answer_between_frames(platform_));
  EXPECT_NE(frames_until_reply(*after), JsonValue("no reply"));
  // False here for the other reason: the queue is empty.
  EXPECT_FALSE(app_.control_answer_between_frames(platform_));
}

TEST_F(ControlTest, ScreenshotsThroughTheQueue) {
  platform_.run_frame(app_);
  auto first = queue("ui.screenshot");
  auto second = queue("ui.screenshot");
  // Sent behind two screenshots, yet answered first: a screenshot waits for later frames in a list
  // of its own and does not hold up the requests after it.
  auto inspect = queue("ui.inspect");
  platform_.run_frame(app_);
  EXPECT_TRUE(inspect->wait(std::chrono::milliseconds(0)));  // answered in the frame that drained it
  const JsonValue a = frames_until_reply(*first);
  const JsonValue b = frames_until_reply(*second);
  for (const JsonValue* reply : {&a, &b}) {
    ASSERT_EQ((*reply)["ok"], true) << reply->dump();
    const JsonValue& result = (*reply)["result"];
    // The reply is taken back through base64 and PNG to an image, so the width and height it
    // states are checked against the picture itself.
    auto bytes = model::base64_decode(result["base64"].get<std::string>());
    ASSERT_TRUE(bytes);
    const std::optional<Image> image = decode_png(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, result["width"]);
    EXPECT_EQ(image->height, result["height"]);
  }
  // Both entries must have left the list once answered, or they would be served again.
  EXPECT_TRUE(app_.control.pending_screenshots.empty());

  const fs::path file = fs::temp_directory_path() / "tabulon_control_shot.png";
  auto to_file = queue("ui.screenshot", {{"path", file.string()}});
  const JsonValue written = frames_until_reply(*to_file);
  // With a path given, the picture goes to the file and the answer names it.
  EXPECT_EQ(written["result"]["path"], file.string());
  EXPECT_TRUE(fs::exists(file));
  fs::remove(file);
  auto missing_folder = queue("ui.screenshot", {{"path", "/nonexistent-folder/x.png"}});
  // The client gets the system's own words for the failure, and the folder is not created.
  EXPECT_EQ(frames_until_reply(*missing_folder)["error"], "No such file or directory");
}

// The input queued before a screenshot is all taken, a batch a frame, before its frames are
// counted: the picture shows the last click's selection, however many came before it.
TEST_F(ControlTest, AScreenshotShowsTheInputQueuedBeforeIt) {
  platform_.run_frame(app_);
  platform_.run_frame(app_);
  // Ten different cells, so D11 can come from nothing but the last click.
  const std::vector<std::string> cells{"B2", "C3", "D4", "E5", "F6", "G7", "H8", "B9", "C10", "D11"};
  // Called directly with no frame in between, so all the clicks are still queued when the
  // screenshot is asked for.
  for (const std::string& cell : cells) (void)ok("ui.cell.click", {{"cell", cell}});
  EXPECT_EQ(ok("ui.inspect")["inputPending"], true);
  auto shot = queue("ui.screenshot");
  const JsonValue reply = frames_until_reply(*shot);
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_TRUE(app_.control.synthetic_input.empty()) << app_.control.synthetic_input.size() << " batches left";
  // Without a "cell", cell.get answers for the active one.
  EXPECT_EQ(ok("cell.get")["cell"], "D11");
  for (int i = 0; i < 4; ++i) platform_.run_frame(app_);
  EXPECT_EQ(ok("ui.inspect")["inputPending"], false);
}

// A request that comes in behind queued clicks sees what they did, even when it is read in
// a frame that takes only part of that input, in the frame that queued it, or in the frame
// before the one whose release presses the button: a command sent after a click does not run
// first.
TEST_F(ControlTest, ARequestBehindQueuedClicksSeesWhatTheyDid) {
  platform_.run_frame(app_);
  platform_.run_frame(app_);
  // The button's place is taken from the controls of the last frame, so the two frames above must
  // have drawn it.
  const auto bold = std::ranges::find_if(app_.widgets.controls, [](const ControlDescription& c) {
    return c.role == "check box" && c.label == "Bold";
  });
  ASSERT_NE(bold, app_.widgets.controls.end());
  const JsonValue bold_centre{{"x", bold->rect.x + bold->rect.width / 2}, {"y", bold->rect.y + bold->rect.height / 2}};
  (void)ok("ui.cell.click", {{"cell", "C4"}});
  // The click on C4 above is in the input queue already, while these four wait as requests behind
  // it. In order, they select E2, make it bold, read it and write to it.
  auto cell_click = queue("ui.cell.click", {{"cell", "E2"}});
  auto bold_click = queue("ui.click", bold_centre);
  auto active = queue("cell.get");
  // Names no cell, so it writes to whichever is active when it runs: had it overtaken the clicks,
  // the 9 would be in another cell, such as C4.
  auto typed = queue("cell.set", {{"input", "9"}});
  const JsonValue reply = frames_until_reply(*active);
  EXPECT_EQ(reply["result"]["cell"], "E2") << reply.dump();
  // Bold shows that the second click had taken effect too, and on E2 rather than on C4.
  EXPECT_EQ(reply["result"]["style"]["font"]["bold"], true) << reply.dump();
  EXPECT_EQ(frames_until_reply(*typed)["ok"], true);
  EXPECT_EQ(ok("cell.get", {{"cell", "E2"}})["value"], 9);
  EXPECT_EQ(ok("cell.get", {{"cell", "C4"}})["value"], nullptr);
}

// The controls asked for behind a request that changed the window are those of the frame that
// drew the change, once they stay where they are: a dialog opened and placed over its first
// frames lists its buttons where a click finds them.
TEST_F(ControlTest, TheControlsAfterAChangeAreWhereTheChangeLeftThem) {
  platform_.run_frame(app_);
  platform_.run_frame(app_);
  auto opened = queue("ui.dialog", {{"name", "solver"}});
  auto listed = queue("ui.controls");
  const JsonValue reply = frames_until_reply(*listed);
  // Gives the rectangle of the Solve button, or null if the list has none, so that a missing
  // button is told apart from a moved one.
  const auto solve_in = [](const JsonValue& list) {
    for (const JsonValue& c : list)
      if (c["role"] == "button" && c["label"] == "Solve") return c["rect"];
    return JsonValue();
  };
  const JsonValue answered = solve_in(reply["result"]);
  ASSERT_FALSE(answered.is_null()) << reply.dump();
  // Four more frames would show a dialog that was still moving when the list was answered; the
  // button must be at the same place afterwards.
  for (int i = 0; i < 4; ++i) platform_.run_frame(app_);
  EXPECT_EQ(answered, solve_in(ok("ui.controls")));
}

TEST_F(ControlTest, ScreenshotTimesOutWithoutAPresentedFrame) {
  // Frames still run but none counts as presented, so the picture can never be taken and the
  // timeout has to answer.
  platform_.presents = false;
  // Short enough to run out within the 200 frames after which frames_until_reply gives up.
  app_.control.screenshot_timeout_ms = 200.0;
  platform_.run_frame(app_);
  auto shot = queue("ui.screenshot");
  EXPECT_EQ(frames_until_reply(*shot)["error"],
            "no frame was presented before the screenshot timeout; make the window visible, use `ui.focus`, then "
            "retry `ui.screenshot`");
  // The entry that timed out must be gone as well, or it would go on waiting after its client has
  // had an answer.
  EXPECT_TRUE(app_.control.pending_screenshots.empty());
}

}  // namespace
}  // namespace tabulon::ui
