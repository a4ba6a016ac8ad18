// DELTA and GESTEP, and the error-function wrappers ERF, ERF.PRECISE, ERFC, ERFC.PRECISE.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// The comparison has no tolerance: 0.1 + 0.2 is slightly more than 0.3 in doubles, so DELTA gives
// 0. A missing second argument counts as 0, and GESTEP counts equality as reached, so GESTEP(0) is
// 1.
TEST(DeltaAndGestep, CompareExactly) {
  expect_typed_calls({
      {"DELTA(5, 5)", {num(5), num(5)}, num(1)},
      {"DELTA(5)", {num(5)}, num(0)},
      {"DELTA(0)", {num(0)}, num(1)},
      {"DELTA(0.1 + 0.2, 0.3)", {num(0.1 + 0.2), num(0.3)}, num(0)},
      {"DELTA(\"a\", 1)", {text("a"), num(1)}, err(CellError::Value)},
      {"GESTEP(5, 4)", {num(5), num(4)}, num(1)},
      {"GESTEP(-1)", {num(-1)}, num(0)},
      {"GESTEP(0)", {num(0)}, num(1)},
      {"GESTEP(4, 5)", {num(4), num(5)}, num(0)},
      {"GESTEP(#DIV/0!, 1)", {err(CellError::Div0), num(1)}, err(CellError::Div0)},
  });
}

// With two limits the result is erf(upper) - erf(lower), so swapping them flips the sign. An
// omitted second limit leaves the one-argument form, but a blank cell is a limit of 0 and gives
// -erf(1).
TEST(ErrorFunctions, OneOrTwoLimits) {
  const double erf1 = 0.8427007929497149;
  // The tail at 5 is about 1.5e-12. Taking 1 - erf(5) would leave only about four correct digits,
  // which the 1e-25 tolerance rejects.
  check_calls({
      {"ERF(0, 1)", "ERF", {direct(num(0)), direct(num(1))}, num(erf1), 1e-15},
      {"ERF(1)", "ERF", {direct(num(1))}, num(erf1), 1e-15},
      {"ERF(1, 0)", "ERF", {direct(num(1)), direct(num(0))}, num(-erf1), 1e-15},
      {"ERF(1, ) leaves the gap out", "ERF", {direct(num(1)), direct(empty())}, num(erf1),
       1e-15},
      {"ERF(1, A1) with A1 blank", "ERF", {direct(num(1)), cell(empty())}, num(-erf1), 1e-15},
      {"ERF(-1, 2)", "ERF", {direct(num(-1)), direct(num(2))},
       num(0.9953222650189527 + erf1), 1e-15},
      {"ERF.PRECISE(-1)", "ERF.PRECISE", {direct(num(-1))}, num(-erf1), 1e-15},
      {"ERFC(0)", "ERFC", {direct(num(0))}, num(1)},
      {"ERFC.PRECISE(5) keeps the tail", "ERFC.PRECISE", {direct(num(5))},
       num(1.5374597944280349e-12), 1e-25},
      {"ERF(\"x\", #N/A)", "ERF", {direct(text("x")), direct(err(CellError::NA))},
       err(CellError::Value)},
  });
}

}  // namespace
}  // namespace tabulon::functions
