// SUBTOTAL and AGGREGATE function numbers through subtotal_value and aggregate_value_k.
#include "tabulon/functions/subtotal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// What the engine might hand over: numbers, a text, a logical, an empty cell and an array
// whose cells follow the same rules (a nested array only counts as present).
std::vector<Value> sample_values() {
  // The eight present values are 4, "7", 1, TRUE, 2, the empty text, the inner array and 8; only
  // the empty cell is left out. The 99 sits one level too deep, and reading it would turn the
  // maximum from 8 into 99.
  return {num(4),          text("7"),  empty(), num(1), boolean(true),
          array(1, 3, {num(2), text(""), array(1, 1, {num(99)})}),
          num(8)};
}
// The numbers among them: 4, 1, 2, 8 (n 4, mean 3.75); present: 8 values.
constexpr double kVarS = (0.0625 + 7.5625 + 3.0625 + 18.0625) / 3;
// The deviations from 3.75 are 0.25, -2.75, -1.75 and 4.25; their squares add up to 28.75, divided
// by 4 here and by n - 1 = 3 for the sample form.
constexpr double kVarP = (0.0625 + 7.5625 + 3.0625 + 18.0625) / 4;

// Runs 1 to 13 over the mixed values. The product is 4 * 1 * 2 * 8 = 64, the median (2 + 4) / 2 =
// 3, and 13 finds no repeated number.
TEST(Subtotal, EveryNumberWithoutK) {
  const std::vector<Value> values = sample_values();
  struct Case { std::uint32_t number; Value expected; };
  const Case cases[] = {
      {1, num(3.75)},  {2, num(4)},   {3, num(8)},
      {4, num(8)},     {5, num(1)},   {6, num(64)},
      {7, num(std::sqrt(kVarS))},     {8, num(std::sqrt(kVarP))},
      {9, num(15)},    {10, num(kVarS)}, {11, num(kVarP)},
      {12, num(3)},    {13, err(CellError::NA)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(subtotal_value(c.number, values), c.expected);
    // Only 1 to 11 have a twin 100 higher, so 12 and 13 must not be tried that way.
    if (c.number <= 11) {
      EXPECT_EQ(subtotal_value(c.number + 100, values), c.expected);
    }
  }
}

// Without numbers the sums, products and extremes give 0, while averages and variances have
// nothing to divide by.
TEST(Subtotal, ResultsWithoutNumbers) {
  const std::vector<Value> texts = {text("a"), boolean(false), empty()};
  struct Case { std::uint32_t number; Value expected; };
  const Case cases[] = {
      {1, err(CellError::Div0)}, {2, num(0)}, {3, num(2)}, {4, num(0)}, {5, num(0)},
      {6, num(0)}, {7, err(CellError::Div0)}, {8, err(CellError::Div0)}, {9, num(0)},
      {10, err(CellError::Div0)}, {11, err(CellError::Div0)}, {12, err(CellError::Num)},
      {13, err(CellError::NA)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(subtotal_value(c.number, texts), c.expected);
    // An empty list behaves like a list without numbers, except for number 3, which counted the
    // text and the logical before and now finds nothing.
    EXPECT_EQ(subtotal_value(c.number, {}), c.number == 3 ? num(0) : c.expected);
  }
  for (std::uint32_t number = 14; number <= 19; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(aggregate_value_k(number, texts, num(0.5)), err(CellError::Num));
  }
  // With a single number, the sample statistics still have nothing to divide by.
  EXPECT_EQ(subtotal_value(7, std::vector<Value>{num(5)}), err(CellError::Div0));
  // 110 is number 10 with 100 added, and it must fail on one value just as 10 does.
  EXPECT_EQ(subtotal_value(110, std::vector<Value>{num(5)}), err(CellError::Div0));
}

// The text is ignored, leaving 10, 20, 30, 40. Quartile 1 is 10 + 0.75 * 10 = 17.5 in the
// inclusive form (17) and, at position 0.25 * 5 = 1.25, 12.5 in the exclusive form (19).
TEST(Subtotal, EveryNumberWithK) {
  const std::vector<Value> values = {num(30), num(10), text("x"), num(40), num(20)};
  struct Case { std::uint32_t number; Value k; Value expected; };
  // For 18, a k of 0.1 falls at position 0.5, before the first number, and is refused. An array k
  // counts by its first cell: 3 gives the third largest, 20.
  const Case cases[] = {
      {14, num(1.2), num(30)},  // k rounded up
      {14, num(4), num(10)},
      {14, num(5), err(CellError::Num)},
      {15, num(1), num(10)},
      {15, num(0), err(CellError::Num)},
      {16, num(0.5), num(25)},
      {16, num(1.5), err(CellError::Num)},
      {17, num(4.9), num(40)},  // quart truncated
      {17, num(1), num(17.5)},
      {17, num(5), err(CellError::Num)},
      {18, num(0.5), num(25)},
      {18, num(0.1), err(CellError::Num)},
      {19, num(1), num(12.5)},
      {19, num(0), err(CellError::Num)},
      {19, num(4), err(CellError::Num)},
      {14, text(" 2 "), num(30)},  // k text read as typed input
      {14, text("two"), err(CellError::Value)},
      {14, boolean(true), num(40)},
      {14, empty(), err(CellError::Num)},  // k 0
      {14, array(1, 2, {num(3), num(1)}), num(20)},
      {14, err(CellError::Ref), err(CellError::Ref)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " k " + c.k.to_display_text());
    EXPECT_EQ(aggregate_value_k(c.number, values, c.k), c.expected);
  }
}

TEST(Subtotal, RefusedNumbersAndMissingK) {
  const std::vector<Value> values = {num(1), num(1)};
  // 100 and 112 show that subtracting 100 must not let 0 or 12 through, and the largest 32-bit
  // number that the range check holds at the far end.
  for (std::uint32_t number : {0u, 20u, 100u, 112u, 119u, 4294967295u}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(subtotal_value(number, values), err(CellError::Value));
  }
  // These numbers are valid but need a k, which this entry point cannot receive.
  for (std::uint32_t number = 14; number <= 19; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(subtotal_value(number, values), err(CellError::Value));
  }
  // k plays no part below 14.
  EXPECT_EQ(aggregate_value_k(9, values, err(CellError::NA)), num(2));
}

// The search goes into the array in order, so its #DIV/0! comes before the later #N/A.
TEST(Subtotal, FirstErrorAmongTheValuesWins) {
  const std::vector<Value> values = {num(1), array(1, 2, {num(2), err(CellError::Div0)}),
                                     err(CellError::NA)};
  // Even the counts 2 and 3 return the error, and the refused number 20 does too: the values are
  // looked at before the number is judged.
  for (std::uint32_t number : {2u, 3u, 9u, 109u, 13u, 20u}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(subtotal_value(number, values), err(CellError::Div0));
  }
  // Before a missing or faulty k.
  EXPECT_EQ(subtotal_value(14, values), err(CellError::Div0));
  EXPECT_EQ(aggregate_value_k(15, values, err(CellError::Ref)), err(CellError::Div0));
}

// A result that overflows becomes #NUM!: 1e200 squared and 1.7e308 doubled both exceed the largest
// double.
TEST(Subtotal, FinishedResults) {
  EXPECT_EQ(subtotal_value(6, std::vector<Value>{num(1e200), num(1e200)}), err(CellError::Num));
  EXPECT_EQ(subtotal_value(9, std::vector<Value>{num(1.7e308), num(1.7e308)}),
            err(CellError::Num));
  const Value zero = subtotal_value(9, std::vector<Value>{num(-0.0)});
  ASSERT_TRUE(zero.is_number());
  // The sign bit is tested because -0.0 and 0.0 compare equal as doubles, so an equality check
  // would miss a negative zero.
  EXPECT_FALSE(std::signbit(zero.as_number()));
  // 2 and 5 both occur twice, and the one that appears first is returned.
  EXPECT_EQ(aggregate_by_number(13, std::vector<Value>{num(2), num(5), num(5), num(2)}, nullptr),
            2.0);
}

}  // namespace
}  // namespace tabulon::functions
