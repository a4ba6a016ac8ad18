// Benchmarks check their answers, since timing a wrong result measures nothing.
//
//   bench::abort_if(sum != expected, "SUM(A:A)");   // "<program>: wrong answer: SUM(A:A)"
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tabulon::bench {

/// Reports a wrong answer under the program's name and stops the program.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "%s: wrong answer: %s\n", program_invocation_short_name, what);
  std::abort();
}

inline void abort_if(bool wrong, const char* what) {
  if (wrong) fail(what);
}

}  // namespace tabulon::bench
