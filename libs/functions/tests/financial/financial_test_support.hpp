// Shared by the financial tests: dates as serials and a call that expects a number.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "support/function_testing.hpp"

namespace tabulon::functions::testing {

inline const Value kVal = Value::error(CellError::Value);

/// The number a call gives; fails the test (and gives NaN) for anything else.
inline double number_of(std::string_view name, std::initializer_list<Value> values) {
  FakeContext ctx;
  const Value v = call_function(name, values, ctx);
  EXPECT_TRUE(v.is_number()) << name << " gave " << ::testing::PrintToString(v);
  return v.is_number() ? v.as_number() : std::nan("");
}

/// One call with direct arguments and the value it must give (numbers to 1e-9 relative).
struct FinCase {
  std::string_view what;
  std::string_view name;
  std::vector<Value> args;
  Value expected;
};

inline void check_fin_calls(std::span<const FinCase> cases) {
  std::vector<CallCase> calls;
  for (const FinCase& c : cases) {
    std::vector<FunctionArg> args;
    for (const Value& v : c.args) args.push_back(direct(v));
    calls.push_back({c.what, c.name, std::move(args), c.expected, 1e-9});
  }
  check_calls(calls);
}

}  // namespace tabulon::functions::testing
