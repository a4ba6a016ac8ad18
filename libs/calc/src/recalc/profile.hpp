// Timing lines of a recalculation, written to standard error while TABULON_PROFILE is set.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "tabulon/core/date_serial.hpp"

namespace tabulon::calc::detail {

/// A wall-clock reading in milliseconds; 0 before 1970.
inline double profile_clock() noexcept { return core::now_millis().value_or(0.0); }

/// Writes one line (the format without its line end) when profiling is on; the variable is
/// looked up at every line so it can be switched while the program runs.
[[gnu::format(printf, 1, 2)]] inline void profile_line(const char* format, ...) {
  if (std::getenv("TABULON_PROFILE") == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace tabulon::calc::detail
