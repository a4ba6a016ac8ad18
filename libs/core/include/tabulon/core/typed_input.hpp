// Typed input: what a user types into a cell becomes a value, and a number's shape implies
// a number format ("$4.50" -> 4.5 with "\"$\"#,##0.00", "3/15/2024" -> a date serial).
//
//   CellInput in = parse_cell_input("12.5%", false);   // 0.125, format "0.00%"
//   auto n = parse_number_trimmed(" 1,234 ");          // 1234
//   auto v = parse_number_value(" 2024-01-10 ", false); // none: a padded date is text
//   auto t = parse_time_text("9:30 pm");               // 0.8958..., has_ampm
#pragma once

#include <optional>
#include <string_view>

#include "tabulon/core/value.hpp"

namespace tabulon::core {

/// The number-format codes that typed input implies (no code means General).
namespace implied_format {
inline constexpr std::string_view kThousands = "#,##0";
inline constexpr std::string_view kThousandsDecimal = "#,##0.00";
inline constexpr std::string_view kScientific = "0.00E+00";
inline constexpr std::string_view kPercent = "0%";
inline constexpr std::string_view kPercentDecimal = "0.00%";
inline constexpr std::string_view kCurrency = "\"$\"#,##0";
inline constexpr std::string_view kCurrencyDecimal = "\"$\"#,##0.00";
inline constexpr std::string_view kFraction = "# ?/?";
inline constexpr std::string_view kTimeHm = "h:mm";
inline constexpr std::string_view kTimeHmAmPm = "h:mm AM/PM";
inline constexpr std::string_view kTimeHms = "h:mm:ss";
inline constexpr std::string_view kTimeHmsAmPm = "h:mm:ss AM/PM";
inline constexpr std::string_view kElapsed = "[h]:mm:ss";
inline constexpr std::string_view kDayMonth = "d-mmm";
inline constexpr std::string_view kMonthYear = "mmm-yy";
inline constexpr std::string_view kIsoDate = "yyyy-mm-dd";
inline constexpr std::string_view kMonthDayYear = "m/d/yyyy";
inline constexpr std::string_view kDayMonthYear = "d-mmm-yy";
inline constexpr std::string_view kDateTime = "m/d/yyyy h:mm";
}  // namespace implied_format

/// A number read from text and the format its shape implies (one of implied_format, or none).
struct ParsedNumber {
  double number = 0.0;
  std::optional<std::string_view> format;
};

/// A time of day read from text.
struct ParsedTime {
  double fraction = 0.0;     // of a day; 24 hours or more give 1 or more
  bool has_seconds = false;  // three parts
  bool has_ampm = false;     // a.m./p.m. suffix
};

/// A date read from text: its whole-day serial and implied format.
struct ParsedDate {
  double serial = 0.0;
  std::string_view format;
};

/// What typed cell input becomes: the value and, for numbers, the implied format.
struct CellInput {
  Value value;
  std::optional<std::string_view> format;
};

/// Reads typed cell input: empty, 'text, TRUE/FALSE, an error text, a number (with its
/// implied format) or else the text as typed.
CellInput parse_cell_input(std::string_view text, bool uses_1904);
/// Reads a number in any typed shape (plain, thousands, currency, percent, fraction, time,
/// date, date and time). Does not trim the whole text.
std::optional<ParsedNumber> parse_number_text(std::string_view text, bool uses_1904);
/// Trims Unicode white space, then parse_number_text in the 1900 system; the number only.
std::optional<double> parse_number_trimmed(std::string_view text);
/// A plain decimal literal and nothing else: optional sign, digits with an optional point
/// ("5." and ".5" too), optional exponent; too large reads as an infinity, too small as 0.
std::optional<double> parse_decimal_literal(std::string_view text) noexcept;
/// parse_number_trimmed in the given date system.
std::optional<double> parse_number_trimmed_in(std::string_view text, bool uses_1904);
/// The number a text value stands for where a formula needs one (arguments, arithmetic,
/// VALUE): as parse_number_trimmed_in, except that white space may pad a number, a
/// fraction or a time but not a date (" 10 " is 10, " 2024-01-10 " is no number), and a
/// plain number may have a currency symbol of number formats before or after it ("€100",
/// "100 €", "-£5"; typed input keeps only "$").
std::optional<double> parse_number_value(std::string_view text, bool uses_1904);
/// Reads "9:30", "9:30:15", "25:00", "9 am", "9:30p", "12:30 pm".
std::optional<ParsedTime> parse_time_text(std::string_view text);
/// Reads month-first and year-first numeric dates and dates with English month names.
std::optional<ParsedDate> parse_date_text(std::string_view text, bool uses_1904);
/// "jan", "Janu", "JANUARY" -> 1; at least three letters, a prefix of an English month name.
std::optional<int> month_from_name(std::string_view text) noexcept;

}  // namespace tabulon::core
