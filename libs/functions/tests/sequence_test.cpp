#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

Value grid(std::size_t rows, std::size_t cols, std::initializer_list<double> xs) {
  std::vector<Value> cells;
  for (double x : xs) cells.push_back(num(x));
  return array(rows, cols, std::move(cells));
}

TEST(Sequence, ShapesStartsAndSteps) {
  check_calls({
      {"SEQUENCE(3)", "SEQUENCE", {direct(num(3))}, column_of({1, 2, 3})},
      {"SEQUENCE(2,3)", "SEQUENCE", {direct(num(2)), direct(num(3))}, grid(2, 3, {1, 2, 3, 4, 5, 6})},
      {"SEQUENCE(2,2,10,-2)", "SEQUENCE", {direct(num(2)), direct(num(2)), direct(num(10)), direct(num(-2))},
       grid(2, 2, {10, 8, 6, 4})},
      {"SEQUENCE(,3)", "SEQUENCE", {direct(empty()), direct(num(3))}, row_of({1, 2, 3})},
      {"SEQUENCE(2.9)", "SEQUENCE", {direct(num(2.9))}, column_of({1, 2})},
      {"SEQUENCE(1)", "SEQUENCE", {direct(num(1))}, grid(1, 1, {1})},
      {"SEQUENCE(\"2\")", "SEQUENCE", {direct(text("2"))}, column_of({1, 2})},
      {"SEQUENCE(3,1,0,0.1)", "SEQUENCE", {direct(num(3)), direct(num(1)), direct(num(0)), direct(num(0.1))},
       column_of({0, 0.1, 2 * 0.1})},
  });
}

TEST(Sequence, SizeErrorsInTheirOrder) {
  check_calls({
      {"SEQUENCE(0)", "SEQUENCE", {direct(num(0))}, err(CellError::Calc)},
      {"SEQUENCE(-0.5)", "SEQUENCE", {direct(num(-0.5))}, err(CellError::Calc)},
      {"SEQUENCE(-1)", "SEQUENCE", {direct(num(-1))}, err(CellError::Value)},
      {"SEQUENCE(0,-1)", "SEQUENCE", {direct(num(0)), direct(num(-1))}, err(CellError::Value)},
      {"SEQUENCE(1048577)", "SEQUENCE", {direct(num(1048577))}, err(CellError::Num)},
      {"SEQUENCE(1,16385)", "SEQUENCE", {direct(num(1)), direct(num(16385))}, err(CellError::Num)},
      {"SEQUENCE(10000,1001)", "SEQUENCE", {direct(num(10000)), direct(num(1001))}, err(CellError::Num)},
      {"SEQUENCE(\"x\")", "SEQUENCE", {direct(text("x"))}, err(CellError::Value)},
      {"SEQUENCE(#N/A)", "SEQUENCE", {direct(err(CellError::NA))}, err(CellError::NA)},
  });
}

TEST(Sequence, LargestAllowedShape) {
  FakeContext ctx;
  const Value result = call_function("SEQUENCE", {num(10000), num(1000)}, ctx);
  ASSERT_TRUE(result.is_array());
  EXPECT_EQ(result.as_array().data().size(), 10'000'000u);
  EXPECT_EQ(result.as_array().at(9999, 999), num(10'000'000));
}

TEST(Sequence, OverflowingCellsAreNum) {
  FakeContext ctx;
  EXPECT_EQ(call_function("SEQUENCE", {num(3), num(1), num(1e308), num(1e308)}, ctx),
            array(3, 1, {num(1e308), err(CellError::Num), err(CellError::Num)}));
}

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
    EXPECT_EQ(ctx.random_calls, c.draws);
  }
}

}  // namespace
}  // namespace tabulon::functions
