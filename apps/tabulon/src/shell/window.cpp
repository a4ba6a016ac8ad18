/*
 * Takes the program from a choice of graphics back end to a running App with an optional control
 * channel. run_window settles the back end and calls the event loop with the options and the slot;
 * create_app, the creation callback, then moves the App out of that slot and starts the channel if
 * a port was given. The slot's App pointer is the state they share: create_app refuses to run on
 * an empty slot, and run_window reads it to see whether a second try is still possible.
 */
#include "shell/window.hpp"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "shell/control_server.hpp"
#include "shell/fatal_hook.hpp"
#include "shell/log.hpp"
#include "tabulon/control/token.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/png.hpp"
#include "tabulon/ui/visuals.hpp"

namespace tabulon::shell {
namespace {

constexpr unsigned char kIconPng[] = {
#include "icon/tabulon_icon.inc"
};

}  // namespace

std::string_view backend_name(Backend backend) { return backend == Backend::Gl3 ? "gl3" : "gl2"; }

Backend other_backend(Backend backend) { return backend == Backend::Gl3 ? Backend::Gl2 : Backend::Gl3; }

std::optional<ControlChannel> start_control_channel(std::uint16_t port, std::function<void()> wake,
                                                   std::shared_ptr<control::CancelState> cancel) {
  // Each failure below ends here: the reason is logged with the port asked for and the caller gets
  // none, so a missing channel doesn't stop the program.
  const auto failed = [&](const std::string& why) -> std::optional<ControlChannel> {
    log(LogLevel::Error, "tabulon", "control channel on port " + std::to_string(port) + ": " + why);
    return std::nullopt;
  };
  const std::optional<std::string> token = control::make_token();
  if (!token) return failed("no random token could be made");
  const std::vector<std::filesystem::path> folders = control::token_folders();
  if (folders.empty()) return failed("no folder for its token file (set HOME or XDG_RUNTIME_DIR)");
  // Binding comes before the token file because the file is written for the port really bound,
  // which for port 0 is known only now.
  auto listener = bind_control_listener(port);
  if (!listener) return failed(listener.error());
  const std::uint16_t bound = listener->port;
  auto written = control::write_token_file(folders.front(), bound, *token);
  if (!written) {
    ::close(listener->fd);
    return failed("token file " + written.error());
  }
  ControlServerOptions options{*token, control::kReplyTimeout, control::kMaxConnections, std::move(wake)};
  options.cancel = std::move(cancel);
  auto requests = serve_control_listener(*listener, std::move(options));
  if (!requests) {
    // The error_code overload doesn't throw, so a file that can't be removed doesn't hide the
    // server's own error.
    std::error_code ignored;
    std::filesystem::remove(*written, ignored);
    return failed(requests.error());
  }
  remove_on_fatal_error(*written);
  // The port bound, not the one asked for: with 0 the system picks it and clients learn it here.
  log(LogLevel::Info, "tabulon::control_server", "control channel listening on 127.0.0.1:" + std::to_string(bound));
  return ControlChannel{*requests, *written};
}

std::expected<std::unique_ptr<ui::App>, std::string> create_app(AppSlot& slot, ui::Platform* platform) {
  if (!slot.app) return std::unexpected(std::string("the app was already created"));
  std::unique_ptr<ui::App> app = std::move(slot.app);
  // Set before the fonts are installed, so that a warning raised while installing them already
  // goes to the log.
  ui::set_font_warning_handler([](std::string_view message) { log(LogLevel::Warn, "tabulon::fonts", message); });
  ui::set_fonts(ui::install_fonts(app->ui.language, {}, app->fonts.root));
  ui::set_visuals(app->ui.dark);
  if (slot.control_port) {
    // The waker has its platform before the server starts, so the first request can already wake
    // the window. The callback holds its own shared pointer, which keeps the Waker alive for the
    // control threads even if the slot goes first.
    slot.waker = std::make_shared<Waker>();
    slot.waker->set(platform);
    if (auto channel = start_control_channel(*slot.control_port, [waker = slot.waker] { waker->wake(); },
                                             app->control.cancel)) {
      app->control.requests = std::move(channel->requests);
      slot.token_file = std::move(channel->token_file);
    }
  }
  return app;
}

// The match is exact: "GL3" is logged as ignored and gives none, while an unset or empty variable
// gives none silently.
std::optional<Backend> read_backend_override(const char* value) {
  if (!value) return std::nullopt;
  if (std::strcmp(value, "gl3") == 0) return Backend::Gl3;
  if (std::strcmp(value, "gl2") == 0) return Backend::Gl2;
  if (*value != '\0')
    log(LogLevel::Warn, "tabulon::graphics",
        std::string("graphics: TABULON_GRAPHICS=") + value + " is not gl3 or gl2; ignored");
  return std::nullopt;
}

Backend choose_renderer(WindowOptions& options, std::optional<Backend> override_backend) {
  if (override_backend) {
    log(LogLevel::Info, "tabulon::graphics",
        "graphics: TABULON_GRAPHICS override, backends " + std::string(backend_name(*override_backend)));
    options.backend = *override_backend;
    return *override_backend;
  }
  // Which OpenGL a display offers shows only once a context exists, so OpenGL 3.3 goes first
  // and a failure to start it falls back to 2.1.
  log(LogLevel::Info, "tabulon::graphics", "graphics: backends gl3");
  options.backend = Backend::Gl3;
  return Backend::Gl3;
}

ToolkitResult run_window(WindowOptions options, std::optional<Backend> override_backend, AppSlot& slot,
                         const EventLoop& loop) {
  const Backend first = choose_renderer(options, override_backend);
  ToolkitResult result = loop(options, slot);
  // A second try needs the App still in the slot, since the first loop may have moved it out. An
  // override is final: if "gl2" was asked for and fails, its error is returned and gl3 isn't
  // tried.
  if (result || result.error().kind != ToolkitError::Kind::Renderer || !slot.app || override_backend) return result;
  const Backend second = other_backend(first);
  log(LogLevel::Error, "tabulon",
      "graphics: the renderer didn't start on " + std::string(backend_name(first)) + " (" +
          result.error().description + "); trying " + std::string(backend_name(second)));
  options.backend = second;
  return loop(options, slot);
}

std::optional<ui::Image> program_icon() { return ui::decode_png(kIconPng); }

}  // namespace tabulon::shell
