/*
 * Checks the number-to-digits layer from raw digits up to finished text: exact digits of a double,
 * its 15-digit decimal form, the split into integer and fraction digits, and General text fitted
 * to a width. Each test runs a table of inputs through one loop, and SCOPED_TRACE names the case
 * that failed. Two routes to the 15 digits are also run against each other on fixed and random
 * inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "digits.hpp"
#include "tabulon/numfmt/decimal15.hpp"

namespace tabulon::numfmt {
namespace {

// Adds '0' to each element, so the digits must be stored as values 0 to 9, not as characters.
// Trailing zeros are kept: 2.675 gives "267500000000000".
std::string digits_of(const Decimal15& d) {
  std::string s;
  for (auto digit : d.digits) s.push_back(static_cast<char>('0' + digit));
  return s;
}

// The tie goes to the even neighbour: 0.125 to two digits stays 12, while 0.375 becomes 38. The
// double nearest 2.675 lies slightly below it, which shows only when 20 digits are asked for. The
// exponent is the power of ten of the first digit.
TEST(ExactDigits, RoundsHalfToEvenOnExactTies) {
  struct Case {
    double x;
    int n;
    std::string digits;
    int exponent;
  };
  const Case kCases[] = {
      {0.125, 2, "12", -1},  {0.375, 2, "38", -1},  {2.5, 1, "2", 0},
      {2.675, 4, "2675", 0}, {2.675, 20, "26749999999999998224", 0},
      {1e300, 3, "100", 300}, {5e-324, 5, "49407", -324},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.x);
    const ExactDigits e = exact_digits(c.x, c.n);
    EXPECT_EQ(e.digits, c.digits);
    EXPECT_EQ(e.exponent, c.exponent);
  }
}

TEST(Decimal15, FifteenSignificantDigits) {
  struct Case {
    double x;
    std::string digits;
    int exponent;
  };
  const Case kCases[] = {
      {2.675, "267500000000000", 0},           // just below the tie at the 16th digit: up
      {0.1 + 0.2, "300000000000000", -1},      // 0.30000000000000004
      {100000000000000.5, "100000000000000", 14},  // an exact tie is truncated
      {1.0 / 3.0, "333333333333333", -1},
      {2.0 / 3.0, "666666666666667", -1},
      {0.99999999999999989, "100000000000000", 0},  // carries into a new digit
      {123456789012345.6, "123456789012346", 14},
      {std::numeric_limits<double>::max(), "179769313486232", 308},
      {std::numeric_limits<double>::denorm_min(), "494065645841247", -324},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.x);
    const Decimal15 d = Decimal15::from_f64(c.x);
    EXPECT_EQ(digits_of(d), c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
  }
  // Zero, negative, infinite and NaN inputs all give the default value, so a caller with a
  // negative number has to pass its magnitude.
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(Decimal15::from_f64(bad), Decimal15{});
  }
}

// The integer-arithmetic path must give exactly the digits of the conversion path.
TEST(Decimal15, IntegerPathMatchesConversionPath) {
  std::vector<double> xs = {100000000000000.5, 2.675, 1.005, 0.125, 1e-7, 1e15, 1e16, 9999999999999999.0,
                            123456789012345.5, 0.30000000000000004, 1e37, 3.4e38, 4503599627370497.5,
                            999999999999999.5, 0.99999999999999989, 1234567.891, 45366.5};
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> exponent(-8, 39), unit(0, 1);
  std::uniform_int_distribution<long long> cents(-100000000000, 100000000000);
  for (int i = 0; i < 200000; ++i) {
    xs.push_back(std::pow(10.0, exponent(rng)));
    xs.push_back(static_cast<double>(cents(rng)) / 100);  // typed amounts
    // A half scaled down by a power of two has a finite binary expansion, so such values can land
    // exactly on a rounding tie.
    xs.push_back(std::ldexp(std::floor(unit(rng) * 1e6) + 0.5, -static_cast<int>(unit(rng) * 40)));  // binary halves
  }
  int compared = 0;
  for (double x : xs) {
    x = std::fabs(x);
    if (x == 0) continue;
    const auto fast = detail::decimal15_by_integers(x);
    // The integer route may decline an input by returning nothing; such inputs are skipped and not
    // counted.
    if (!fast) continue;
    ++compared;
    const Decimal15 slow = detail::decimal15_by_conversion(x);
    if (*fast != slow) {
      ADD_FAILURE() << "x = " << std::hexfloat << x << std::defaultfloat << " (" << x << "): " << digits_of(*fast)
                    << "e" << fast->exponent << " vs " << digits_of(slow) << "e" << slow.exponent;
      break;
    }
  }
  // There are 600,017 candidates, so the test cannot pass merely because the integer route
  // declined most of them.
  EXPECT_GT(compared, 500000);
}

// Rounding works on the 15 decimal digits, not on the double. The double 1.005 lies below the tie,
// but its digits read 1.00500000000000, so two decimals give 1.01.
TEST(RoundDigits, PlacesAndRoundsHalfUp) {
  struct Case {
    double x;
    int a;  // place of the first digit
    int b;  // decimals
    std::string integer;
    std::string fraction;
  };
  const Case kCases[] = {
      {2.675, 0, 2, "2", "68"},
      {1.005, 0, 2, "1", "01"},
      {0.5, -1, 0, "1", ""},           // rounds up to one integer digit
      {0.4, -1, 0, "", ""},
      {0.004, -3, 2, "", "00"},
      {99.96, 1, 1, "100", "0"},       // carry adds an integer digit
      {12345, 4, 0, "12345", ""},
      {12345, 1, 2, "12", "35"},       // the digits read with a shifted point
      {0.1 + 0.2, -1, 17, "", "30000000000000000"},  // zeros beyond 15 digits
      {1e-300, -300, 3, "", "000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << " a=" << c.a << " b=" << c.b);
    EXPECT_EQ(round_digits(Decimal15::from_f64(c.x), c.a, c.b), (DigitSplit{c.integer, c.fraction}));
  }
  // The fraction is capped at 400 digits, however many decimals are asked for.
  EXPECT_EQ(round_digits(Decimal15::from_f64(1), 0, 1000).fraction.size(), 400u);
}

TEST(FixedDigits, ZeroAndNonPositiveGiveZeros) {
  EXPECT_EQ(fixed_digits(0, 3), (DigitSplit{"", "000"}));
  EXPECT_EQ(fixed_digits(-2, 2), (DigitSplit{"", "00"}));
  // The cap here is 1600 digits, not the 400 of round_digits.
  EXPECT_EQ(fixed_digits(0, 5000).fraction.size(), 1600u);
  EXPECT_EQ(fixed_digits(1234.5678, 2), (DigitSplit{"1234", "57"}));
  EXPECT_EQ(fixed_digits(1e20, 0).integer, "100000000000000000000");
}

// The minus sign uses up width: at 11 characters 123456789012 keeps six digits, its negative only
// five. Digits are rounded away to fit, so 0.5 in width 1 becomes "1", but integer digits cannot
// be dropped, so 12 in width 1 gives no text.
TEST(FormatGeneralToWidth, FitsTheWidth) {
  struct Case {
    double x;
    unsigned width;
    std::optional<std::string> text;
  };
  const Case kCases[] = {
      {1234567.891, 11, "1234567.891"},
      {12345678901.5, 11, "12345678902"},
      {123456789012, 11, "1.23457E+11"},
      {-123456789012, 11, "-1.2346E+11"},
      {0.0001234, 11, "0.0001234"},
      {0.00001234, 11, "1.234E-05"},
      {0.5, 1, "1"},
      {12, 1, std::nullopt},
      {0, 1, "0"},
      {0, 0, std::nullopt},
      {5, 0, std::nullopt},
      {1.0 / 3.0, 11, "0.333333333"},
      {0.1 + 0.2, 20, "0.3"},
      {1234567890123, 11, "1.23457E+12"},
      {-0.000000001, 10, "-1E-09"},
      {1e100, 11, "1E+100"},
      {9.99999999999e99, 8, "1E+100"},  // all nines carry into the exponent
      {123456789012345678.0, 30, "123456789012346000"},
      {std::numeric_limits<double>::infinity(), 11, std::nullopt},
      {std::nan(""), 11, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << " width " << c.width);
    EXPECT_EQ(format_general_to_width(c.x, c.width), c.text);
  }
}

}  // namespace
}  // namespace tabulon::numfmt
