// The time-value-of-money functions: the checks on their arguments, the timing flag, the
// cumulative sums' period rules and the small rate conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "financial/financial_test_support.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

// Money received and money paid have opposite signs: a loan of 1000 over 10 periods at rate 0 has
// a payment of -100. Rate 0 needs its own formula, since the general one divides by the rate.
TEST(Annuity, PaymentsAndTheirParts) {
  // Rates at or below -1 are tried because 1 + rate is then zero or negative. For PV at rate -3
  // the growth is (-2)^5 = -32, and the result is 2188 / -32 = -68.375. At rate -1 the growth is
  // 0: PV would divide by it and is #NUM!, while FV over 2 periods keeps just the last payment,
  // 100.
  const FinCase cases[] = {
      {"no interest", "PMT", {num(0), num(10), num(1000)}, num(-100)},
      {"no periods", "PMT", {num(0.05), num(0), num(1000)}, kNum},
      {"any non-zero type is 1", "PMT", {num(0.1), num(5), num(1000), num(0), num(5)},
       num(number_of("PMT", {num(0.1), num(5), num(1000), num(0), num(1)}))},
      {"text number read", "PMT", {num(0), text(" 10 "), num(1000)}, num(-100)},
      {"argument error passed on", "PMT", {num(0), err(CellError::NA), num(1000)},
       err(CellError::NA)},
      {"first payment in advance has no interest", "IPMT",
       {num(0.1), num(1), num(5), num(1000), num(0), num(1)}, num(0)},
      {"no interest at rate 0 (not -0)", "IPMT", {num(0), num(3), num(5), num(1000)}, num(0)},
      {"period 0", "PPMT", {num(0.1), num(0), num(5), num(1000)}, kNum},
      {"period past the end", "PPMT", {num(0.1), num(6), num(5), num(1000)}, kNum},
      // A fractional period past nper still lies in the last one; nper + 1 does not.
      {"period within the last", "IPMT", {num(0.1), num(3.9), num(3), num(8000), num(10), num(1)},
       num(-26.86636466765644)},
      {"period nper + 1", "PPMT", {num(0.1), num(4), num(3), num(8000)}, kNum},
      {"PV at rate 0", "PV", {num(0), num(10), num(-100), num(50)}, num(950)},
      {"PV at a rate below -1", "PV", {num(-3), num(5), num(100), num(12), num(1)}, num(-68.375)},
      {"PV at rate -1", "PV", {num(-1), num(5), num(100)}, kNum},
      {"FV at rate 0", "FV", {num(0), num(10), num(-100), num(50)}, num(950)},
      {"FV at rate -1 over a negative term", "FV", {num(-1), num(-2), num(1)}, err(CellError::Div0)},
      {"FV of a negative base to a fractional power", "FV", {num(-3), num(-3.5), num(1)}, kNum},
      {"FV at rate -1", "FV", {num(-1), num(2), num(-100)}, num(100)},
  };
  // Zero and negative zero compare equal as doubles, so the sign of the zero interest gets its own
  // signbit check after the table.
  check_fin_calls(cases);
  // Interest at rate 0 is +0, not -0.
  EXPECT_FALSE(std::signbit(number_of("IPMT", {num(0), num(3), num(5), num(1000)})));
  // A fractional period lies between its neighbours.
  const double first = number_of("IPMT", {num(0.1), num(1), num(5), num(1000)});
  // Interest is negative and moves towards 0 as the balance falls, starting at -100 for period 1.
  // If the period were truncated, 1.5 would equal the first value and the strict comparison below
  // would fail.
  const double between = number_of("IPMT", {num(0.1), num(1.5), num(5), num(1000)});
  const double second = number_of("IPMT", {num(0.1), num(2), num(5), num(1000)});
  EXPECT_LT(first, between);
  EXPECT_LT(between, second);
}

TEST(Annuity, PeriodsNeedASolvableEquation) {
  // Interest on 1000 at 0.1 is 100 per period. A payment of 50 lets the debt grow and one of 100
  // holds it at 1000, so no number of periods clears it and both are #NUM!. At rate 0 the count is
  // simply 1000 / 100 = 10.
  const FinCase cases[] = {
      {"rate -1", "NPER", {num(-1), num(-100), num(1000)}, kNum},
      {"no payment without interest", "NPER", {num(0), num(0), num(100)}, kNum},
      {"rate 0", "NPER", {num(0), num(-100), num(1000)}, num(10)},
      {"never paid off", "NPER", {num(0.1), num(-50), num(1000)}, kNum},
      {"payment equals interest", "NPER", {num(0.1), num(-100), num(1000)}, kNum},
  };
  check_fin_calls(cases);
}

TEST(Annuity, CumulativeSumsCheckTheirPeriods) {
  // The sum over periods 3 to 4 is the expected value for a start of 2.7, so that row checks the
  // rounding against the function itself and not against an independent figure.
  const double from_third = number_of("CUMIPMT", {num(0.01), num(10), num(1000), num(3), num(4), num(0)});
  // The end may not exceed the untruncated nper, so 11 is refused for 10.9. In the short term of
  // 2.5 periods the payment is about 471.67, which repays about 371.67 and then 408.83, together
  // 780.50. Unlike PMT, which takes any non-zero type as 1, these functions refuse a type of 5.
  const FinCase cases[] = {
      // The payment is that of the fractional term; only the periods summed are whole.
      {"fractional nper", "CUMIPMT", {num(0.01), num(10.9), num(1000), num(2), num(4), num(0)},
       num(-24.727509817602822)},
      {"short fractional term", "CUMPRINC", {num(0.1), num(2.5), num(1000), num(1), num(2), num(0)},
       num(-780.4988097165242)},
      // A fractional start rounds up: saved workbooks sum 1.2 to 8.53 as periods 2 to 8.
      {"start rounded up", "CUMIPMT", {num(0.01), num(10), num(1000), num(2.7), num(4), num(0)},
       num(from_third)},
      {"end past a fractional nper", "CUMIPMT",
       {num(0.01), num(10.9), num(1000), num(2), num(11), num(0)}, kNum},
      {"type must be 0 or 1", "CUMIPMT", {num(0.01), num(10), num(1000), num(2), num(4), num(5)},
       kNum},
      {"rate 0 refused", "CUMPRINC", {num(0), num(10), num(1000), num(1), num(4), num(0)}, kNum},
      {"start after end", "CUMPRINC", {num(0.01), num(10), num(1000), num(5), num(4), num(0)},
       kNum},
      {"pv must be positive", "CUMPRINC", {num(0.01), num(10), num(-1000), num(1), num(4), num(0)},
       kNum},
      {"whole loan repaid", "CUMPRINC", {num(0.01), num(10), num(1000), num(1), num(10), num(1)},
       num(-1000)},
  };
  check_fin_calls(cases);
}

TEST(Annuity, RateConversionsAndSchedules) {
  // EFFECT with 12.9 uses 12 periods of 0.01, and NOMINAL takes that result back to 0.12. DOLLARDE
  // reads the digits after the point as a numerator, with as many digits as the denominator has:
  // 1.02 in sixteenths is 1 + 2/16 = 1.125. A denominator that truncates to 0 is #DIV/0!, but a
  // negative one is #NUM!.
  const FinCase cases[] = {
      {"npery truncates to 0", "EFFECT", {num(0.1), num(0.5)}, kNum},
      {"npery truncated", "EFFECT", {num(0.12), num(12.9)}, num(std::pow(1.01, 12) - 1)},
      {"nominal of effect", "NOMINAL", {num(std::pow(1.01, 12) - 1), num(12)}, num(0.12)},
      {"non-positive rate", "NOMINAL", {num(0), num(12)}, kNum},
      {"duration needs positive values", "PDURATION", {num(0.1), num(-1), num(2)}, kNum},
      {"rri of a zero pv", "RRI", {num(5), num(0), num(10)}, kNum},
      {"rri with a negative ratio", "RRI", {num(2.5), num(-10), num(10)}, kNum},
      {"ispmt without periods", "ISPMT", {num(0.1), num(1), num(0), num(1000)}, kDiv0},
      {"fv at rate -1 over negative periods", "FV", {num(-1), num(-2), num(1)}, kDiv0},
      {"fv of a negative growth factor", "FV", {num(-3), num(-3.5), num(1)}, kNum},
      {"sixteenths to decimal", "DOLLARDE", {num(1.02), num(16)}, num(1.125)},
      {"decimal to sixteenths", "DOLLARFR", {num(1.125), num(16)}, num(1.02)},
      {"negative dollar", "DOLLARDE", {num(-1.02), num(16)}, num(-1.125)},
      {"fraction truncates to 0", "DOLLARDE", {num(1.5), num(0.5)}, kDiv0},
      {"negative fraction", "DOLLARFR", {num(1.5), num(-1)}, kNum},
  };
  check_fin_calls(cases);
}

// A logical read from a cell is #VALUE! for either argument; numbers from cells convert.
TEST(Annuity, DollarRefusesLogicalCells) {
  // With a one-digit denominator the numerator has one digit and may exceed the denominator: 0.9
  // in halves is 9/2 = 4.5. In the other direction -0.5 is one half, written -0.1.
  check_calls({
      {"DOLLARFR(TRUE cell, 2)", "DOLLARFR", {cell(boolean(true)), cell(num(2))}, kVal},
      {"DOLLARDE(TRUE cell, 2)", "DOLLARDE", {cell(boolean(true)), cell(num(2))}, kVal},
      {"DOLLARFR(2, TRUE cell)", "DOLLARFR", {cell(num(2)), cell(boolean(true))}, kVal},
      {"DOLLARDE(2, TRUE cell)", "DOLLARDE", {cell(num(2)), cell(boolean(true))}, kVal},
      {"DOLLARDE(0.9, 2)", "DOLLARDE", {cell(num(0.9)), cell(num(2))}, num(4.5), 1e-12},
      {"DOLLARFR(-0.5, 2)", "DOLLARFR", {cell(num(-0.5)), cell(num(2))}, num(-0.1), 1e-12},
  });
}

// The rates multiply the principal one after another: 100 * 1.1 * 1.2 = 132. A blank counts as a
// rate of 0, whether it sits in a typed array or a cell range, so it leaves the amount unchanged.
TEST(Annuity, FvscheduleWalksItsRatesInOrder) {
  FakeContext ctx;
  EXPECT_NEAR(call_function("FVSCHEDULE", {num(100), row_of({0.1, 0.2})}, ctx).as_number(), 132,
              1e-12);
  EXPECT_EQ(call_function("FVSCHEDULE", {num(100), array(1, 1, {empty()})}, ctx), num(100));
  EXPECT_NEAR(
      call_function("FVSCHEDULE", {direct(num(100)), cell(array(1, 3, {num(0.1), empty(), num(0.2)}))},
                    ctx)
          .as_number(),
      132, 1e-12);
  // A text stops the walk before a later error is seen.
  EXPECT_EQ(call_function("FVSCHEDULE",
                          {direct(num(100)),
                           cell(array(1, 3, {num(0.1), text("x"), err(CellError::NA)}))},
                          ctx),
            kVal);
  // With the order reversed the error comes first and is returned as it stands, so the result
  // depends on position and not on which kind of failure is worse.
  EXPECT_EQ(call_function("FVSCHEDULE", {num(100), array(1, 2, {err(CellError::Ref), text("x")})},
                          ctx),
            err(CellError::Ref));
  // The principal is lifted, the schedule is not.
  EXPECT_EQ(call_function("FVSCHEDULE", {row_of({100, 200}), row_of({0.5})}, ctx),
            row_of({150, 300}));
}

}  // namespace
}  // namespace tabulon::functions
