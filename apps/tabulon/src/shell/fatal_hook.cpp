/*
 * Turns an uncaught exception or a bare std::terminate into one last error message, then aborts.
 * The terminate handler first unlinks the registered file, then describes the failure and sends
 * the text to the log, or to standard error when that level is off. The path and its flag are
 * process-wide, so a new registration replaces the previous one.
 */
#include "shell/fatal_hook.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "shell/log.hpp"

namespace tabulon::shell {
namespace {

// The path is kept in a fixed buffer so the report needs no allocation to remove it.
std::array<char, 4096> g_remove_path{};
std::atomic<bool> g_remove_set{false};

bool backtrace_wanted() {
  // Unset, empty and exactly "0" mean no; any other text, even "00", means yes.
  const char* setting = std::getenv("TABULON_BACKTRACE");
  return setting && *setting && std::strcmp(setting, "0") != 0;
}

std::string stack_trace() {
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  char** symbols = ::backtrace_symbols(frames, count);
  std::string trace;
  for (int i = 0; i < count; ++i) {
    if (i > 0) trace += '\n';
    // backtrace_symbols returns null when it cannot allocate; each frame then shows as "?".
    trace += symbols ? symbols[i] : "?";
  }
  std::free(symbols);
  return trace;
}

std::string current_failure() {
  const std::exception_ptr failure = std::current_exception();
  if (!failure) return "the program ended without an exception (std::terminate)";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return std::string("uncaught exception: ") + e.what();
  } catch (...) {
    return "uncaught exception of an unknown type";
  }
}

[[noreturn]] void on_terminate() {
  // The exchange lets one caller at most unlink the path.
  if (g_remove_set.exchange(false)) ::unlink(g_remove_path.data());
  const std::string message = fatal_error_message(current_failure());
  if (log_enabled(LogLevel::Error, "tabulon")) {
    log(LogLevel::Error, "tabulon", message);
  } else {
    const std::string line = "tabulon: " + message + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
  }
  std::abort();
}

}  // namespace

std::string fatal_error_message(const std::string& description) {
  if (backtrace_wanted()) return "internal error: " + description + "\n" + stack_trace();
  return "internal error: " + description;
}

void install_fatal_error_hook() { std::set_terminate(on_terminate); }

void remove_on_fatal_error(const std::filesystem::path& path) {
  // Lowered before the copy and raised after it, so the flag never vouches for a half-written
  // path.
  g_remove_set = false;
  const std::string& text = path.native();
  // 4,095 bytes still fit with the terminating NUL; an empty or longer path leaves nothing
  // registered.
  if (text.empty() || text.size() >= g_remove_path.size()) return;
  std::memcpy(g_remove_path.data(), text.c_str(), text.size() + 1);
  g_remove_set = true;
}

}  // namespace tabulon::shell
