// The desktop program's start and end: command line, log file, engine and App, window.
//
//   int main(int argc, char** argv) {
//     return program_main(arguments(argc, argv), run_glfw_event_loop);
//   }
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "shell/window.hpp"

namespace tabulon::shell {

/// Where ui.json, prefs.json and logs/ live: $APPDATA/Tabulon, else the user's configuration
/// folder ($XDG_CONFIG_HOME/Tabulon, else $HOME/.config/Tabulon); none when nothing names one.
[[nodiscard]] std::optional<std::filesystem::path> prefs_dir();

/// The exit hook: waits for print jobs, then writes ui.json and prefs.json unless
/// TABULON_NO_PREFS is set or there is no preference folder.
void save_state_on_exit(ui::App& app);

/// Everything from reading the arguments (without the program's path) to the window closing.
[[nodiscard]] ToolkitResult app_main(std::span<const std::string> args, const EventLoop& loop);

/// `app_main` as an exit status: 0, or 1 after "Error: {description}" on standard error.
[[nodiscard]] int program_main(std::span<const std::string> args, const EventLoop& loop);

}  // namespace tabulon::shell
