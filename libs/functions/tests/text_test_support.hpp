// Builders for the text-family tests, whose tables are SlotCall rows: a call written as the
// formula it stands for, its argument slots and the value it must give.
//
//   check({{"LEN(\"abc\")", {d(text("abc"))}, num(3)}});
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions::testing {

/// An argument typed into the formula.
inline FunctionArg d(Value v) { return direct(std::move(v)); }

/// A text of `count` copies of `piece`.
inline Value repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return text(out);
}

}  // namespace tabulon::functions::testing
