// Depreciation schedules and the euro conversion.
#include <gtest/gtest.h>

#include "financial/financial_test_support.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

TEST(Depreciation, FixedAndDoubleDecliningBalance) {
  const FinCase cases[] = {
      {"sum of years' digits", "SYD", {num(10000), num(1000), num(5), num(1)}, num(3000)},
      {"zero life", "SLN", {num(100), num(10), num(0)}, err(CellError::Div0)},
      {"first short year", "DB", {num(1000000), num(100000), num(6), num(1), num(7)},
       num(1000000 * 0.319 * 7 / 12)},
      {"the short last year", "DB", {num(1000000), num(100000), num(6), num(7), num(7)},
       num(1e6 * (1 - 0.319 * 7 / 12) * std::pow(1 - 0.319, 5) * 0.319 * 5 / 12)},
      {"no seventh year with twelve months", "DB",
       {num(1000000), num(100000), num(6), num(7), num(12)}, kNum},
      {"cost 0", "DB", {num(0), num(0), num(6), num(2)}, num(0)},
      {"salvage 0 takes all at once", "DB", {num(1000), num(0), num(5), num(1)}, num(1000)},
      {"month 13", "DB", {num(1000), num(100), num(5), num(1), num(13)}, kNum},
      {"double declining", "DDB", {num(2400), num(300), num(10), num(1)}, num(480)},
      {"factor at life: all in year one", "DDB", {num(2400), num(300), num(10), num(1), num(10)},
       num(2100)},
      {"factor at life: nothing later", "DDB", {num(2400), num(300), num(10), num(2), num(10)},
       num(0)},
      {"period past life", "DDB", {num(2400), num(300), num(10), num(11)}, kNum},
  };
  check_fin_calls(cases);
}

TEST(Depreciation, VariableDecliningBalance) {
  const FinCase cases[] = {
      {"part of the first period", "VDB",
       {num(2400), num(300), num(10), num(0), num(0.875), num(1.5)}, num(315)},
      {"empty span", "VDB", {num(2400), num(300), num(10), num(3), num(3)}, num(0)},
      {"start after end", "VDB", {num(2400), num(300), num(10), num(4), num(3)}, kNum},
      {"end past life", "VDB", {num(2400), num(300), num(10), num(0), num(11)}, kNum},
      {"whole life reaches salvage", "VDB", {num(2400), num(300), num(10), num(0), num(10)},
       num(2100)},
  };
  check_fin_calls(cases);
  // Without the switch the balance can stay above salvage.
  const double kept = number_of("VDB", {num(2400), num(300), num(10), num(0), num(10), num(1.1),
                                        boolean(true)});
  EXPECT_NEAR(kept, 2400 * (1 - std::pow(1 - 0.11, 10)), 1e-9);
  EXPECT_LT(kept, 2100);
}

TEST(Depreciation, FrenchForms) {
  const double bought = d(2008, 8, 19);
  const double closing = d(2008, 12, 31);
  const double first_years = 134.0 / 366;  // actual/actual in 2008
  const FinCase cases[] = {
      {"linear first period", "AMORLINC",
       {num(2400), num(bought), num(closing), num(300), num(0), num(0.15), num(1)},
       num(2400 * 0.15 * first_years)},
      {"linear later period", "AMORLINC",
       {num(2400), num(bought), num(closing), num(300), num(1), num(0.15), num(1)}, num(360)},
      {"linear last part", "AMORLINC",
       {num(2400), num(bought), num(closing), num(300), num(6), num(0.15), num(1)},
       num(2100 - 2400 * 0.15 * first_years - 5 * 360)},
      {"degressive first period, life 6.67 -> 2.5", "AMORDEGRC",
       {num(2400), num(bought), num(closing), num(300), num(0), num(0.15), num(1)},
       num(std::round(first_years * 0.375 * 2400))},
      {"degressive second period", "AMORDEGRC",
       {num(2400), num(bought), num(closing), num(300), num(1), num(0.15), num(1)},
       num(std::round(0.375 * (2400 - 330)))},
      {"purchase after the first period", "AMORDEGRC",
       {num(2400), num(closing), num(bought), num(300), num(1), num(0.15)}, kNum},
      {"salvage above cost", "AMORLINC",
       {num(2400), num(bought), num(closing), num(3000), num(1), num(0.15)}, kNum},
  };
  check_fin_calls(cases);
  // The coefficient by life 1 / rate: exactly 6 -> 2, 6.25 -> 2.5, 5 -> 2.
  const auto first = [&](double rate) {
    return number_of("AMORDEGRC", {num(10000), num(bought), num(closing), num(0), num(0),
                                   num(rate), num(1)});
  };
  EXPECT_EQ(first(1.0 / 6), std::round(first_years * 2 / 6 * 10000));
  EXPECT_EQ(first(0.16), std::round(first_years * 0.4 * 10000));
  EXPECT_EQ(first(0.2), std::round(first_years * 0.4 * 10000));
  // The amounts are whole numbers until the last two periods share the rest.
  double total = first(0.2);
  for (int period = 1; period < 10; ++period) {
    const double amount = number_of("AMORDEGRC", {num(10000), num(bought), num(closing), num(0),
                                                  num(period), num(0.2), num(1)});
    EXPECT_EQ(amount, std::round(amount));
    total += amount;
  }
  EXPECT_LE(total, 10000);
}

TEST(EuroConvert, RatesAndRounding) {
  const FinCase cases[] = {
      {"to euro, two decimals", "EUROCONVERT", {num(1), text("DEM"), text("EUR")}, num(0.51)},
      {"full precision", "EUROCONVERT", {num(1), text("DEM"), text("EUR"), boolean(true)},
       num(1 / 1.95583)},
      {"through the euro, no decimals", "EUROCONVERT", {num(100), text("FRF"), text("ITL")},
       num(29518)},
      {"codes trimmed, any case", "EUROCONVERT", {num(1), text(" dem "), text("eur")}, num(0.51)},
      {"unknown code", "EUROCONVERT", {num(1), text("USD"), text("EUR")}, err(CellError::Value)},
      {"same code unrounded", "EUROCONVERT", {num(1.23456), text("DEM"), text("dem")},
       num(1.23456)},
      {"precision 2", "EUROCONVERT",
       {num(1), text("DEM"), text("DEM"), boolean(false), num(2)}, err(CellError::Value)},
      {"triangulated euro amount", "EUROCONVERT",
       {num(1), text("FRF"), text("DEM"), boolean(true), num(3)}, num(0.152 * 1.95583)},
      {"precision above 17", "EUROCONVERT",
       {num(1), text("FRF"), text("DEM"), boolean(true), num(20)}, num(1 / 6.55957 * 1.95583)},
      {"no triangulation from the euro", "EUROCONVERT",
       {num(1.23456), text("EUR"), text("DEM"), boolean(true), num(3)}, num(1.23456 * 1.95583)},
  };
  check_fin_calls(cases);
}

}  // namespace
}  // namespace tabulon::functions
