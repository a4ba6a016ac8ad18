// Sums and products through the registry: what counts as a number, shapes, and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// A range of cells: an array read through a reference.
FunctionArg range(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  return cell(array(rows, cols, std::move(cells)));
}

TEST(MathSums, SumCountsDirectValuesButSkipsThoseFromCells) {
  check({
      {"SUM(range of 1, \"2\", TRUE)", {range(1, 3, {num(1), text("2"), boolean(true)})}, num(1)},
      {"SUM(1, \"2\", TRUE)", {direct(num(1)), direct(text("2")), direct(boolean(true))}, num(4)},
      {"SUM(\"abc\")", {direct(text("abc"))}, err(CellError::Value)},
      {"SUM(1, , 2)", {direct(num(1)), direct(empty()), direct(num(2))}, num(3)},
      {"SUM(range of #N/A, #DIV/0!)",
       {range(1, 2, {err(CellError::NA), err(CellError::Div0)})},
       err(CellError::NA)},
      {"SUM(cell \"5\")", {cell(text("5"))}, num(0)},
      {"SUM(1E308, 1E308)", {direct(num(1e308)), direct(num(1e308))}, err(CellError::Num)},
      {"SUMSQ(3, 4)", {direct(num(3)), direct(num(4))}, num(25)},
      {"SUMSQ(range of texts)", {range(1, 1, {text("x")})}, num(0)},
      {"PRODUCT(2, 3)", {direct(num(2)), direct(num(3))}, num(6)},
      {"PRODUCT(range of texts)", {range(1, 2, {text("a"), text("b")})}, num(0)},
      {"PRODUCT(-2, 0)", {direct(num(-2)), direct(num(0))}, num(0)},
      {"PRODUCT(1E200, 1E200)", {direct(num(1e200)), direct(num(1e200))}, err(CellError::Num)},
  });
  FakeContext ctx;
  const Value zero = call_function("PRODUCT", {num(-2), num(0)}, ctx);
  EXPECT_FALSE(std::signbit(zero.as_number())) << "a zero result is positive zero";
}

TEST(MathSums, PercentOf) {
  check({
      {"PERCENTOF({1,2}, {1,2,3,4})",
       {direct(row_of({1, 2})), direct(row_of({1, 2, 3, 4}))},
       num(0.3)},
      {"PERCENTOF(1, {1,-1})", {direct(num(1)), direct(row_of({1, -1}))}, err(CellError::Div0)},
      // The subset's error is met before the whole set is looked at.
      {"PERCENTOF(#REF!, #N/A)",
       {direct(err(CellError::Ref)), direct(err(CellError::NA))},
       err(CellError::Ref)},
      {"PERCENTOF(1, \"x\")", {direct(num(1)), direct(text("x"))}, err(CellError::Value)},
  });
}

TEST(MathSums, SumProduct) {
  check({
      {"SUMPRODUCT({1,2;3,4}, {1,1;1,1})",
       {direct(array(2, 2, {num(1), num(2), num(3), num(4)})),
        direct(array(2, 2, {num(1), num(1), num(1), num(1)}))},
       num(10)},
      {"SUMPRODUCT({1,2}, {1;2})",
       {direct(row_of({1, 2})), direct(column_of({1, 2}))},
       err(CellError::Value)},
      {"SUMPRODUCT({1,\"a\"}, {2,3})",
       {direct(array(1, 2, {num(1), text("a")})), direct(row_of({2, 3}))},
       num(2)},
      {"SUMPRODUCT(\"a\")", {direct(text("a"))}, err(CellError::Value)},
      {"SUMPRODUCT(A1) with A1 holding text", {cell(text("a"))}, err(CellError::Value)},
      {"SUMPRODUCT(A1:B1) with texts", {range(1, 2, {text("a"), text("b")})}, num(0)},
      {"SUMPRODUCT({1,TRUE}, {1,1})",
       {direct(array(1, 2, {num(1), boolean(true)})), direct(row_of({1, 1}))},
       num(1)},
      {"SUMPRODUCT({1,2})", {direct(row_of({1, 2}))}, num(3)},
      {"SUMPRODUCT(3, 4)", {direct(num(3)), direct(num(4))}, num(12)},
      // A later error in the same position is still found after a zero factor.
      {"SUMPRODUCT({\"a\",1}, {#N/A,1})",
       {direct(array(1, 2, {text("a"), num(1)})),
        direct(array(1, 2, {err(CellError::NA), num(1)}))},
       err(CellError::NA)},
  });
}

TEST(MathSums, PairSums) {
  check({
      {"SUMX2MY2({2,3}, {1,2})", {direct(row_of({2, 3})), direct(row_of({1, 2}))}, num(8)},
      {"SUMX2PY2({2,3}, {1,2})", {direct(row_of({2, 3})), direct(row_of({1, 2}))}, num(18)},
      {"SUMXMY2({1,2,3}, {1;2;4})",
       {direct(row_of({1, 2, 3})), direct(column_of({1, 2, 4}))},
       num(1)},
      {"SUMX2PY2({1,2}, {1,2,3})",
       {direct(row_of({1, 2})), direct(row_of({1, 2, 3}))},
       err(CellError::NA)},
      {"SUMX2PY2({\"a\"}, {1})",
       {direct(array(1, 1, {text("a")})), direct(row_of({1}))},
       err(CellError::Div0)},
      {"SUMXMY2({1,\"a\"}, {#N/A,#REF!})",
       {direct(array(1, 2, {num(1), text("a")})),
        direct(array(1, 2, {err(CellError::NA), err(CellError::Ref)}))},
       err(CellError::NA)},
      {"SUMXMY2({1,2}, {TRUE,5})",
       {direct(row_of({1, 2})), direct(array(1, 2, {boolean(true), num(5)}))},
       num(9)},
  });
}

TEST(MathSums, GcdAndLcm) {
  check({
      {"GCD(12, 18)", {direct(num(12)), direct(num(18))}, num(6)},
      {"GCD(0, 0)", {direct(num(0)), direct(num(0))}, num(0)},
      {"GCD(-4, 2)", {direct(num(-4)), direct(num(2))}, err(CellError::Num)},
      {"GCD(5.9, 10)", {direct(num(5.9)), direct(num(10))}, num(5)},
      {"GCD(-0.5, 4)", {direct(num(-0.5)), direct(num(4))}, num(4)},
      {"GCD(2^53)", {direct(num(9007199254740992.0))}, err(CellError::Num)},
      {"GCD(range of 24, 36, \"x\")", {range(1, 3, {num(24), num(36), text("x")})}, num(12)},
      {"LCM(4, 6)", {direct(num(4)), direct(num(6))}, num(12)},
      {"LCM(0, 5)", {direct(num(0)), direct(num(5))}, num(0)},
      {"LCM(range of texts)", {range(1, 2, {text("a"), text("b")})}, num(1)},
      {"LCM(2^52+1, 2^52)",
       {direct(num(4503599627370497.0)), direct(num(4503599627370496.0))},
       err(CellError::Num)},
      {"LCM(3, 0, -1)", {direct(num(3)), direct(num(0)), direct(num(-1))}, err(CellError::Num)},
  });
}

}  // namespace
}  // namespace tabulon::functions
