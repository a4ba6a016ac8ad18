// Helpers shared by the function benchmarks: a benchmark checks its answers, since timing a
// wrong result measures nothing.
//
//   const FunctionSpec& sort = bench::registered("SORT");   // stops when SORT is missing
//   if (!result.is_array()) bench::fail("SORT shape");      // "<program>: wrong answer: SORT shape"
#pragma once

#include "../support/check.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::bench {

using tabulon::bench::fail;

/// The function registered under that name; a missing one stops the program.
inline const FunctionSpec& registered(const char* name) {
  const FunctionSpec* spec = FunctionSpec::lookup(name);
  if (spec == nullptr) fail(name);
  return *spec;
}

}  // namespace tabulon::functions::bench
