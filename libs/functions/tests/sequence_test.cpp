// RANDARRAY draws from the context, which a fake one counts; SEQUENCE is formula cases in
// libs/calc/tests/cases/sequence.txt.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

// Takes the numbers row by row; their count has to match rows times cols.
Value grid(std::size_t rows, std::size_t cols, std::initializer_list<double> xs) {
  std::vector<Value> cells;
  for (double x : xs) cells.push_back(num(x));
  return array(rows, cols, std::move(cells));
}

// Each draw d becomes min + d * (max - min): between 10 and 20, 0.5 gives 15 and 0.25 gives 12.5.
// For whole numbers both ends can be reached: between 1 and 6 there are six values, so 0.5 gives 1
// + 3 = 4 and 0.999999 gives 6.
TEST(RandArray, DrawsFromTheContextInRowOrder) {
  FakeContext ctx;
  ctx.draws = {0.5, 0.25, 0.0, 0.999};
  EXPECT_EQ(call_function("RANDARRAY", {num(2), num(2), num(10), num(20)}, ctx),
            grid(2, 2, {15, 12.5, 10, 10 + 0.999 * 10}));
  EXPECT_EQ(ctx.random_calls, 4);

  FakeContext whole;
  whole.draws = {0.5, 0.0, 0.999999};
  EXPECT_EQ(call_function("RANDARRAY", {num(3), num(1), num(1), num(6), boolean(true)}, whole),
            column_of({4, 1, 6}));
}

// Without arguments the result is one cell holding the fake context's draw of 0.25 unscaled, so
// the limits default to 0 and 1. Equal limits still use a draw. Between 1.5 and 1.7 there is no
// whole number, hence the #VALUE!.
TEST(RandArray, DefaultsAndErrors) {
  const auto rand = [](std::vector<Value> values) {
    std::vector<FunctionArg> args;
    for (Value& v : values) args.push_back(direct(std::move(v)));
    return args;
  };
  struct Case {
    const char* formula;
    std::vector<FunctionArg> args;
    Value expected;
    int draws;
  };
  const Case cases[] = {
      {"RANDARRAY()", {}, grid(1, 1, {0.25}), 1},
      {"RANDARRAY(2,2,5,1)", rand({num(2), num(2), num(5), num(1)}), err(CellError::Value), 0},
      {"RANDARRAY(1,1,4,4)", rand({num(1), num(1), num(4), num(4)}), grid(1, 1, {4}), 1},
      {"RANDARRAY(1,1,1.5,1.7,TRUE)", rand({num(1), num(1), num(1.5), num(1.7), boolean(true)}),
       err(CellError::Value), 0},
      {"RANDARRAY(0)", rand({num(0)}), err(CellError::Calc), 0},
      {"RANDARRAY(,,,,\"x\")", rand({empty(), empty(), empty(), empty(), text("x")}), err(CellError::Value), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    FakeContext ctx;
    EXPECT_EQ(call_function("RANDARRAY", c.args, ctx), c.expected);
    // Bad arguments must be refused before anything is drawn, so the error cases expect a count of
    // 0. The context is new for each case, which keeps the counts apart.
    EXPECT_EQ(ctx.random_calls, c.draws);
  }
}

}  // namespace
}  // namespace tabulon::functions
