// The control channel on the interface thread: each frame `App::logic` drains the queued
// requests and runs their methods; synthetic input joins later frames; screenshots are
// answered once a later frame has been read back.
//
//   Outcome outcome = control_handle_request(app, platform, "cell.get", {{"cell", "A1"}});
//   JsonValue snapshot = control_state_snapshot(app, platform);   // the result of ui.inspect
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tabulon/control/protocol.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/ui/channel.hpp"
#include "tabulon/ui/platform.hpp"
#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui {

class App;

/// A screenshot asked of the platform for a control client, taken once `frames` frames have
/// passed and `due_ms` is reached.
struct PendingCapture {
  std::uint64_t request = 0;
  double due_ms = 0.0;
  std::uint32_t frames = 0;
};
/// A control client's reply that waits for its screenshot to arrive, until `deadline_ms`.
struct PendingScreenshot {
  control::ReplySender reply;
  std::optional<std::string> path;
  std::uint64_t request = 0;
  double deadline_ms = 0.0;
};

/// The control channel's state between frames.
struct ControlState {
  /// Requests of control clients; empty when the program runs without a control port.
  std::shared_ptr<Channel<control::ControlRequest>> requests;
  /// Raised by a client's `engine.cancel` on its connection's thread: the request running
  /// stops, those that waited through it are not run.
  std::shared_ptr<control::CancelState> cancel = std::make_shared<control::CancelState>();
  /// Synthetic input: one batch of events joins the raw input of each frame.
  std::deque<std::vector<RawEvent>> synthetic_input;
  /// Frames still owed after the last synthetic batch, as real input gets them: the toolkit
  /// needs a few to settle (hover, pop-ups opening) with no further input.
  int synthetic_settle = 0;
  /// A request answered since the last frame was drawn changed what the window shows, or that
  /// frame handled synthetic input: the next frame has yet to draw what they did.
  bool undrawn_change = false;
  std::vector<PendingCapture> pending_captures;
  std::vector<PendingScreenshot> pending_screenshots;
  /// The number of the last screenshot asked for; each takes the next.
  std::uint64_t captures_issued = 0;
  /// How long a screenshot may take to arrive; tests shorten it.
  double screenshot_timeout_ms = control::kScreenshotTimeoutMs;
  /// Screenshots read back for this program, oldest first, until their requester takes them.
  std::vector<ScreenshotEvent> screenshots;
};

/// A screenshot whose reply waits for a later frame; only `ui.screenshot` has this outcome.
struct DeferredScreenshot {
  std::optional<std::string> path;
};
/// What one method came to: a result, an error text, or a deferred screenshot.
using ControlOutcome = std::variant<engine::JsonValue, std::string, DeferredScreenshot>;

/// One control method: its name, its handler, and the struct of the parameters it reads.
/// A key the struct lacks is refused before the handler runs, as the engine refuses one,
/// but by a method that `passes_rest`: `ui.dialog` reads only the dialog's name and hands
/// the other keys to the dialog it opens, which takes what it knows. The engine queries have
/// no struct here: they hand their parameters whole to the engine, which reads them.
/// A method that `only_reads` changes nothing on screen, so its answer asks for no frame: a
/// client polling the window's state would otherwise have it drawn again for every question.
struct ControlMethod {
  std::string_view name;
  ControlOutcome (*run)(App&, Platform&, std::string_view method, const engine::JsonValue& params);
  engine::ParamsDescription params_spec = nullptr;
  bool passes_rest = false;
  bool only_reads = false;
};
/// Every control method, in the order they are looked up; a name that is none of them runs
/// the engine command of that id, if there is one.
[[nodiscard]] std::span<const ControlMethod> control_methods();

/// Runs one method against the application state (method names compared byte for byte).
[[nodiscard]] ControlOutcome control_handle_request(App& app, Platform& platform, std::string_view method,
                                                    const engine::JsonValue& params);

/// The interface state a control client sees (`ui.inspect`); changes nothing.
[[nodiscard]] engine::JsonValue control_state_snapshot(const App& app, const Platform& platform);
/// {"dirty", "title"} for each open document, in the engine's order.
[[nodiscard]] engine::JsonValue documents_json(const engine::Engine& engine);
/// {"command", "params"} for each entry of the action log, oldest first.
[[nodiscard]] engine::JsonValue journal_json(const engine::Engine& engine);
/// The engine's commands with their availability, then the interface-level ones; filtered
/// by `search` when given (ASCII lower-cased, in "id", "label" or a "menu" text).
[[nodiscard]] engine::JsonValue command_catalogue(const engine::Engine& engine, const std::optional<std::string>& search);

/// A key by the toolkit's own name (exact), else by an alias in any letter case.
[[nodiscard]] std::optional<Key> parse_key_name(std::string_view text);
/// The reply to a screenshot: the PNG as base64, or written to `path`.
[[nodiscard]] engine::JsonValue screenshot_reply(const Image& image, const std::optional<std::string>& path);

/// The screenshot tags of control requests carry this bit, apart from other requesters'.
inline constexpr std::uint64_t kControlScreenshotTag = std::uint64_t{1} << 63;

}  // namespace tabulon::ui
