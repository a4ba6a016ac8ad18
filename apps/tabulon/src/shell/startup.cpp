#include "shell/startup.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/child_process.hpp"
#include "host/desktop_host.hpp"
#include "host/spooler_backend.hpp"
#include "tabulon/control/token.hpp"
#include "tabulon/engine/warn_log.hpp"
#include "shell/fatal_hook.hpp"
#include "shell/launch_options.hpp"
#include "shell/log.hpp"
#include "shell/print_workers.hpp"
#include "tabulon/ui/preference_files.hpp"
#include "tabulon/ui/visuals.hpp"

namespace tabulon::shell {
namespace {

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

// A windowed program may have nowhere to write: a failed write changes nothing.
void write_ignoring_failure(int fd, const std::string& text) { (void)!::write(fd, text.data(), text.size()); }

void open_log_file_or_not(Logger* logger) {
  if (!logger) return;  // another logger was installed first; it decides about files
  const auto folder = prefs_dir();
  if (!folder || env_set("TABULON_NO_PREFS")) {
    logger->discard_pending_lines();
    return;
  }
  auto opened = logger->open_log_file(*folder / "logs");
  if (opened)
    log(LogLevel::Info, "tabulon", std::string(kProgramVersionLine) + ", log file " + opened->string());
  else
    log(LogLevel::Warn, "tabulon", "no log file: " + opened.error());
}

// Every message box the user is shown goes to the log too, and so to standard error: the
// window may be hidden, closed before it is read, or never open at all.
class ShownErrors {
 public:
  void log_new(const ui::App& app) {
    if (!app.widgets.message_box) {
      last_.reset();
      return;
    }
    if (last_ == app.widgets.message_box->text) return;
    last_ = app.widgets.message_box->text;
    log(LogLevel::Error, "tabulon::ui", *last_);
  }

 private:
  std::optional<std::string> last_;
};

std::unique_ptr<ui::App> build_app(const LaunchOptions& options, const std::shared_ptr<GtkServices>& gtk) {
  engine::Engine engine;
  // Long recalculations run behind the window, which keeps drawing meanwhile.
  engine.recalc_in_background = true;
  // The engine's own warnings (a sample step that failed) go to the program's log.
  engine::set_warn_log(
      [](std::string_view target, std::string_view message) { log(LogLevel::Warn, target, message); });
  // A sample that cannot be made is said at the start, as a file that cannot be opened is.
  std::optional<ui::MessageBox> failures;
  if (options.sample) {
    auto made = engine.execute("file.new", engine::JsonValue{{"sample", *options.sample}});
    if (!made) {
      log(LogLevel::Warn, "tabulon", "sample " + *options.sample + ": " + made.error().text());
      failures = ui::MessageBox{std::string(ui::kProgramTitle), ui::error_detail(made.error().text())};
    }
  }
  if (!engine.has_active_document()) engine.new_workbook();
  ui::HostCallbacks host = desktop_host_callbacks(gtk, spooler_backend());
  if (const char* picks = std::getenv("TABULON_TEST_PICKS")) use_prepared_picks(host, picks);
  auto app = std::make_unique<ui::App>(std::move(engine), std::move(host));
  app->theme.system_reports = ui::spawn_desktop_theme_watcher();
  app->apply_ui_requests();
  if (!env_set("TABULON_NO_PREFS")) {
    const ui::Language system_language = ui::detect_system_language();
    app->ui.language = system_language;
    app->ui.system_theme = true;
    if (const auto folder = prefs_dir()) {
      for (const std::string& warning : ui::load_preference_files(*app, *folder, system_language))
        log(LogLevel::Warn, "tabulon", warning);
    }
  }
  // Each file that fails to open is said, not only the last: the failures are gathered into
  // the one message box shown at the start (and so into the log).
  for (const std::string& path : options.paths) {
    app->widgets.message_box.reset();
    app->open_workbook_path(path);
    if (!app->widgets.message_box) continue;
    if (failures) {
      failures->text += "\n\n" + app->widgets.message_box->text;
    } else {
      failures = app->widgets.message_box;
    }
  }
  if (failures) app->widgets.message_box = std::move(failures);
  return app;
}

}  // namespace

std::optional<std::filesystem::path> prefs_dir() { return control::preference_folder(); }

void save_state_on_exit(ui::App& app) {
  // A job still with the spooler was left by the user closing the window: its client is ended
  // rather than waited for, and so is a printer query still running.
  with_children_ended(join_print_workers);
  if (env_set("TABULON_NO_PREFS")) return;  // read afresh: the run may have been told late
  if (const auto folder = prefs_dir()) ui::save_preference_files(app, *folder);
}

ToolkitResult app_main(std::span<const std::string> args, const EventLoop& loop) {
  Logger* logger = init_logging();
  install_fatal_error_hook();
  if (asks_for_version(args) || asks_for_help(args)) {
    const std::string text = asks_for_help(args) ? std::string(kProgramUsage) : std::string(kProgramVersionLine) + "\n";
    write_ignoring_failure(STDOUT_FILENO, text);
    if (logger) logger->discard_pending_lines();
    return {};
  }
  const LaunchOptions options = read_launch_options(args, std::getenv("TABULON_CONTROL_PORT"));
  if (options.unknown_option) {
    if (logger) logger->discard_pending_lines();
    return std::unexpected(ToolkitError{ToolkitError::Kind::Other, "unknown option `" + *options.unknown_option +
                                                                       "` (tabulon --help lists the options)"});
  }
  open_log_file_or_not(logger);

  const std::shared_ptr<GtkServices> gtk = GtkServices::start();
  AppSlot slot{build_app(options, gtk), options.control_port};
  slot.on_exit = save_state_on_exit;
  // What opening the command line's files said is logged before any window is tried.
  auto shown = std::make_shared<ShownErrors>();
  shown->log_new(*slot.app);
  // The App outlives every pass of the event loop, which alone calls the pump.
  const ui::App* app = slot.app.get();
  slot.pump_host = [gtk, shown, app] {
    shown->log_new(*app);
    return gtk && gtk->pump();
  };
  if (gtk) slot.pump_interval_ms = kClipboardPumpMs;
  if (gtk) slot.set_host_dialog_tick = [gtk](std::function<bool(std::string_view)> tick) { gtk->set_dialog_tick(std::move(tick)); };
  WindowOptions window;
  window.icon = program_icon();
  if (const char* slow = std::getenv("TABULON_TEST_SLOW_FRAME_MS")) window.slow_frame_ms = std::clamp(std::atof(slow), 0.0, 5000.0);
  return run_window(std::move(window), read_backend_override(std::getenv("TABULON_GRAPHICS")), slot, loop);
}

int program_main(std::span<const std::string> args, const EventLoop& loop) {
  const ToolkitResult result = app_main(args, loop);
  if (result) return 0;
  write_ignoring_failure(STDERR_FILENO, "Error: " + result.error().description + "\n");
  return 1;
}

}  // namespace tabulon::shell
