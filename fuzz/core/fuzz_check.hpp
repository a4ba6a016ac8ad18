// The invariant check of the fuzz targets: a broken invariant names itself and aborts, so
// both the fuzzer and the corpus replay stop on it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant failed: %s\n", what);
  std::abort();
}
