#include "shell/window.hpp"

#include <cstring>

#include "shell/log.hpp"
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

std::expected<std::unique_ptr<ui::App>, std::string> create_app(AppSlot& slot) {
  if (!slot.app) return std::unexpected(std::string("the app was already created"));
  std::unique_ptr<ui::App> app = std::move(slot.app);
  ui::set_fonts(ui::install_fonts(app->ui.language, {}));
  ui::set_visuals(app->ui.dark);
  // The control channel starts here (on `slot.control_port`) once it exists.
  return app;
}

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
