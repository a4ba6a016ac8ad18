// A table row for function tests: a call written as the formula it stands for, the slots
// it receives and the value it must give.
//
//   check_calls({{"IF(FALSE, 1)", "IF", {direct(boolean(false)), direct(num(1))}, boolean(false)}});
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions::testing {

struct CallCase {
  std::string_view formula;  // names the case in failures
  std::string_view name;
  std::vector<FunctionArg> args;
  Value expected;
};

/// Calls every case through the registry with a fresh FakeContext.
inline void check_calls(const std::vector<CallCase>& cases) {
  for (const CallCase& c : cases) {
    SCOPED_TRACE(std::string(c.formula));
    FakeContext ctx;
    EXPECT_EQ(call_function(c.name, c.args, ctx), c.expected);
  }
}

}  // namespace tabulon::functions::testing
