// The window the toolkit opens, the graphics back ends it may run on, and how the
// application reaches it: built in full before the window exists, handed over once.
//
//   WindowOptions options;                         // "Merrow Tessel", 1440 × 900, at least 640 × 420
//   AppSlot slot{std::make_unique<ui::App>(...)};
//   ToolkitResult result = run_window(options, read_backend_override(getenv(...)), slot, run_glfw_event_loop);
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/control/protocol.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/channel.hpp"

namespace tabulon::shell {

/// The graphics back ends: OpenGL 3.3 core, and OpenGL 2.1 to fall back on.
enum class Backend : std::uint8_t { Gl3, Gl2 };

/// "gl3", "gl2": also the values of TABULON_GRAPHICS.
[[nodiscard]] std::string_view backend_name(Backend backend);
[[nodiscard]] Backend other_backend(Backend backend);

struct WindowOptions {
  std::string title = "Merrow Tessel";
  std::string app_id = "org.merrowinnovation.tessel";
  int width = 1440;  ///< inner size in points
  int height = 900;
  int min_width = 640;
  int min_height = 420;
  std::optional<ui::Image> icon;
  bool drag_and_drop = true;
  Backend backend = Backend::Gl3;
  /// Window tests' seam, not a feature: each frame sleeps this long, half after its logic and
  /// half after drawing, so a test can land a request at any point of a slow frame. Set by
  /// TABULON_TEST_SLOW_FRAME_MS.
  double slow_frame_ms = 0.0;
};

/// A failure of the toolkit; `Renderer` when setting up the GPU renderer failed.
struct ToolkitError {
  enum class Kind : std::uint8_t { Renderer, Other };
  Kind kind = Kind::Other;
  std::string description;
};
using ToolkitResult = std::expected<void, ToolkitError>;

/// Reaches the window from the control threads while it exists; cleared before it goes.
class Waker {
 public:
  void set(ui::Platform* platform) {
    std::lock_guard lock(mutex_);
    platform_ = platform;
  }
  void wake() {
    std::lock_guard lock(mutex_);
    if (platform_) platform_->wake();
  }

 private:
  std::mutex mutex_;
  ui::Platform* platform_ = nullptr;
};

/// The hand-over slot: full until the toolkit's creation callback takes the App.
struct AppSlot {
  std::unique_ptr<ui::App> app;
  std::optional<std::uint16_t> control_port;
  /// Set by `create_app` when the control channel starts.
  std::shared_ptr<Waker> waker;
  /// The control channel's token file, removed once the window has closed.
  std::optional<std::filesystem::path> token_file;
  /// Called once the window has closed, after the App's own exit hook.
  std::function<void(ui::App&)> on_exit;
  /// Called on every pass of the event loop: the host's own events. True: call it again
  /// within `pump_interval_ms` even when the window is idle.
  std::function<bool()> pump_host;
  double pump_interval_ms = 100.0;
  /// Hands the host what it calls every few milliseconds while a dialog of its own is up (the
  /// system's file dialog): the dialog's name in, false out when the dialog must close.
  std::function<void(std::function<bool(std::string_view dialog)>)> set_host_dialog_tick;
};

/// The creation callback: takes the App out of the slot, installs its fonts and visuals and,
/// with a control port, starts the control channel, whose requests wake `platform`.
[[nodiscard]] std::expected<std::unique_ptr<ui::App>, std::string> create_app(AppSlot& slot,
                                                                             ui::Platform* platform = nullptr);

/// Binds the control port, writes the token file and starts the server; logs the port bound
/// (or why there is no channel). Returns the request queue and the token file, or none.
struct ControlChannel {
  std::shared_ptr<ui::Channel<control::ControlRequest>> requests;
  std::filesystem::path token_file;
};
std::optional<ControlChannel> start_control_channel(std::uint16_t port, std::function<void()> wake,
                                                   std::shared_ptr<control::CancelState> cancel = nullptr);

/// Opens the window with the options, runs it until it closes, then calls the App's exit hook.
using EventLoop = std::function<ToolkitResult(const WindowOptions&, AppSlot&)>;

/// TABULON_GRAPHICS: "gl3" or "gl2"; anything else is no override.
[[nodiscard]] std::optional<Backend> read_backend_override(const char* value);
/// The back end to try first, written into the options.
Backend choose_renderer(WindowOptions& options, std::optional<Backend> override_backend);
/// Runs the window; when the renderer fails before the App was taken and nothing was
/// overridden, tries the other back end once.
[[nodiscard]] ToolkitResult run_window(WindowOptions options, std::optional<Backend> override_backend,
                                       AppSlot& slot, const EventLoop& loop);

/// The program's 256 × 256 icon, decoded; none when it does not decode.
[[nodiscard]] std::optional<ui::Image> program_icon();

}  // namespace tabulon::shell
