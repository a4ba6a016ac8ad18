#include "tabulon/functions/args.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// The expected outcome of a reader: a value or an error.
template <class T>
struct Outcome {
  std::string name;
  std::vector<FunctionArg> args;
  ArgResult<T> expected;
};

template <class T, class Read>
void expect_outcomes(const std::vector<Outcome<T>>& cases, Read read) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ArgResult<T> got = read(std::span<const FunctionArg>(c.args));
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    } else {
      EXPECT_EQ(got.error(), c.expected.error());
    }
  }
}

const auto kNumValue = std::unexpected(CellError(CellError::Value));
const auto kNumNum = std::unexpected(CellError(CellError::Num));

TEST(ArgNumber, CoercesEachKind) {
  const std::vector<Outcome<double>> cases = {
      {"text with blanks", {direct(text(" 12 "))}, 12.0},
      {"text from a cell reads too", {cell(text("12"))}, 12.0},
      {"unreadable text", {direct(text("abc"))}, kNumValue},
      {"logical", {direct(boolean(true))}, 1.0},
      {"empty", {direct(empty())}, 0.0},
      {"array reads its first cell", {direct(row_of({5, 6}))}, 5.0},
      {"nested array", {direct(array(1, 2, {row_of({7, 8}), num(1)}))}, 7.0},
      {"error", {direct(err(CellError::Div0))}, std::unexpected(CellError(CellError::Div0))},
      {"missing", {}, kNumValue},
      {"date text in the 1900 system", {direct(text("1/1/1904"))}, 1462.0},
      {"percent text", {direct(text("50%"))}, 0.5},
  };
  expect_outcomes<double>(cases, [](auto args) { return arg_number(args, 0); });
}

TEST(ArgNumber, DefaultOnlyWhenMissing) {
  const std::vector<FunctionArg> none;
  const std::vector<FunctionArg> gap = {direct(empty())};
  EXPECT_EQ(arg_number_or(none, 0, 1.0), 1.0);
  EXPECT_EQ(arg_number_or(gap, 0, 1.0), 0.0);
  EXPECT_EQ(arg_int_or(none, 0, 7), 7);
  EXPECT_EQ(arg_int_or(gap, 0, 7), 0);
  EXPECT_EQ(arg_bool_or(none, 0, true), true);
  EXPECT_EQ(arg_bool_or(gap, 0, true), false);
  const std::vector<FunctionArg> bad = {direct(text("x"))};
  EXPECT_EQ(arg_number_or(bad, 0, 1.0).error(), CellError::Value);
}

TEST(ArgInt, TruncatesWithinTwoToThe53) {
  const double two53 = 9007199254740992.0;
  const std::vector<Outcome<std::int64_t>> cases = {
      {"2.9", {direct(num(2.9))}, 2},
      {"-2.9", {direct(num(-2.9))}, -2},
      {"2^53 accepted", {direct(num(two53))}, 9007199254740992LL},
      {"-2^53 accepted", {direct(num(-two53))}, -9007199254740992LL},
      {"2^53 + 2", {direct(num(two53 + 2))}, kNumNum},
      {"infinity", {direct(num(std::numeric_limits<double>::infinity()))}, kNumNum},
      {"NaN", {direct(num(std::nan("")))}, kNumNum},
      {"text", {direct(text("3.7"))}, 3},
      {"bad text", {direct(text("x"))}, kNumValue},
  };
  expect_outcomes<std::int64_t>(cases, [](auto args) { return arg_int(args, 0); });
}

TEST(ArgBool, ReadsOnlyExactLogicalTexts) {
  const std::vector<Outcome<bool>> cases = {
      {"true", {direct(text("true"))}, true},
      {"False", {direct(text("False"))}, false},
      {"blank before TRUE", {direct(text(" TRUE"))}, kNumValue},
      {"text 1", {direct(text("1"))}, kNumValue},
      {"0.5", {direct(num(0.5))}, true},
      {"0", {direct(num(0))}, false},
      {"empty", {direct(empty())}, false},
      {"error", {direct(err(CellError::NA))}, std::unexpected(CellError(CellError::NA))},
      {"array", {direct(array(1, 2, {boolean(true), boolean(false)}))}, true},
      {"missing", {}, kNumValue},
  };
  expect_outcomes<bool>(cases, [](auto args) { return arg_bool(args, 0); });
}

TEST(ArgText, GivesTheTextOfEachKind) {
  const std::vector<Outcome<std::string>> cases = {
      {"number in General form", {direct(num(1.0 / 3.0))}, "0.333333333333333"},
      {"large number", {direct(num(1e15))}, "1E+15"},
      {"logical", {direct(boolean(false))}, "FALSE"},
      {"empty", {direct(empty())}, ""},
      {"text kept as is", {direct(text(" a "))}, " a "},
      {"array", {direct(array(1, 2, {text("x"), num(2)}))}, "x"},
      {"error", {direct(err(CellError::Ref))}, std::unexpected(CellError(CellError::Ref))},
      {"missing", {}, kNumValue},
  };
  expect_outcomes<std::string>(cases, [](auto args) { return arg_text(args, 0); });
}

TEST(ArgSupplied, EmptyCellCountsButAGapDoesNot) {
  const std::vector<FunctionArg> args = {direct(empty()), cell(empty()), direct(num(0))};
  EXPECT_FALSE(arg_supplied(args, 0));
  EXPECT_TRUE(arg_supplied(args, 1));
  EXPECT_TRUE(arg_supplied(args, 2));
  EXPECT_FALSE(arg_supplied(args, 3));
}

}  // namespace
}  // namespace tabulon::functions
