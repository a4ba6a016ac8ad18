// The control channel's requests answered on the interface thread: in the frame's drain, between
// frames when nothing the request must see is owed, and while a system dialog holds the frame,
// when only reads and what takes the dialog away are answered.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "control/control_run.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// What reads the last frame's drawing: its controls, the window's state, the cells' places on
// screen that a click at a cell aims at. Asked for after a change that frame has not drawn, it
// waits for the frame that draws it, or a click lands where things were before the change (a
// new workbook's cells where the last one's columns were).
bool describes_the_frame(const control::ControlRequest& request) {
  return request.method == "ui.controls" || request.method == "ui.inspect" || request.method == "ui.cell.click" ||
         request.method == "ui.cell.drag";
}

}  // namespace

void App::control_answer(Platform& platform, control::ControlRequest request) {
  // Lowered before the count is read: a cancel that comes after either still stops the run.
  control.cancel->stop.store(false);
  if (control.cancel->count.load() != request.cancels_before) {
    (void)request.reply.send(control::error_reply("`" + request.method + "` was cancelled before it ran"));
    return;
  }
  const std::atomic<bool>* const before = engine.recalc_budget.cancel;
  engine.recalc_budget.cancel = &control.cancel->stop;
  ControlOutcome outcome = control_handle_request(*this, platform, request.method, request.params);
  engine.recalc_budget.cancel = before;
  // A recalculation the request left running behind the window is its work too.
  if (control.cancel->stop.load() && engine.background_running()) {
    engine.cancel_background();
    apply_ui_requests();
  }
  if (auto* deferred = std::get_if<DeferredScreenshot>(&outcome)) {
    const std::uint64_t n = ++control.captures_issued;
    control.pending_captures.push_back(PendingCapture{n, platform.now_ms() + 100.0, 0});
    control.pending_screenshots.push_back(PendingScreenshot{std::move(request.reply), std::move(deferred->path), n,
                                                            platform.now_ms() + control.screenshot_timeout_ms});
  } else if (auto* result = std::get_if<JsonValue>(&outcome)) {
    (void)request.reply.send(control::result_reply(std::move(*result)));
  } else {
    (void)request.reply.send(control::error_reply(std::get<std::string>(outcome)));
  }
}

void App::control_drain(Platform& platform) {
  // As between frames, a request behind synthetic input sees what that input did: it waits
  // while batches are queued and while this frame hands the toolkit any of it, which the
  // widgets act on only in this frame's update. Answered here, a client's command sent after
  // its click ran before the click's press, or before its release pressed the button.
  const auto input_owed = [this] { return input_owed_ || !control.synthetic_input.empty(); };
  // Nor is a request answered from a frame whose layout still moves: the controls it lists and
  // the window it describes are not yet where they stay (a table sizing its columns, a dialog
  // placing itself and giving its field the keyboard), and a click at them can miss.
  if (!input_owed() && !layout_settling()) {
    if (std::shared_ptr<Channel<control::ControlRequest>> rx = std::move(control.requests)) {
      while (!input_owed() && !(control.undrawn_change && rx->front_is(describes_the_frame))) {
        std::optional<control::ControlRequest> request = rx->try_receive();
        if (!request) break;
        control_answer(platform, std::move(*request));
      }
      control.requests = std::move(rx);
    }
  }
  // The settling frames are counted once the widgets have had all of the input.
  if (input_owed() || layout_settling()) {
    platform.request_repaint();
  } else if (control.synthetic_settle > 0) {
    --control.synthetic_settle;
    platform.request_repaint();
  }
}

bool App::control_answer_between_frames(Platform& platform) {
  // A request behind synthetic input or a screenshot must see what those frames do, and one
  // after a frame whose layout still moved the frame that places it where it stays, so it
  // waits for them; the frame's own drain takes it.
  const auto frames_owed = [this] {
    return !control.synthetic_input.empty() || synthetic_held_ > 0 || !control.pending_captures.empty() ||
           layout_settling();
  };
  if (!control.requests) return false;
  if (frames_owed()) {
    platform.request_repaint();  // the request waits for those frames: there must be one
    return false;
  }
  std::shared_ptr<Channel<control::ControlRequest>> rx = std::move(control.requests);
  bool answered = false;
  const auto waits_for_frame = [&] { return control.undrawn_change && rx->front_is(describes_the_frame); };
  while (!frames_owed() && !waits_for_frame()) {
    std::optional<control::ControlRequest> request = rx->try_receive();
    if (!request) break;
    control_answer(platform, std::move(*request));
    answered = true;
  }
  if (frames_owed() || waits_for_frame()) platform.request_repaint();
  control.requests = std::move(rx);
  return answered;
}

bool App::control_answer_during_host_dialog(Platform& platform, std::string_view native_dialog) {
  std::shared_ptr<Channel<control::ControlRequest>> rx = std::move(control.requests);
  if (!rx) return true;
  bool keep = true;
  // Reads, and what takes the dialog away: the frame that opened it is still under way.
  while (std::optional<control::ControlRequest> request = rx->try_receive()) {
    if (request->method == "ui.inspect") {
      JsonValue snapshot = control_state_snapshot(*this, platform);
      snapshot["nativeDialog"] = std::string(native_dialog);
      // The system's dialog is the one open, though none of ours is.
      if (snapshot["dialog"].is_null())
        snapshot["dialog"] = JsonValue{{"name", std::string(native_dialog)}, {"native", true},
                                       {"title", std::string(native_dialog)}};
      (void)request->reply.send(control::result_reply(std::move(snapshot)));
    } else if (request->method == "ui.controls") {
      // The last frame's list: the window under the dialog is as it was drawn.
      ControlOutcome outcome = run_control_method(*this, platform, request->method, request->params);
      if (auto* value = std::get_if<JsonValue>(&outcome)) (void)request->reply.send(control::result_reply(std::move(*value)));
      else if (auto* error = std::get_if<std::string>(&outcome)) (void)request->reply.send(control::error_reply(std::move(*error)));
    } else if (request->method == "ui.screenshot") {
      (void)request->reply.send(control::error_reply("a dialog is open: " + std::string(native_dialog) +
                                                     "; the system draws it, so no screenshot can be taken until it "
                                                     "closes (ui.inspect and ui.controls answer meanwhile)"));
    } else if (request->method == "ui.dialog.cancel") {
      keep = false;  // as its Cancel: the dialog's own caller goes on from there
      (void)request->reply.send(control::result_reply(JsonValue()));
    } else if (request->method == "app.quit") {
      const bool asked_before = platform.close_requested();
      ControlOutcome outcome = run_control_method(*this, platform, request->method, request->params);
      if (auto* error = std::get_if<std::string>(&outcome)) {
        (void)request->reply.send(control::error_reply(std::move(*error)));
        continue;
      }
      // A plain quit closes the window once this frame is over, without the questions about
      // unsaved work: it waits for the next frame's logic, which asks them.
      if (!quit_unasked_ && !asked_before && platform.close_requested()) {
        platform.cancel_close();
        close_next_frame_ = true;
      }
      keep = false;
      (void)request->reply.send(control::result_reply(JsonValue()));
    } else {
      (void)request->reply.send(control::error_reply("a dialog is open: " + std::string(native_dialog)));
    }
  }
  control.requests = std::move(rx);
  return keep;
}

}  // namespace tabulon::ui
