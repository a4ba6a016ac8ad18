/*
 * Turns text into numbers and cell values, together with the number format that the way of writing
 * implies. parse_number_text peels off parentheses, and parse_unwrapped then tries plain number,
 * mixed fraction, time, date and date with time; the first form that fits wins. parse_number_value
 * adds currency symbols other than the dollar and refuses padded dates, while parse_cell_input
 * puts booleans and errors before numbers and falls back to text. The inner parsers read the first
 * character unchecked, so the public functions test for empty text before calling them.
 */
#include "tabulon/core/typed_input.hpp"

#include <cmath>
#include <string>

#include "tabulon/core/unicode.hpp"
#include "text_scan.hpp"

namespace tabulon::core {
namespace {

using detail::is_ascii_digit;

// Steps of the plain-number reading that can fail over to the fraction, time and date forms.
std::optional<ParsedNumber> parse_plain_number(std::string_view text) {
  // The text must not be empty, since front() is read at once. A minus may stand on either side of
  // the dollar sign, "-$5" or "$-5", but a plus only before it: "$+5" fails at the first-character
  // test below.
  bool negative = false;
  bool currency = false;
  std::string_view rest = text;
  if (rest.front() == '-' || rest.front() == '+') {
    negative = rest.front() == '-';
    rest = trim_white_space_start(rest.substr(1));
    if (!rest.empty() && rest.front() == '$') {
      currency = true;
      rest = trim_white_space_start(rest.substr(1));
    }
  } else if (rest.front() == '$') {
    currency = true;
    rest = trim_white_space_start(rest.substr(1));
    if (!rest.empty() && rest.front() == '-') {
      negative = true;
      rest.remove_prefix(1);
    }
  }
  if (rest.empty()) return std::nullopt;

  bool percent = false;
  // White space may stand between the number and the sign, so "12 %" reads as 0.12. A lone "%"
  // leaves nothing and is refused.
  if (rest.back() == '%') {
    percent = true;
    rest = trim_white_space_end(rest.substr(0, rest.size() - 1));
    if (rest.empty()) return std::nullopt;
  }

  bool thousands = false;
  std::string grouped;  // the normalised text when separators were removed
  std::string_view normalised = rest;
  if (rest.find(',') != std::string_view::npos) {
    const std::size_t point = rest.find('.');
    // Only the part before the point is grouped. A comma after the point is carried over and then
    // fails the character test, so "1.234,5" is refused.
    const std::string_view integer = rest.substr(0, point);
    std::size_t group_start = 0;
    bool first_group = true;
    while (true) {
      const std::size_t comma = integer.find(',', group_start);
      const std::size_t group_end = comma == std::string_view::npos ? integer.size() : comma;
      const std::size_t length = group_end - group_start;
      // The first group has 1 to 3 characters and the later ones exactly 3: "1,234,567" passes,
      // while "12,34" and ",123" are refused.
      if (first_group ? (length < 1 || length > 3) : length != 3) return std::nullopt;
      grouped.append(integer.substr(group_start, length));
      first_group = false;
      if (comma == std::string_view::npos) break;
      group_start = comma + 1;
    }
    if (point != std::string_view::npos) grouped.append(rest.substr(point));
    // Set only after the last append, because an append may move the buffer that this view points
    // into.
    normalised = grouped;
    thousands = true;
  }

  if (normalised.empty()) return std::nullopt;
  for (char c : normalised) {
    if (!is_ascii_digit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
  }
  // The leading sign is already gone, but parse_decimal would accept another one. This test
  // refuses "--5".
  if (!is_ascii_digit(normalised.front()) && normalised.front() != '.') return std::nullopt;
  auto number = detail::parse_decimal(normalised);
  // A number too large for a double is refused here instead of being returned as an infinity.
  if (!number || !std::isfinite(*number)) return std::nullopt;

  double value = *number;
  if (percent) value /= 100.0;
  if (negative) value = -value;
  const bool has_point = normalised.find('.') != std::string_view::npos;
  std::optional<std::string_view> format;
  // With several marks the first match decides the format, while the value reflects them all:
  // "$5%" is 0.05 in a currency format, and "1,234%" is 12.34 in a percent format.
  if (currency) {
    format = has_point ? implied_format::kCurrencyDecimal : implied_format::kCurrency;
  } else if (percent) {
    format = has_point ? implied_format::kPercentDecimal : implied_format::kPercent;
  } else if (normalised.find_first_of("eE") != std::string_view::npos) {
    format = implied_format::kScientific;
  } else if (thousands) {
    format = has_point ? implied_format::kThousandsDecimal : implied_format::kThousands;
  }
  return ParsedNumber{value, format};
}

// "1 1/2", "-1 1/2", "0 3/4".
std::optional<ParsedNumber> parse_mixed_fraction(std::string_view text) {
  const std::size_t space = text.find(' ');
  // A bare "1/2" has no space, so it is left for the time and date forms.
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view whole_text = text.substr(0, space);
  while (!whole_text.empty() && whole_text.front() == '-') whole_text.remove_prefix(1);
  const auto whole = detail::parse_decimal(whole_text);
  if (!whole) return std::nullopt;
  const std::string_view fraction = trim_white_space(text.substr(space + 1));
  const std::size_t slash = fraction.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto numerator = detail::parse_decimal(fraction.substr(0, slash));
  const auto denominator = detail::parse_decimal(fraction.substr(slash + 1));
  // A zero denominator is refused before the division below.
  if (!numerator || !denominator || !std::isfinite(*whole) || *denominator == 0.0) return std::nullopt;
  double value = *whole + *numerator / *denominator;
  // The sign belongs to the whole sum: "-1 1/2" is 1 + 0.5, then negated to -1.5. Adding the
  // fraction to -1 would give -0.5.
  if (text.front() == '-' && space != 0) value = -value;
  return ParsedNumber{value, implied_format::kFraction};
}

std::string_view time_format(const ParsedTime& time) noexcept {
  // A fraction of 1.0 or more is a full day or longer, so the elapsed format is chosen before
  // seconds or AM/PM are considered.
  if (time.fraction >= 1.0) return implied_format::kElapsed;
  if (time.has_seconds) return time.has_ampm ? implied_format::kTimeHmsAmPm : implied_format::kTimeHms;
  return time.has_ampm ? implied_format::kTimeHmAmPm : implied_format::kTimeHm;
}

// "3/15/2024 9:30 pm": the first space that splits the text into a date and a time.
std::optional<ParsedNumber> parse_date_time(std::string_view text, bool uses_1904) {
  // The halves may contain spaces themselves, so a split that does not parse moves on to the next
  // space rather than ending the search.
  for (std::size_t space = text.find(' '); space != std::string_view::npos; space = text.find(' ', space + 1)) {
    const auto date = parse_date_text(text.substr(0, space), uses_1904);
    if (!date) continue;
    const auto time = parse_time_text(text.substr(space + 1));
    if (!time) continue;
    return ParsedNumber{date->serial + time->fraction, implied_format::kDateTime};
  }
  return std::nullopt;
}

// Longer than any date, time or both that the forms read ("Sep 30, 2026 11:59:59.5 PM" is 25):
// such a text is no date, and is not split at each of its spaces to find one, which made a
// long typed text cost the square of its length.
constexpr std::size_t kMaxDateTimeText = 128;

std::optional<ParsedNumber> parse_unwrapped(std::string_view text, bool uses_1904) {
  if (auto plain = parse_plain_number(text)) return plain;
  if (auto fraction = parse_mixed_fraction(text)) return fraction;
  // This test comes after the numeric forms, so a number with more than 128 characters is still
  // read.
  if (text.size() > kMaxDateTimeText) return std::nullopt;
  if (auto time = parse_time_text(text)) return ParsedNumber{time->fraction, time_format(*time)};
  if (auto date = parse_date_text(text, uses_1904)) return ParsedNumber{date->serial, date->format};
  return parse_date_time(text, uses_1904);
}

// The implied formats that only the date forms give (times and numbers have their own).
bool is_date_format(std::optional<std::string_view> format) noexcept {
  // No format means a plain number such as "45000", which is not treated as a date.
  if (!format) return false;
  constexpr std::string_view kDateFormats[] = {
      implied_format::kDayMonth,    implied_format::kMonthYear,     implied_format::kIsoDate,
      implied_format::kMonthDayYear, implied_format::kDayMonthYear, implied_format::kDateTime,
  };
  for (const std::string_view date : kDateFormats) {
    if (*format == date) return true;
  }
  return false;
}

// The currency symbols of number formats other than "$", which the plain reading takes
// itself. A formula reads a number with one of them before or after it: "€100", "100 €",
// "-€5", "€-5".
constexpr std::string_view kCurrencySymbols[] = {"€", "£", "¥", "¢", "₹", "₽", "₩", "₪", "₫", "฿"};

// Takes non-empty, trimmed text. A sign before the symbol is handled here and one after it by
// parse_plain_number, so "-€5" and "€-5" both give -5.
std::optional<double> parse_currency_number(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (rest.front() == '-' || rest.front() == '+') {
    negative = rest.front() == '-';
    rest = trim_white_space_start(rest.substr(1));
  }
  bool symbol = false;
  // One symbol is removed, from the start or the end. A second one stays in the rest, where the
  // plain reading refuses it, as in "€5£".
  for (const std::string_view sign : kCurrencySymbols) {
    if (rest.starts_with(sign)) {
      rest = trim_white_space(rest.substr(sign.size()));
    } else if (rest.ends_with(sign)) {
      rest = trim_white_space(rest.substr(0, rest.size() - sign.size()));
    } else {
      continue;
    }
    symbol = true;
    break;
  }
  if (!symbol || rest.empty()) return std::nullopt;
  // A minus before the symbol rules out another sign after it: "-€-5" is refused.
  if (negative && (rest.front() == '-' || rest.front() == '+')) return std::nullopt;
  // Only the plain forms: no second currency sign, fraction, time or date.
  const auto parsed = parse_plain_number(rest);
  // The plain reading accepts a dollar sign, which shows only in the format it returns. That is
  // how "€$5" is caught.
  if (!parsed || parsed->format == implied_format::kCurrency || parsed->format == implied_format::kCurrencyDecimal) {
    return std::nullopt;
  }
  return negative ? -parsed->number : parsed->number;
}

}  // namespace

// Expects text without outer white space, because the parentheses must be the first and last
// characters. Each pair flips the sign: "(5)" is -5, "((5))" is 5 and "(-5)" is 5.
std::optional<ParsedNumber> parse_number_text(std::string_view text, bool uses_1904) {
  // Enclosing parentheses negate; nested ones are peeled in a loop, not by recursion.
  bool negate = false;
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = trim_white_space(text.substr(1, text.size() - 2));
    negate = !negate;
  }
  // Also reached from "()" once the pair is peeled off.
  if (text.empty()) return std::nullopt;
  auto parsed = parse_unwrapped(text, uses_1904);
  if (parsed && negate) parsed->number = -parsed->number;
  return parsed;
}

std::optional<double> parse_number_trimmed(std::string_view text) { return parse_number_trimmed_in(text, false); }

std::optional<double> parse_decimal_literal(std::string_view text) noexcept { return detail::parse_decimal(text); }

std::optional<double> parse_number_trimmed_in(std::string_view text, bool uses_1904) {
  const auto parsed = parse_number_text(trim_white_space(text), uses_1904);
  if (!parsed) return std::nullopt;
  return parsed->number;
}

std::optional<double> parse_number_value(std::string_view text, bool uses_1904) {
  const std::string_view trimmed = trim_white_space(text);
  const auto parsed = parse_number_text(trimmed, uses_1904);
  // The currency reading is tried only after the other forms have failed, and not on empty text,
  // since it reads the first character unchecked.
  if (!parsed) return trimmed.empty() ? std::nullopt : parse_currency_number(trimmed);
  // A formula reads a date from its text only when nothing pads it; typed input trims first.
  if (trimmed.size() != text.size() && is_date_format(parsed->format)) return std::nullopt;
  return parsed->number;
}

// The order of the tests decides what a text becomes. Matching uses the trimmed text, but a text
// that matches nothing is stored with its spaces.
CellInput parse_cell_input(std::string_view text, bool uses_1904) {
  if (text.empty()) return {};
  // A leading apostrophe forces text and is itself dropped: "'12" is stored as the text "12".
  if (text.front() == '\'') return {Value::text_from_str(text.substr(1)), std::nullopt};
  const std::string_view trimmed = trim_white_space(text);
  if (eq_ignore_ascii_case(trimmed, "TRUE")) return {Value::boolean(true), std::nullopt};
  if (eq_ignore_ascii_case(trimmed, "FALSE")) return {Value::boolean(false), std::nullopt};
  if (const auto error = CellError::from_text(trimmed)) return {Value::error(*error), std::nullopt};
  if (const auto parsed = parse_number_text(trimmed, uses_1904)) {
    // The plain reading refuses overflow, but a fraction can still reach an infinity: in "1
    // 1e999/2" the numerator is infinite. Such a number becomes an error value.
    if (!std::isfinite(parsed->number)) return {Value::error(CellError::Num), std::nullopt};
    const double number = parsed->number == 0.0 ? 0.0 : parsed->number;  // no negative zero
    return {Value::number(number), parsed->format};
  }
  return {Value::text_from_str(text), std::nullopt};
}

}  // namespace tabulon::core
