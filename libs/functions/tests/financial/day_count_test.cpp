// Day-count bases, year fractions, month stepping and the coupon schedule of the
// securities functions.
#include <gtest/gtest.h>

#include "financial/day_count.hpp"
#include "financial/financial_test_support.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

TEST(DayCount, ThirtyThreeSixtyMonthEnds) {
  struct Case {
    const char* what;
    double start, end;
    fin::Basis basis;
    double days;
  };
  const Case cases[] = {
      {"Jan 31 to end of Feb", d(2023, 1, 31), d(2023, 2, 28), 0, 28},
      {"end of Feb to Mar 31 counts both as 30", d(2023, 2, 28), d(2023, 3, 31), 0, 30},
      {"Feb 29 to Feb 28 next year", d(2024, 2, 29), d(2025, 2, 28), 0, 360},
      {"Mar 30 to Mar 31", d(2023, 3, 30), d(2023, 3, 31), 0, 0},
      {"Mar 29 to Mar 31", d(2023, 3, 29), d(2023, 3, 31), 0, 2},
      {"European Jan 31 to Feb 28", d(2023, 1, 31), d(2023, 2, 28), 4, 28},
      {"European Feb 28 to Mar 31", d(2023, 2, 28), d(2023, 3, 31), 4, 32},
      {"actual days", d(2023, 2, 28), d(2023, 3, 31), 1, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto days = fin::day_count(c.start, c.end, c.basis);
    ASSERT_TRUE(days.has_value());
    EXPECT_EQ(*days, c.days);
  }
}

TEST(DayCount, ActualYearFractions) {
  struct Case {
    const char* what;
    double a, b, fraction;
  };
  const Case cases[] = {
      {"a leap year", d(2024, 1, 1), d(2025, 1, 1), 1},
      {"over 29 February", d(2023, 3, 1), d(2024, 3, 1), 1},
      {"up to 28 February", d(2023, 3, 1), d(2024, 2, 28), 364.0 / 365},
      {"three years averaged", d(2022, 6, 15), d(2025, 6, 15),
       (d(2025, 6, 15) - d(2022, 6, 15)) / ((d(2026, 1, 1) - d(2022, 1, 1)) / 4)},
      {"either order", d(2025, 1, 1), d(2024, 1, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fraction = fin::year_fraction(c.a, c.b, 1);
    ASSERT_TRUE(fraction.has_value());
    EXPECT_DOUBLE_EQ(*fraction, c.fraction);
  }
}

TEST(DayCount, MonthSteppingKeepsMonthEnds) {
  const fin::Ymd end_of_november{2030, 11, 30};
  EXPECT_EQ(fin::add_months(end_of_november, -6, true), d(2030, 5, 31));
  EXPECT_EQ(fin::add_months(end_of_november, -6, false), d(2030, 5, 30));
  EXPECT_EQ(fin::add_months({2024, 1, 31}, 1, false), d(2024, 2, 29));
  EXPECT_EQ(fin::add_months({2024, 1, 31}, -13, false), d(2022, 12, 31));
  EXPECT_EQ(fin::add_months({1900, 3, 1}, -3, false), std::unexpected(CellError::Num));
  EXPECT_EQ(fin::add_months({9999, 12, 1}, 1, false), std::unexpected(CellError::Num));
}

TEST(Coupons, ScheduleAroundTheSettlement) {
  const double settle = d(2024, 5, 15);
  const double month_end = d(2030, 11, 30);
  const double the_29th = d(2030, 11, 29);
  const FinCase cases[] = {
      {"previous month end", "COUPPCD", {num(settle), num(month_end), num(2)},
       num(d(2023, 11, 30))},
      {"next month end is the 31st", "COUPNCD", {num(settle), num(month_end), num(2)},
       num(d(2024, 5, 31))},
      {"coupons left", "COUPNUM", {num(settle), num(month_end), num(2)}, num(14)},
      {"the 29th is kept", "COUPNCD", {num(settle), num(the_29th), num(2)}, num(d(2024, 5, 29))},
      {"settlement on a coupon date", "COUPDAYBS", {num(d(2024, 5, 29)), num(the_29th), num(2)},
       num(0)},
      {"on a coupon date it is the previous one", "COUPPCD",
       {num(d(2024, 5, 29)), num(the_29th), num(2)}, num(d(2024, 5, 29))},
      {"actual period length", "COUPDAYS", {num(settle), num(month_end), num(2), num(1)},
       num(d(2024, 5, 31) - d(2023, 11, 30))},
      {"basis 3 period", "COUPDAYS", {num(settle), num(month_end), num(4), num(3)}, num(91.25)},
      {"30/360 days to next", "COUPDAYSNC", {num(settle), num(month_end), num(2), num(0)},
       num(180 - 165)},
      {"frequency 3", "COUPNUM", {num(settle), num(month_end), num(3)}, err(CellError::Num)},
      {"basis 5", "COUPNUM", {num(settle), num(month_end), num(2), num(5)}, err(CellError::Num)},
      {"settlement -1 before a bad maturity", "COUPNUM", {num(-1), text("x"), num(2)},
       err(CellError::Num)},
      {"settlement past 9999", "COUPNUM", {num(2958466), num(month_end), num(2)},
       err(CellError::Num)},
      {"maturity error after a good settlement", "COUPNUM",
       {num(settle), err(CellError::NA), num(2)}, err(CellError::NA)},
      {"settlement at maturity", "COUPNUM", {num(month_end), num(month_end), num(2)},
       err(CellError::Num)},
      {"frequency truncated", "COUPNUM", {num(settle), num(month_end), num(2.9)}, num(14)},
  };
  check_fin_calls(cases);
}

}  // namespace
}  // namespace tabulon::functions
