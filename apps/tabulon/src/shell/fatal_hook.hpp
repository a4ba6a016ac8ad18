// Reports a fatal internal error (an exception nobody caught, a broken noexcept promise)
// through the log before the program ends.
//
//   init_logging();
//   install_fatal_error_hook();   // "internal error: …" reaches the log file
#pragma once

#include <filesystem>
#include <string>

namespace tabulon::shell {

/// Replaces the runtime's report of a fatal error; the program still ends as it would.
void install_fatal_error_hook();

/// A file the fatal-error report removes before the program ends (the control channel's
/// token, which must not outlive the window); an empty path forgets it.
void remove_on_fatal_error(const std::filesystem::path& path);

/// "internal error: {description}", with the stack trace on the following lines when
/// TABULON_BACKTRACE is set to anything but "0".
[[nodiscard]] std::string fatal_error_message(const std::string& description);

}  // namespace tabulon::shell
