#include "shell/fatal_hook.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

#include "shell/log.hpp"

namespace tabulon::shell {
namespace {

bool backtrace_wanted() {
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

}  // namespace tabulon::shell
