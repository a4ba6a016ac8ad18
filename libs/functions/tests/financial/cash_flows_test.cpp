// NPV, XNPV, IRR, XIRR, MIRR and RATE: how the flows are gathered, the sign and shape
// checks, and the root finder's fallbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "financial/financial_test_support.hpp"
#include "financial/solve_rate.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

TEST(CashFlows, PresentValues) {
  const FinCase cases[] = {
      {"first value one period away", "NPV", {num(0.1), num(110)}, num(100)},
      {"rate -1", "NPV", {num(-1), num(10)}, kDiv0},
      {"rate -1 before a bad value", "NPV", {num(-1), text("x")}, kDiv0},
      {"typed text that is no number", "NPV", {num(0.1), text("x")}, kVal},
      {"xnpv rate -1", "XNPV", {num(-1), row_of({1, 2}), row_of({1, 2})}, kNum},
      {"xnpv negative rate", "XNPV",
       {num(-0.3), row_of({-100, 23, 30}), row_of({44958, 44986, 45017})}, kNum},
      {"xnpv zero rate is the plain sum", "XNPV",
       {num(0), row_of({-100, 23, 30}), row_of({44958, 44986, 45017})}, num(-47)},
      {"xnpv three values two dates", "XNPV", {num(0.1), row_of({-1, 2, 3}), row_of({1, 2})},
       kNum},
      {"xnpv a date before the first", "XNPV",
       {num(0.1), row_of({-1, 2, 3}), row_of({100, 99, 465})}, kNum},
      {"xnpv a year at the rate", "XNPV", {num(0.1), row_of({-100, 110}), row_of({100, 465})},
       num(0)},
  };
  check_fin_calls(cases);
  FakeContext ctx;
  // Empty and text cells in a range are skipped.
  EXPECT_EQ(call_function("NPV", {direct(num(0.1)), cell(array(1, 2, {empty(), empty()}))}, ctx),
            num(0));
  EXPECT_NEAR(call_function("NPV", {direct(num(0.1)), cell(array(1, 2, {text("a"), num(110)}))}, ctx)
                  .as_number(),
              100, 1e-12);
}

TEST(CashFlows, DatedFlowsReadTheirCells) {
  FakeContext ctx;
  const Value values = row_of({-100, 110});
  // A date cell may hold date text (1900 system); a logical is refused.
  const Value xirr = call_function(
      "XIRR", {direct(values), cell(array(1, 2, {text("2024-01-31"), num(d(2025, 1, 30))}))},
      ctx);
  ASSERT_TRUE(xirr.is_number()) << ::testing::PrintToString(xirr);
  EXPECT_NEAR(xirr.as_number(), 0.1, 1e-9);
  EXPECT_EQ(call_function("XIRR", {direct(values), cell(array(1, 2, {boolean(true), num(400)}))},
                          ctx),
            kVal);
  // The value cell is examined before its date. A text or logical value is #NUM! in XNPV
  // but #VALUE! in XIRR (this case once expected #VALUE! from XNPV too; saved workbooks
  // hold #NUM!, so they win).
  EXPECT_EQ(call_function("XNPV", {direct(num(0.1)), cell(array(1, 2, {num(-1), text("v")})),
                                   cell(array(1, 2, {num(1), err(CellError::NA)}))},
                          ctx),
            kNum);
  EXPECT_EQ(call_function("XNPV", {direct(num(0.1)), cell(array(1, 2, {num(-1), boolean(true)})),
                                   cell(array(1, 2, {num(1), num(2)}))},
                          ctx),
            kNum);
  EXPECT_EQ(call_function("XIRR", {cell(array(1, 3, {num(-20), text("hello"), num(25)})),
                                   cell(array(1, 3, {num(44958), num(44986), num(45017)}))},
                          ctx),
            kVal);
  EXPECT_EQ(call_function("XNPV", {direct(num(0.1)), cell(values),
                                   cell(array(1, 2, {num(1), err(CellError::NA)}))},
                          ctx),
            err(CellError::NA));
  // A blank value is a zero flow to XIRR (the same rate as with zeros typed in) but #NUM!
  // to XNPV.
  const Value dates = array(1, 6, {num(45292), num(45323), num(45353), num(45386), num(45782),
                                   num(46179)});
  const Value with_blanks = call_function(
      "XIRR", {cell(array(1, 6, {num(-20), num(5), num(5), empty(), empty(), num(5)})), cell(dates)},
      ctx);
  const Value with_zeros = call_function(
      "XIRR", {cell(array(1, 6, {num(-20), num(5), num(5), num(0), num(0), num(5)})), cell(dates)},
      ctx);
  ASSERT_TRUE(with_blanks.is_number()) << ::testing::PrintToString(with_blanks);
  EXPECT_EQ(with_blanks, with_zeros);
  EXPECT_NEAR(with_blanks.as_number(), -0.2371315099298954, 1e-8);
  EXPECT_EQ(call_function("XNPV", {direct(num(1)),
                                   cell(array(1, 6, {num(-20), num(5), num(5), empty(), empty(),
                                                     num(5)})),
                                   cell(dates)},
                          ctx),
            kNum);
  // Fractions of a day are dropped.
  EXPECT_NEAR(call_function("XNPV", {num(0.1), values, row_of({100.9, 465.2})}, ctx).as_number(), 0,
              1e-12);
}

TEST(CashFlows, RatesOfReturn) {
  const FinCase cases[] = {
      {"irr from the guess", "IRR", {row_of({-100, 110})}, num(0.1)},
      {"irr needs a negative value", "IRR", {row_of({100, 50})}, kNum},
      {"irr of one flow", "IRR", {row_of({-100})}, kNum},
      {"xirr needs both signs", "XIRR", {row_of({100, 50}), row_of({1, 2})}, kNum},
      {"mirr of one value", "MIRR", {row_of({-100}), num(0.1), num(0.1)}, kDiv0},
      {"mirr without a cost", "MIRR", {row_of({100, 50}), num(0.1), num(0.1)}, kDiv0},
      {"mirr without a gain", "MIRR", {row_of({-100, -50}), num(0.1), num(0.1)}, num(-1)},
      {"rate without periods", "RATE", {num(0), num(-100), num(1000)}, kNum},
      {"rate when all money is received", "RATE", {num(10), num(100), num(1000)}, kNum},
      {"rate of a plain loan", "RATE", {num(2), num(0), num(-100), num(121)}, num(0.1)},
  };
  check_fin_calls(cases);
  FakeContext ctx;
  // Text and logical cells of a range play no part.
  EXPECT_NEAR(call_function("IRR", {cell(array(1, 4, {num(-100), text("x"), boolean(true),
                                                      num(110)}))},
                            ctx)
                  .as_number(),
              0.1, 1e-9);
  // These once expected other starting rates to find 0.1 after a guess at or below -1.
  // Saved workbooks refuse an IRR guess of -1 or -10 with #VALUE! and stop RATE's search
  // where a step leaves the rates above -1, so they win.
  EXPECT_EQ(call_function("RATE", {num(2), num(0), num(-100), num(121), num(0), num(-3)}, ctx),
            kNum);
  EXPECT_EQ(call_function("IRR", {row_of({-100, 110}), num(-1)}, ctx), kVal);
}

// Values saved by workbooks: RATE follows Newton steps from its guess alone, so a rate that
// exists but lies beyond a step below -1 (0.594 for the first row), or that needs hundreds
// of steps, is #NUM!.
TEST(CashFlows, RateSearchesFromTheGuessOnly) {
  const FinCase cases[] = {
      {"steps below -1", "RATE", {num(10), num(-1200), num(2000)}, kNum},
      {"steps toward the spurious root -1", "RATE",
       {num(10), num(-1200), num(2000), num(0), num(1)}, kNum},
      {"too many steps", "RATE", {num(3300), num(-200), num(8000), num(0), num(1)}, kNum},
      {"slow but in reach", "RATE", {num(300), num(-200), num(8000), num(0), num(1)},
       num(0.025627751816686105)},
      {"near -1", "RATE", {num(2), num(-200), num(8000), num(0), num(1)},
       num(-0.9743589743570107)},
      {"irr guess -10", "IRR", {row_of({-1000, 230, 200, 125, 200, 10}), num(-10)}, kVal},
      {"irr guess -0.9", "IRR", {row_of({-55, 10, 5, 5, 5, 5}), num(-0.9)},
       num(-0.18845644425120334)},
  };
  check_fin_calls(cases);
}

// Saved workbooks stop their XIRR and IRR searches early: for these flows they hold
// 1.1859161972999572, whose present value is 2.7e-8 rather than 0, and 1.091399510766422e-07
// for the double root 0 of {1, -2, 1}. We keep the accurate roots, which differ from the
// saved values from the ninth digit on. No stopping rule of Newton steps gives the saved
// XIRR values: they lie up to 2e-8 of 1 + rate from the root, on either side of it, and on
// no path of Newton steps from the guess, taken in the rate (exact or difference slopes),
// the discount factor or its logarithm.
TEST(CashFlows, RootsMoreAccurateThanSavedValues) {
  FakeContext ctx;
  const Value values = row_of({-20, 5, 5, 5, 5, 5});
  const Value dates = row_of({44958, 44986, 45017, 45078, 45108, 45139});
  const double rate = number_of("XIRR", {values, dates});
  EXPECT_NEAR(rate, 1.1859161972999572, 2e-8);
  EXPECT_NEAR(call_function("XNPV", {num(rate), values, dates}, ctx).as_number(), 0, 1e-12);
  EXPECT_GT(std::fabs(call_function("XNPV", {num(1.1859161972999572), values, dates}, ctx)
                          .as_number()),
            1e-8);
  EXPECT_NEAR(number_of("IRR", {row_of({1, -2, 1})}), 0, 1e-7);
}

TEST(CashFlows, RootNearMinusOne) {
  const double root = number_of("IRR", {row_of({-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-10})});
  EXPECT_NEAR(root, -0.9, 1e-9);
}

TEST(SolveRate, BisectsTheGridWhenNewtonFindsNoSlope) {
  // A step has no slope anywhere Newton looks; the grid pair (0.2, 0.5) brackets it.
  const auto step = [](double r) { return r < 0.3 ? -1.0 : 1.0; };
  const auto rate = fin::solve_rate(step, 0.1);
  ASSERT_TRUE(rate.has_value());
  EXPECT_NEAR(*rate, 0.3, 1e-12);
  // Undefined rates (NaN) never bracket; no sign change at all is #NUM!.
  const auto undefined_below = [](double r) { return r < 1.5 ? std::nan("") : r - 7; };
  EXPECT_NEAR(*fin::solve_rate(undefined_below, 0.1), 7, 1e-9);
  const auto positive = [](double r) { return 1 + r * r; };
  EXPECT_EQ(fin::solve_rate(positive, 0.1), std::unexpected(CellError::Num));
}

}  // namespace
}  // namespace tabulon::functions
