/*
 * Pins how typed text becomes a number, a date or another cell value, and which number format it
 * implies. Most tests are tables of text and expected result, run through one reader each, with
 * std::nullopt where the text must be refused. The readers differ in what they accept:
 * parse_cell_input trims and falls back to text, while parse_number_value knows more currency
 * symbols but refuses a padded date. Date serials depend on the 1904 flag handed to the reader,
 * and dates without a year depend on the clock the fixture fixes.
 */
#include "tabulon/core/typed_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>

#include "tabulon/core/date_serial.hpp"

namespace tabulon::core {
namespace {

namespace fmt = implied_format;

// Pins "today" to 2023-06-15 so dates without a year read 2023 (not a leap year).
class TypedInput : public testing::Test {
 protected:
  // Milliseconds since the Unix epoch, at midnight UTC. As a member it is in force for the whole
  // body of each TEST_F.
  ScopedFixedClock clock_{1'686'787'200'000.0};
};

// The result is dereferenced unchecked, so pass only dates that exist in the chosen date system; a
// table row for a bad date holds std::nullopt instead.
double serial(std::int64_t y, std::int64_t m, std::int64_t d, bool uses_1904 = false) {
  return *date_to_serial(uses_1904, y, m, d);
}

struct NumberCase {
  std::string_view text;
  std::optional<double> number;  // nothing: not a number
  // Left out, it still asserts something: the text must imply no format, as with plain "12".
  std::optional<std::string_view> format = std::nullopt;
};

void check_numbers(std::span<const NumberCase> cases, bool uses_1904 = false) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_number_text(c.text, uses_1904);
    // Fatal: the first mismatch leaves this function, so later rows of the table are not tried.
    // The trace names the text at fault.
    ASSERT_EQ(parsed.has_value(), c.number.has_value());
    if (!parsed) continue;
    // The tolerance is 1e-9 up to 1 and relative above that, because fractions of a day are rarely
    // exact. For a date serial near 45,366 it comes to about four seconds.
    EXPECT_NEAR(parsed->number, *c.number, 1e-9 * std::max(1.0, std::fabs(*c.number)));
    EXPECT_EQ(parsed->format, c.format);
  }
}

TEST_F(TypedInput, PlainNumbersAndImpliedFormats) {
  // Commas must group by three, so "12,34" is refused. One pair of parentheses negates, but
  // "((5))" gives 5. A sign may stand on either side of "$", though not apart from its digits as
  // in "$- 5". When two marks compete for the format, currency wins: "$50%" is 0.5 shown as
  // currency. "1e3%" is 1000 / 100 = 10 with the percent format. A number too large for a double,
  // such as "1e999", is refused.
  const NumberCase kCases[] = {
      {"12", 12},
      {"-12.5", -12.5},
      {"+7", 7},
      {".5", 0.5},
      {"5.", 5},
      {"1,234", 1234, fmt::kThousands},
      {"1,234.5", 1234.5, fmt::kThousandsDecimal},
      {"1,234,567.891", 1234567.891, fmt::kThousandsDecimal},
      {"12,34", std::nullopt},
      {",123", std::nullopt},
      {"1.234,5", std::nullopt},
      {"1e5", 1e5, fmt::kScientific},
      {"2.5E-3", 0.0025, fmt::kScientific},
      {"1e999", std::nullopt},
      {"15%", 0.15, fmt::kPercent},
      {"12.5%", 0.125, fmt::kPercentDecimal},
      {"50 %", 0.5, fmt::kPercent},
      {"1e3%", 10, fmt::kPercent},
      {"$1,200", 1200, fmt::kCurrency},
      {"$4.50", 4.5, fmt::kCurrencyDecimal},
      {"-$5", -5, fmt::kCurrency},
      {"$-5", -5, fmt::kCurrency},
      {"$ -5", -5, fmt::kCurrency},
      {"$- 5", std::nullopt},
      {"$50%", 0.5, fmt::kCurrency},
      {"(1,234.50)", -1234.5, fmt::kThousandsDecimal},
      {"($5)", -5, fmt::kCurrency},
      {"((5))", 5},
      {"( 7 )", -7},
      {"(x)", std::nullopt},
      {"()", std::nullopt},
      {"(5", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"%", std::nullopt},
      {"", std::nullopt},
      {"1-", std::nullopt},
      {"e5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
  };
  check_numbers(kCases);
}

TEST_F(TypedInput, FractionsAndTimes) {
  // A sign on the whole part covers the fraction too, so "-1 1/2" is -1.5, while "1 -1/2" adds a
  // negative half and gives 0.5. Times are fractions of a day: "9:30p" is 21.5 / 24. From 24 hours
  // on, the text is an elapsed time rather than a time of day, so "24:00" is 1. Minutes must stay
  // below 60, and an hour with am or pm cannot be 13.
  const NumberCase kCases[] = {
      {"1 1/2", 1.5, fmt::kFraction},
      {"0 3/4", 0.75, fmt::kFraction},
      {"-1 1/2", -1.5, fmt::kFraction},
      {"1 -1/2", 0.5, fmt::kFraction},
      {"1 1/0", std::nullopt},
      {"1 1/2/3", std::nullopt},
      {"9:30", 9.5 / 24, fmt::kTimeHm},
      {"9:30:15", (9 * 3600 + 30 * 60 + 15) / 86400.0, fmt::kTimeHms},
      {"9 am", 9.0 / 24, fmt::kTimeHmAmPm},
      {"9:30p", 21.5 / 24, fmt::kTimeHmAmPm},
      {"9:30:15 PM", (21 * 3600 + 30 * 60 + 15) / 86400.0, fmt::kTimeHmsAmPm},
      {"12 am", 0, fmt::kTimeHmAmPm},
      {"12:30 pm", 12.5 / 24, fmt::kTimeHmAmPm},
      {"24:00", 1, fmt::kElapsed},
      {"25:00", 25.0 / 24, fmt::kElapsed},
      {"30:15:00", 30.25 / 24, fmt::kElapsed},
      {"1.5:00", 1.5 / 24, fmt::kTimeHm},
      {"13 pm", std::nullopt},
      {"9:60", std::nullopt},
      {"9", 9},
      {"9:", std::nullopt},
      {"1:2:3:4", std::nullopt},
      {"10000:00", std::nullopt},
  };
  check_numbers(kCases);
}

TEST_F(TypedInput, Dates) {
  // With digits alone the month comes first, so "15/3" is refused. Two small numbers are month and
  // day: "3/24" is March 24 of the current year, and "2/29" is refused in 2023 rather than read as
  // February 2029. After a month name a lone number is a year, so "Mar-24" is March 2024 and
  // "Mar-5" March 2005, but "15-Mar" has its day in front. A time after a full date adds its
  // fraction of a day.
  const NumberCase kCases[] = {
      {"1/2", serial(2023, 1, 2), fmt::kDayMonth},
      {"3/15", serial(2023, 3, 15), fmt::kDayMonth},
      {"3/24", serial(2023, 3, 24), fmt::kDayMonth},
      {"2/29", std::nullopt},
      {"15-Mar", serial(2023, 3, 15), fmt::kDayMonth},
      {"3/2024", serial(2024, 3, 1), fmt::kMonthYear},
      {"Mar-24", serial(2024, 3, 1), fmt::kMonthYear},
      {"Mar-5", serial(2005, 3, 1), fmt::kMonthYear},
      {"2024-03-15", serial(2024, 3, 15), fmt::kIsoDate},
      {"2024/3/5", serial(2024, 3, 5), fmt::kIsoDate},
      {"3/15/2024", serial(2024, 3, 15), fmt::kMonthDayYear},
      {"3.15.24", serial(2024, 3, 15), fmt::kMonthDayYear},
      {"15-Mar-2024", serial(2024, 3, 15), fmt::kDayMonthYear},
      {"March 15, 2024", serial(2024, 3, 15), fmt::kDayMonthYear},
      {"15 Mar 2024", serial(2024, 3, 15), fmt::kDayMonthYear},
      {"3/15/2024 9:30 pm", serial(2024, 3, 15) + 21.5 / 24, fmt::kDateTime},
      {"March 5, 2024 9:30 AM", serial(2024, 3, 5) + 9.5 / 24, fmt::kDateTime},
      {"15/3", std::nullopt},
      {"15.3.2024", std::nullopt},
      {"2024-13-01", std::nullopt},
  };
  check_numbers(kCases);
}

TEST_F(TypedInput, DateTextRules) {
  struct Case {
    std::string_view text;
    bool uses_1904;
    std::optional<double> serial;
    // Empty in the refused rows, where the loop moves on before comparing it.
    std::string_view format = {};
  };
  // Two-digit years turn at 30: 29 is 2029, 30 is 1930. January 1, 1904 is serial 0 in the 1904
  // system and 1462 in the 1900 one. The 1900 system counts a February 29, 1900 that never
  // existed, as serial 60; the 1904 system refuses it. Serials end at 2958465, the last day of
  // 9999. Leading zeros do not make a year: "3/0024" is March 24 of the current year.
  const Case kCases[] = {
      {"1-1-29", false, serial(2029, 1, 1), fmt::kMonthDayYear},
      {"1-1-30", false, serial(1930, 1, 1), fmt::kMonthDayYear},
      {"1/1/1899", false, std::nullopt},
      {"1/1/1903", true, std::nullopt},
      {"1/1/1904", true, 0, fmt::kMonthDayYear},
      {"1/1/1904", false, 1462, fmt::kMonthDayYear},
      {"2/29/1900", false, 60, fmt::kMonthDayYear},
      {"2/29/1900", true, std::nullopt},
      {"3/0100", false, std::nullopt},
      {"3/0024", false, serial(2023, 3, 24), fmt::kDayMonth},
      {"12/31/9999", false, 2958465, fmt::kMonthDayYear},
      {"1/1/10000", false, std::nullopt},
      {"1/1/99999999999999999999", false, std::nullopt},
      {"Sept 9, 2024,,", false, serial(2024, 9, 9), fmt::kDayMonthYear},
      {"9 ju 2024", false, std::nullopt},
      {"0 Mar 2024", false, std::nullopt},
      {"a/b", false, std::nullopt},
      {"//", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_date_text(c.text, c.uses_1904);
    ASSERT_EQ(parsed.has_value(), c.serial.has_value());
    if (!parsed) continue;
    // Exact, unlike in check_numbers: a date without a time is a whole number of days.
    EXPECT_EQ(parsed->serial, *c.serial);
    EXPECT_EQ(parsed->format, c.format);
  }
}

TEST(MonthFromName, Prefixes) {
  struct Case {
    std::string_view text;
    std::optional<int> month;
  };
  // A shortened name must fit one month alone, so "ju" is refused, as it could be June or July.
  // Letters beyond the full name or off it are refused too, and case does not matter.
  const Case kCases[] = {{"jan", 1}, {"Janu", 1}, {"JANUARY", 1}, {"mar", 3}, {"may", 5},   {"sept", 9},
                         {"dec", 12}, {"janx", std::nullopt},      {"ju", std::nullopt},     {"januaryy", std::nullopt},
                         {"", std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(month_from_name(c.text), c.month);
  }
}

TEST_F(TypedInput, CellInput) {
  struct Case {
    std::string_view text;
    Value value;
    std::optional<std::string_view> format = std::nullopt;
  };
  // A leading apostrophe makes the rest text and is dropped, while a space after it stays. Other
  // input is trimmed for recognition only: " 42 " is a number, but " hello " keeps its spaces. In
  // "1 1e308/1e-308" the fraction overflows a double, and the cell gets the Num error instead of
  // text.
  const Case kCases[] = {
      {"", Value()},
      {"'TRUE", Value::text_from_str("TRUE")},
      {"'", Value::text_from_str("")},
      {"' 12", Value::text_from_str(" 12")},
      {" true ", Value::boolean(true)},
      {"False", Value::boolean(false)},
      {"#n/a", Value::error(CellError::NA)},
      {" #DIV/0! ", Value::error(CellError::Div0)},
      {"-0", Value::number(0)},
      {"12.5%", Value::number(0.125), fmt::kPercentDecimal},
      {" 42 ", Value::number(42)},
      {"   ", Value::text_from_str("   ")},
      {" hello ", Value::text_from_str(" hello ")},
      {"1 1e308/1e-308", Value::error(CellError::Num)},
      {"TRUEx", Value::text_from_str("TRUEx")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const CellInput in = parse_cell_input(c.text, false);
    EXPECT_EQ(in.value, c.value);
    EXPECT_EQ(in.format, c.format);
    if (in.value.is_number()) {
      // -0.0 equals 0.0 as a double, so the sign needs a check of its own; "-0" must come out as
      // plain zero.
      EXPECT_FALSE(std::signbit(in.value.as_number()));
    }
  }
}

TEST(ParseNumberTrimmed, TrimsUnicodeWhiteSpace) {
  // U+00A0 is a no-break space, which a trim limited to ASCII would leave in place.
  EXPECT_EQ(parse_number_trimmed("\u00A0 12\t"), 12.0);
  // Without a flag the date is read in the 1900 system; the variant below takes the system as an
  // argument.
  EXPECT_EQ(parse_number_trimmed("1/1/1904"), 1462.0);
  EXPECT_EQ(parse_number_trimmed_in("1/1/1904", true), 0.0);
  EXPECT_FALSE(parse_number_trimmed("12 apples"));
}

TEST(ParseNumberValue, PaddingKeepsNumbersNotDates) {
  struct Case {
    std::string_view text;
    std::optional<double> number;
  };
  // Spaces around a number, an amount or a time are ignored, but around a date they make the text
  // no number at all: "2024-01-10" is 45301 and the padded form is refused.
  constexpr Case kCases[] = {
      {" 10 ", 10.0},         {"\u00A0$1,234\t", 1234.0}, {"7.0e0", 7.0},
      {"2024-01-10", 45301.0}, {" 2024-01-10 ", std::nullopt}, {"\t1/2/2024", std::nullopt},
      {" Jan 5, 2024", std::nullopt}, {" 14:30 ", 14.5 / 24}, {"--8", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_number_value(c.text, false), c.number);
  }
  // Typed input trims first, so the same padded date typed into a cell is a date.
  const CellInput typed = parse_cell_input(" 2024-01-10 ", false);
  EXPECT_EQ(typed.value, Value::number(45301.0));
  EXPECT_EQ(typed.format, implied_format::kIsoDate);
}

TEST(ParseNumberValue, CurrencySymbolsBeforeOrAfter) {
  struct Case {
    std::string_view text;
    std::optional<double> number;
  };
  // One symbol is allowed, before or after the number, and one sign on either side of it. A second
  // symbol or sign is refused, as are fractions and times with a symbol and a currency code in
  // letters. Percent still applies, so "€50%" is 0.5.
  constexpr Case kCases[] = {
      {"€100", 100.0},       {"100€", 100.0},        {" €100 ", 100.0},    {"€ 100", 100.0},
      {"100 €", 100.0},      {"-€100", -100.0},      {"€-100", -100.0},    {"-100€", -100.0},
      {"£1,234.50", 1234.5}, {"¥5", 5.0},            {"12.5 ₹", 12.5},     {"₽1e3", 1000.0},
      {"€50%", 0.5},         {"€", std::nullopt},    {"€€5", std::nullopt}, {"-€-5", std::nullopt},
      {"€$5", std::nullopt}, {"€1/2", std::nullopt}, {"€12:30", std::nullopt}, {"5€5", std::nullopt},
      {"EUR 5", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_number_value(c.text, false), c.number);
  }
  // Typed into a cell it stays text: only "$" implies a currency format there.
  EXPECT_TRUE(parse_cell_input("€100", false).value.is_text());
}

TEST(ParseNumberText, HostileInputIsBounded) {
  // 100,000 nested pairs: a reader that called itself once a pair could run out of stack here.
  const std::string parens = std::string(100'000, '(') + "1" + std::string(100'000, ')');
  EXPECT_EQ(parse_number_text(parens, false)->number, 1.0);
  // A long gap before a bad ending, which costs a backtracking reader time that grows with the
  // square of its length.
  const std::string spaces = "1" + std::string(10'000, ' ') + "x";
  EXPECT_FALSE(parse_number_text(spaces, false));
  // The bytes FF and FE never occur in UTF-8, and C3 opens a two-byte character that the text then
  // cuts short.
  const std::string invalid_utf8 = "\xff\xfe 1/2 \xc3";
  EXPECT_FALSE(parse_number_text(invalid_utf8, false));
  const std::string digits(5'000, '9');
  EXPECT_FALSE(parse_number_text(digits, false));  // not finite
  // Too small is treated differently from too large: 1e-5001 lies below the smallest double and
  // reads as 0 instead of being refused.
  EXPECT_EQ(parse_number_text("0." + std::string(5'000, '0') + "1", false)->number, 0.0);
  // Long words are text however they end; a date and time padded within reason still read.
  EXPECT_FALSE(parse_number_text(std::string(20'000, 'x') + " 1/2/2024 9:30", false));
  // The counterpart to the refusals above: a bound on length must leave room for 60 spaces between
  // date and time.
  EXPECT_TRUE(parse_number_text("1/2/2024" + std::string(60, ' ') + "9:30 pm", false));
}

}  // namespace
}  // namespace tabulon::core
