// Table rows for the text-family tests: a call written as the formula it stands for (the
// name is the text before the parenthesis), its argument slots and the value it must give.
//
//   check({{"LEN(\"abc\")", {d(text("abc"))}, num(3)}});
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions::testing {

struct TextCase {
  std::string_view call;
  std::vector<FunctionArg> args;
  Value expected;
};

/// An argument typed into the formula.
inline FunctionArg d(Value v) { return direct(std::move(v)); }

/// A text of `count` copies of `piece`.
inline Value repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return text(out);
}

/// Calls every case through the registry with a fresh FakeContext.
inline void check(const std::vector<TextCase>& cases, bool uses_1904 = false) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.call));
    FakeContext ctx;
    ctx.uses_1904 = uses_1904;
    const std::string_view name = c.call.substr(0, c.call.find('('));
    EXPECT_EQ(call_function(name, c.args, ctx), c.expected);
  }
}

}  // namespace tabulon::functions::testing
