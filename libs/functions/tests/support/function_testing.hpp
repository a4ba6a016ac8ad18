// Test support for worksheet functions: a scriptable FunctionContext and small builders for
// argument slots and values, so a family test reads like the formula it checks.
//
//   FakeContext ctx;                                    // 1900 dates, now 45000.5, random 0.25
//   Value r = call_function("ROUND", {num(2.675), num(2)}, ctx);
//   EXPECT_EQ(r, Value::number(2.68));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/functions/function_context.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/functions/registry.hpp"

namespace tabulon::functions::testing {

using core::Array;
using core::CellError;
using core::Value;

/// A FunctionContext whose answers a test sets, and which counts what was asked.
class FakeContext final : public FunctionContext {
 public:
  bool uses_1904 = false;
  double now_serial = 45000.5;
  /// Numbers random() hands out in turn; when they run out it repeats the last (0.25 if none).
  std::vector<double> draws;
  /// Answers eval_criterion; unset means "no computed criterion" everywhere.
  std::function<std::optional<bool>(std::size_t row, std::size_t col, const Array& database,
                                    std::size_t record)>
      criterion;

  mutable int now_calls = 0;
  int random_calls = 0;
  int criterion_calls = 0;

  [[nodiscard]] bool date1904() const override { return uses_1904; }
  [[nodiscard]] double now() const override {
    ++now_calls;
    return now_serial;
  }
  [[nodiscard]] double random() override {
    const std::size_t idx = static_cast<std::size_t>(random_calls++);
    if (draws.empty()) return 0.25;
    return idx < draws.size() ? draws[idx] : draws.back();
  }
  [[nodiscard]] std::optional<bool> eval_criterion(std::size_t row, std::size_t col,
                                                   const Array& database,
                                                   std::size_t record) override {
    ++criterion_calls;
    if (!criterion) return std::nullopt;
    return criterion(row, col, database, record);
  }
};

// Values.
inline Value num(double x) { return Value::number(x); }
inline Value text(std::string_view s) { return Value::text_from_str(s); }
inline Value boolean(bool b) { return Value::boolean(b); }
inline Value err(CellError e) { return Value::error(e); }
inline const Value kNum = err(CellError::Num);
inline const Value kDiv0 = err(CellError::Div0);
inline const Value kNA = err(CellError::NA);
inline const Value kValue = err(CellError::Value);
inline const Value kTrue = boolean(true);
inline const Value kFalse = boolean(false);
/// The 1900-system serial of a date.
inline double d(int year, int month, int day) { return *core::date_to_serial(false, year, month, day); }
inline Value empty() { return Value(); }
/// A rows x cols array from cells given row by row (the count must match).
inline Value array(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  auto made = Array::create(rows, cols, std::move(cells));
  return made ? Value::from_array(std::move(*made)) : Value::error(CellError::Calc);
}
/// One row of numbers.
inline Value row_of(std::initializer_list<double> xs) {
  std::vector<Value> cells;
  for (double x : xs) cells.push_back(num(x));
  const std::size_t count = cells.size();
  return array(1, count, std::move(cells));
}
/// One column of numbers.
inline Value column_of(std::initializer_list<double> xs) {
  std::vector<Value> cells;
  for (double x : xs) cells.push_back(num(x));
  const std::size_t count = cells.size();
  return array(count, 1, std::move(cells));
}

// Argument slots: a value typed into the formula, or one read through a reference.
inline FunctionArg direct(Value v) { return FunctionArg{std::move(v), false}; }
inline FunctionArg cell(Value v) { return FunctionArg{std::move(v), true}; }

/// The registry row for `name`; when there is none, a failure naming it and an empty row, so
/// a table of checks goes on past a missing name.
inline const FunctionSpec& spec_of(std::string_view name) {
  const FunctionSpec* spec = FunctionSpec::lookup(name);
  EXPECT_NE(spec, nullptr) << name;
  static const FunctionSpec kMissing{};
  return spec != nullptr ? *spec : kMissing;
}

/// Calls a registered function through FunctionSpec::call; #NAME? when it is not registered.
/// Plain values passed here are direct arguments; use cell() for referenced ones.
inline Value call_function(std::string_view name, std::vector<FunctionArg> args,
                           FunctionContext& ctx) {
  const FunctionSpec* spec = FunctionSpec::lookup(name);
  if (spec == nullptr) return Value::error(CellError::Name);
  return spec->call(args, ctx);
}
inline Value call_function(std::string_view name, std::initializer_list<Value> values,
                           FunctionContext& ctx) {
  std::vector<FunctionArg> args;
  for (const Value& v : values) args.push_back(direct(v));
  return call_function(name, std::move(args), ctx);
}

}  // namespace tabulon::functions::testing

namespace tabulon::core {
/// Readable values in test failures: 2.5, "text", TRUE, #N/A, {1,2;3,4}, (empty).
inline void PrintTo(const Value& value, std::ostream* out) {
  switch (value.kind()) {
    case ValueKind::Empty: *out << "(empty)"; return;
    case ValueKind::Number: *out << value.as_number(); return;
    case ValueKind::Text: *out << '"' << value.as_text() << '"'; return;
    case ValueKind::Bool: *out << (value.as_bool() ? "TRUE" : "FALSE"); return;
    case ValueKind::Error: *out << value.as_error().text(); return;
    case ValueKind::Array: break;
  }
  const Array& array = value.as_array();
  *out << '{';
  for (std::size_t row = 0; row < array.rows(); ++row) {
    for (std::size_t col = 0; col < array.cols(); ++col) {
      if (col > 0) *out << ',';
      PrintTo(array.at(row, col), out);
    }
    if (row + 1 < array.rows()) *out << ';';
  }
  *out << '}';
}
}  // namespace tabulon::core

namespace tabulon::functions::testing {

/// A table row: a call with every argument typed into the formula. `call` names the function
/// (the text before any "(") and the case in failures: "ROUND(1.005, 2)" or just "DATE".
struct TypedCall {
  std::string_view call;
  std::vector<Value> args;
  Value expected;
};

/// Runs every row through the registry with the given context.
inline void expect_typed_calls(const std::vector<TypedCall>& cases, FakeContext& ctx) {
  for (const TypedCall& c : cases) {
    const std::string_view name = c.call.substr(0, c.call.find('('));
    std::ostringstream trace;
    trace << c.call;
    if (name.size() == c.call.size()) {
      trace << '(';
      for (std::size_t idx = 0; idx < c.args.size(); ++idx) {
        if (idx > 0) trace << ", ";
        core::PrintTo(c.args[idx], &trace);
      }
      trace << ')';
    }
    SCOPED_TRACE(trace.str());
    std::vector<FunctionArg> args;
    for (const Value& v : c.args) args.push_back(direct(v));
    EXPECT_EQ(call_function(name, std::move(args), ctx), c.expected);
  }
}
/// The same with a fresh FakeContext.
inline void expect_typed_calls(const std::vector<TypedCall>& cases) {
  FakeContext ctx;
  expect_typed_calls(cases, ctx);
}

/// A table row with explicit slots (typed or referenced); `formula` names the case. A
/// tolerance above 0 compares a number result relatively: |got - expected| <= tolerance *
/// max(1, |expected|).
struct CallCase {
  std::string_view formula;
  std::string_view name;
  std::vector<FunctionArg> args;
  Value expected;
  double tolerance = 0;
};

/// Calls every case through the registry, each with a fresh FakeContext.
inline void check_calls(const std::vector<CallCase>& cases) {
  for (const CallCase& c : cases) {
    SCOPED_TRACE(std::string(c.formula));
    FakeContext ctx;
    const Value got = call_function(c.name, c.args, ctx);
    if (c.tolerance > 0 && c.expected.is_number()) {
      ASSERT_TRUE(got.is_number()) << ::testing::PrintToString(got);
      EXPECT_NEAR(got.as_number(), c.expected.as_number(),
                  c.tolerance * std::max(1.0, std::fabs(c.expected.as_number())));
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

/// A table row with explicit slots, written as the formula it stands for: the name is the
/// text before the "(" ("SUM(1, \"2\")").
struct SlotCall {
  std::string_view call;
  std::vector<FunctionArg> args;
  Value expected;
};

/// Calls every row through the registry, each with a fresh FakeContext (1904 dates if asked).
inline void check(const std::vector<SlotCall>& cases, bool uses_1904 = false) {
  for (const SlotCall& c : cases) {
    SCOPED_TRACE(std::string(c.call));
    FakeContext ctx;
    ctx.uses_1904 = uses_1904;
    const std::string_view name = c.call.substr(0, c.call.find('('));
    EXPECT_EQ(call_function(name, c.args, ctx), c.expected);
  }
}

}  // namespace tabulon::functions::testing
