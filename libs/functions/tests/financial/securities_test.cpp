// Bonds, securities paying at maturity, accrued interest, discount securities, Treasury
// bills and odd coupon periods: their checks, the closed forms and the yield searches.
#include <gtest/gtest.h>

#include <vector>

#include "financial/financial_test_support.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

TEST(Bonds, OneCouponLeftRoundTrips) {
  const double settle = d(2024, 3, 1);
  const double maturity = d(2024, 8, 15);
  const double price =
      number_of("PRICE", {num(settle), num(maturity), num(0.06), num(0.05), num(100), num(2), num(1)});
  EXPECT_NEAR(number_of("YIELD", {num(settle), num(maturity), num(0.06), num(price), num(100),
                                  num(2), num(1)}),
              0.05, 1e-12);
}

TEST(Bonds, ChecksAndLimits) {
  const double s = d(2024, 3, 1);
  const double m = d(2034, 3, 1);
  const FinCase cases[] = {
      {"negative rate", "PRICE", {num(s), num(m), num(-0.01), num(0.05), num(100), num(2)}, kNum},
      {"negative yield", "PRICE", {num(s), num(m), num(0.05), num(-0.01), num(100), num(2)}, kNum},
      {"zero redemption", "PRICE", {num(s), num(m), num(0.05), num(0.05), num(0), num(2)}, kNum},
      {"zero price", "YIELD", {num(s), num(m), num(0.05), num(0), num(100), num(2)}, kNum},
      {"price above the lowest yield's", "YIELD",
       {num(s), num(m), num(0.05), num(1e200), num(100), num(2)}, kNum},
      {"zero coupon duration is the time left", "DURATION",
       {num(s), num(d(2029, 6, 1)), num(0), num(0.05), num(2), num(0)}, num(5.25)},
      {"modified duration", "MDURATION",
       {num(s), num(d(2029, 6, 1)), num(0), num(0.05), num(2), num(0)}, num(5.25 / 1.025)},
      {"pricemat at issue", "PRICEMAT", {num(s), num(m), num(s), num(0.05), num(0.05)}, kNum},
      {"yieldmat with no 30/360 days left", "YIELDMAT",
       {num(d(2024, 3, 30)), num(d(2024, 3, 31)), num(d(2024, 1, 1)), num(0.05), num(99)}, kNum},
  };
  check_fin_calls(cases);
}

TEST(Bonds, AccruedInterest) {
  const double issue = d(2008, 3, 1);
  const double first = d(2008, 8, 31);
  const double settle = d(2008, 5, 1);
  const FinCase cases[] = {
      // An issue in the settlement's coupon period accrues its plain day count (30/360: 60
      // days). This case once expected 16.944444444444446 (61 days, from Feb 29): saved
      // workbooks with the same layout (issue, settlement and an end-of-month first
      // interest) hold the plain count, so they win.
      {"inside the first period", "ACCRINT",
       {num(issue), num(first), num(settle), num(0.1), num(1000), num(2), num(0)},
       num(50 * 60.0 / 180)},
      {"omitted par is 1000", "ACCRINT",
       {num(issue), num(first), num(settle), num(0.1), empty(), num(2), num(0)},
       num(50 * 60.0 / 180)},
      {"issue inside the period", "ACCRINT",
       {num(d(2008, 3, 15)), num(first), num(settle), num(0.1), num(1000), num(2), num(0)},
       num(50 * 46.0 / 180)},
      {"without calc_method, before the first interest", "ACCRINT",
       {num(d(2007, 3, 1)), num(first), num(settle), num(0.1), num(1000), num(2), num(0), boolean(false)},
       num(66.94444444444446)},
      {"with calc_method, before the first interest", "ACCRINT",
       {num(d(2007, 3, 1)), num(first), num(settle), num(0.1), num(1000), num(2), num(0), boolean(true)},
       num(50 * (2 + 61.0 / 180))},
      // Two quasi-coupon periods back from the one ending at first_interest: 2 - 94 / L.
      {"actual/360 over quasi-coupon periods", "ACCRINT",
       {num(d(2017, 1, 1)), num(d(2017, 12, 1)), num(d(2017, 4, 1)), num(0.33), num(3000), num(4), num(2)},
       num(236.5)},
      {"actual/365 over quasi-coupon periods", "ACCRINT",
       {num(d(2017, 1, 1)), num(d(2017, 12, 1)), num(d(2017, 4, 1)), num(0.33), num(3000), num(4), num(3)},
       num(240.04109589041096)},
      {"30/360 over quasi-coupon periods", "ACCRINT",
       {num(d(2017, 1, 1)), num(d(2017, 12, 1)), num(d(2017, 4, 1)), num(0.33), num(3000), num(4), num(0)},
       num(247.5)},
      {"actual/actual takes each period's length", "ACCRINT",
       {num(d(2017, 1, 1)), num(d(2017, 12, 1)), num(d(2017, 4, 1)), num(0.33), num(3000), num(4), num(1)},
       num(247.5 * (2 - 153.0 / 91 + 59.0 / 90))},
      {"zero par", "ACCRINT", {num(issue), num(first), num(settle), num(0.1), num(0), num(2)},
       kNum},
      // Past the first coupon, from an issue inside the period ending at first_interest:
      // one coupon for that period plus 150 / 180 either way. The second case once expected
      // only the 150 days since the last coupon date; saved workbooks accrue from the issue
      // with calc_method FALSE too, so they win.
      {"from the issue", "ACCRINT",
       {num(issue), num(first), num(d(2009, 1, 31)), num(0.1), num(1000), num(2), num(0),
        boolean(true)},
       num(50 * (180.0 / 180 + 150.0 / 180))},
      {"without calc_method, also from the issue", "ACCRINT",
       {num(issue), num(first), num(d(2009, 1, 31)), num(0.1), num(1000), num(2), num(0),
        boolean(false)},
       num(50 * (180.0 / 180 + 150.0 / 180))},
      {"issue at settlement", "ACCRINT",
       {num(settle), num(first), num(settle), num(0.1), num(1000), num(2)}, kNum},
      {"at maturity, actual/360", "ACCRINTM",
       {num(d(2024, 1, 1)), num(d(2024, 1, 1) + 180), num(0.1), num(1000), num(2)}, num(50)},
      {"at maturity, omitted par", "ACCRINTM",
       {num(d(2024, 1, 1)), num(d(2024, 1, 1) + 180), num(0.1), empty(), num(2)}, num(50)},
  };
  check_fin_calls(cases);
}

// Values saved by workbooks, one group per rule of the coupon calendar anchored at
// first_interest (period -1 ends there).
TEST(Bonds, AccruedInterestRules) {
  const auto accrint = [](double issue, double first, double settle, double rate, double par,
                          double frequency, double basis, bool whole_periods) {
    return std::vector<Value>{num(issue), num(first), num(settle),    num(rate),
                              num(par),   num(frequency), num(basis), boolean(whole_periods)};
  };
  const FinCase cases[] = {
      // An issue on a coupon date closes the period before it; the settlement's days are
      // counted in period -1, back from its start (Jun 1) when it comes earlier.
      {"issue on a coupon date, actual/actual", "ACCRINT",
       accrint(d(2020, 12, 1), d(2021, 12, 1), d(2021, 3, 1), 0.075, 100, 2, 1, true),
       num(1.8647540983606556)},
      {"issue on a coupon date, actual/360", "ACCRINT",
       accrint(d(2020, 12, 1), d(2021, 12, 1), d(2021, 3, 1), 0.075, 100, 2, 2, true),
       num(1.8333333333333335)},
      // Without calc_method the whole periods between the issue's and period -1 are
      // skipped, so a settlement before the start of period -1 accrues a negative amount.
      {"skipped periods, settlement before period -1", "ACCRINT",
       accrint(d(2020, 12, 1), d(2021, 12, 1), d(2021, 3, 1), 0.075, 100, 2, 1, false),
       num(-1.8852459016393444)},
      {"skipped periods, 30/360", "ACCRINT",
       accrint(d(2019, 12, 1), d(2021, 12, 1), d(2020, 9, 1), 0.05, 1000, 2, 0, false),
       num(-37.5)},
      {"skipped periods keep the issue's odd days", "ACCRINT",
       accrint(d(2020, 2, 3), d(2021, 12, 1), d(2021, 4, 12), 0.1, 1000, 4, 0, false),
       num(-30.833333333333336)},
      {"issue at the start of period -1 accrues from the issue", "ACCRINT",
       accrint(d(2021, 6, 1), d(2021, 12, 1), d(2021, 9, 1), 0.05, 1000, 2, 1, false),
       num(12.568306010928962)},
      // Past first_interest the settlement's days are still measured against period -1's
      // length (183 days, not its own 182).
      {"after the first interest, actual/actual", "ACCRINT",
       accrint(d(2021, 6, 1), d(2021, 12, 1), d(2022, 3, 1), 0.025, 5000, 2, 1, true),
       num(93.23770491803279)},
      {"after the first interest on a coupon date", "ACCRINT",
       accrint(d(2020, 1, 1), d(2020, 7, 1), d(2021, 1, 1), 0.025, 5000, 2, 2, true),
       num(126.38888888888889)},
      {"without calc_method, days from the start of period -1", "ACCRINT",
       accrint(d(2020, 1, 1), d(2020, 7, 1), d(2021, 1, 1), 0.025, 5000, 2, 2, false),
       num(127.08333333333333)},
      {"without calc_method, actual/actual", "ACCRINT",
       accrint(d(2020, 1, 1), d(2020, 7, 1), d(2021, 4, 1), 0.075, 100, 2, 1, false),
       num(9.395604395604396)},
      // An issue in the settlement's period: the plain day count over the period's length.
      {"same period, actual/360", "ACCRINT",
       accrint(d(2021, 6, 21), d(2021, 12, 1), d(2021, 9, 1), 0.1, 1000, 2, 2, true),
       num(20.0)},
      {"same period, actual/365", "ACCRINT",
       accrint(d(2021, 6, 21), d(2021, 12, 1), d(2021, 9, 1), 0.1, 1000, 2, 3, true),
       num(19.726027397260275)},
      {"same period after an end-of-February start", "ACCRINT",
       accrint(d(2020, 3, 5), d(2020, 8, 31), d(2020, 6, 15), 0.025, 5000, 2, 0, true),
       num(34.72222222222222)},
  };
  check_fin_calls(cases);
}

// Values saved by workbooks. A bond's days to the next coupon are the period less the days
// since the last on every basis: a settlement on a coupon date is a whole period of 360 /
// frequency (actual/360) or 365 / frequency (actual/365) from the next one. An odd last
// period measures its quasi-periods by their actual length on those bases.
TEST(Bonds, ActualDayBasesOfSavedWorkbooks) {
  const FinCase cases[] = {
      {"price on a coupon date, actual/360 annual", "PRICE",
       {num(d(2020, 3, 1)), num(d(2030, 3, 1)), num(0.04), num(0.05), num(155), num(1), num(2)},
       num(126.04349401555694)},
      {"price on a coupon date, actual/360 semiannual", "PRICE",
       {num(d(2020, 3, 1)), num(d(2030, 3, 1)), num(0.04), num(0.05), num(155), num(2), num(2)},
       num(125.77032071441235)},
      {"price on a coupon date, actual/365 semiannual", "PRICE",
       {num(d(2020, 3, 1)), num(d(2030, 3, 1)), num(0.06), num(0.07), num(23), num(2), num(3)},
       num(54.196225247785335)},
      {"price inside a period, actual/360", "PRICE",
       {num(d(2025, 4, 1)), num(d(2028, 3, 13)), num(0.22), num(0.12), num(15), num(1), num(2)},
       num(62.736929069290866)},
      {"long odd last period, actual/360", "ODDLPRICE",
       {num(d(2020, 3, 1)), num(d(2030, 3, 1)), num(d(2020, 1, 15)), num(0.075), num(0.0589),
        num(120), num(2), num(2)},
       num(122.36705839417525)},
      {"long odd last period, actual/365 annual", "ODDLPRICE",
       {num(d(2020, 3, 1)), num(d(2030, 3, 1)), num(d(2020, 1, 15)), num(0.08), num(0.0711),
        num(120), num(1), num(3)},
       num(116.47338382128387)},
  };
  check_fin_calls(cases);
}

TEST(DiscountSecurities, ChecksAndBases) {
  const FinCase cases[] = {
      {"basis 1 uses the settlement's year", "PRICEDISC",
       {num(d(2024, 11, 1)), num(d(2025, 3, 1)), num(0.1), num(100), num(1)},
       num(100 - 10 * (d(2025, 3, 1) - d(2024, 11, 1)) / 366)},
      {"no 30/360 days", "DISC", {num(d(2024, 3, 30)), num(d(2024, 3, 31)), num(99), num(100)},
       kNum},
      {"one actual day", "DISC",
       {num(d(2024, 3, 30)), num(d(2024, 3, 31)), num(99), num(100), num(2)}, num(0.01 * 360)},
      {"discount eats the amount", "RECEIVED",
       {num(d(2024, 1, 1)), num(d(2025, 1, 1)), num(1000), num(1)}, kNum},
      {"settlement at maturity", "INTRATE",
       {num(d(2024, 1, 1)), num(d(2024, 1, 1)), num(1000), num(1100)}, kNum},
      {"zero price", "YIELDDISC", {num(d(2024, 1, 1)), num(d(2024, 6, 1)), num(0), num(100)},
       kNum},
  };
  check_fin_calls(cases);
}

TEST(DiscountSecurities, TreasuryBills) {
  const double s = d(2024, 3, 31);
  const FinCase cases[] = {
      {"exactly a year", "TBILLPRICE", {num(s), num(d(2025, 3, 31)), num(0.09)},
       num(100 * (1 - 0.09 * 365 / 360))},
      {"a day more", "TBILLPRICE", {num(s), num(d(2025, 4, 1)), num(0.09)}, kNum},
      {"from 29 February", "TBILLPRICE", {num(d(2024, 2, 29)), num(d(2025, 2, 28)), num(0.09)},
       num(100 * (1 - 0.09 * 365 / 360))},
      {"from 29 February, a day more", "TBILLPRICE",
       {num(d(2024, 2, 29)), num(d(2025, 3, 1)), num(0.09)}, kNum},
      {"price not positive", "TBILLPRICE", {num(s), num(s + 360), num(1)}, kNum},
      {"182 days: simple", "TBILLEQ", {num(s), num(s + 182), num(0.09)},
       num(365 * 0.09 / (360 - 0.09 * 182))},
      {"zero discount", "TBILLEQ", {num(s), num(s + 100), num(0)}, kNum},
      // Past half a year the year has 365 days, a 29 February inside or not; only the 366 days
      // of a whole leap year count as its length.
      {"past half a year over 29 February", "TBILLEQ", {num(45332), num(45650), num(0.5)},
       num(0.7787541318484793)},
      {"365 days from before 29 February", "TBILLEQ", {num(14640), num(14640 + 365), num(0.5)},
       num(0.8482759796652481)},
      {"a whole leap year", "TBILLEQ", {num(14640), num(14640 + 366), num(0.5)},
       num(0.8522961312491701)},
  };
  check_fin_calls(cases);
  // Past half a year the bond equivalent compounds once, so it differs from the simple form.
  const double simple = 365 * 0.09 / (360 - 0.09 * 183);
  const double compound = number_of("TBILLEQ", {num(s), num(s + 183), num(0.09)});
  EXPECT_GT(std::fabs(compound - simple), 1e-5);
  const double price = 100 * (1 - 0.09 * 183 / 360);
  EXPECT_NEAR(price * (1 + compound / 2) * (1 + compound * (183.0 / 365 - 0.5)), 100, 1e-9);
}

TEST(OddPeriods, RegularPeriodsMatchThePlainBond) {
  // An "odd" period that is exactly one regular period prices as the plain bond, on the
  // bases whose day counts of the parts add up to the period (the plain bond takes the
  // days to the next coupon as the period less the days since the last).
  const double settle = d(2024, 5, 15);
  const double maturity = d(2030, 11, 30);
  for (const int basis : {1, 4}) {
    SCOPED_TRACE(basis);
    const double plain = number_of("PRICE", {num(settle), num(maturity), num(0.06), num(0.05),
                                             num(100), num(2), num(basis)});
    const double odd_first =
        number_of("ODDFPRICE", {num(settle), num(maturity), num(d(2023, 11, 30)),
                                num(d(2024, 5, 31)), num(0.06), num(0.05), num(100), num(2),
                                num(basis)});
    EXPECT_NEAR(odd_first, plain, 1e-9);
    const double last_plain = number_of("PRICE", {num(settle), num(d(2024, 5, 31)), num(0.06),
                                                  num(0.05), num(100), num(2), num(basis)});
    const double odd_last =
        number_of("ODDLPRICE", {num(settle), num(d(2024, 5, 31)), num(d(2023, 11, 30)),
                                num(0.06), num(0.05), num(100), num(2), num(basis)});
    EXPECT_NEAR(odd_last, last_plain, 1e-9);
  }
}

TEST(OddPeriods, YieldsInvertPrices) {
  // A long odd first period: the issue three quasi-periods before the first coupon.
  const std::vector<Value> first_args = {num(d(2024, 2, 10)), num(d(2034, 3, 1)),
                                         num(d(2023, 1, 15)), num(d(2024, 9, 1)), num(0.055)};
  for (const double yld : {0.04, 0.0, 0.12}) {
    SCOPED_TRACE(yld);
    std::vector<Value> args = first_args;
    for (const Value& v : {num(yld), num(100), num(2), num(1)}) args.push_back(v);
    FakeContext ctx;
    std::vector<FunctionArg> slots;
    for (const Value& v : args) slots.push_back(direct(v));
    const Value price = call_function("ODDFPRICE", slots, ctx);
    ASSERT_TRUE(price.is_number());
    slots[5] = direct(price);
    const Value back = call_function("ODDFYIELD", slots, ctx);
    ASSERT_TRUE(back.is_number());
    EXPECT_NEAR(back.as_number(), yld, 1e-10);
  }
  const double s = d(2024, 2, 10);
  const double price = number_of("ODDLPRICE", {num(s), num(d(2024, 6, 15)), num(d(2023, 10, 15)),
                                               num(0.0375), num(0.0405), num(100), num(2), num(0)});
  EXPECT_NEAR(number_of("ODDLYIELD", {num(s), num(d(2024, 6, 15)), num(d(2023, 10, 15)),
                                      num(0.0375), num(price), num(100), num(2), num(0)}),
              0.0405, 1e-14);
  // The search reaches below zero although a negative yield cannot be priced.
  std::vector<FunctionArg> rich;
  for (const Value& v : first_args) rich.push_back(direct(v));
  for (const Value& v : {num(160), num(100), num(2), num(1)}) rich.push_back(direct(v));
  FakeContext ctx;
  const Value negative = call_function("ODDFYIELD", rich, ctx);
  ASSERT_TRUE(negative.is_number());
  EXPECT_LT(negative.as_number(), 0);
}

TEST(OddPeriods, DateOrder) {
  const double s = d(2024, 2, 10);
  const double m = d(2034, 3, 1);
  const double first = d(2024, 9, 1);
  const FinCase cases[] = {
      {"settlement at issue", "ODDFPRICE",
       {num(s), num(m), num(s), num(first), num(0.05), num(0.05), num(100), num(2)}, kNum},
      {"first coupon at settlement", "ODDFPRICE",
       {num(s), num(m), num(d(2023, 1, 1)), num(s), num(0.05), num(0.05), num(100), num(2)},
       kNum},
      {"maturity at first coupon", "ODDFPRICE",
       {num(s), num(first), num(d(2023, 1, 1)), num(first), num(0.05), num(0.05), num(100),
        num(2)},
       kNum},
      {"negative yield", "ODDFPRICE",
       {num(s), num(m), num(d(2023, 1, 1)), num(first), num(0.05), num(-0.01), num(100), num(2)},
       kNum},
      {"last interest at settlement", "ODDLPRICE",
       {num(s), num(m), num(s), num(0.05), num(0.05), num(100), num(2)}, kNum},
  };
  check_fin_calls(cases);
}

}  // namespace
}  // namespace tabulon::functions
