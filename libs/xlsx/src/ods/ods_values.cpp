/*
 * Turns what was read of one spreadsheet cell into a typed value and a style index. ods_cell_value
 * picks a branch by the cell's declared type, hands the value attribute to the matching parser,
 * and pairs the result with style 0 or a style that format_style finds or interns. The parsers
 * return nothing for input they refuse, and the branch then goes to fallback, which keeps text
 * instead and records the notice. The format list, style table, warnings and recent texts belong
 * to the caller and carry over from cell to cell, so the format list must stay with the style
 * table its indices came from.
 */
#include "ods/ods_values.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/model/style.hpp"
#include "workbook/reader_helpers.hpp"

namespace tabulon::xlsx {

namespace {

using core::Value;

constexpr std::string_view kValuesNotice =
    "Some ODS values or formula caches were unsupported or missing; their displayed text (or raw value) was kept "
    "as text. A formula without either is marked [Unavailable ODS formula result].";
constexpr std::string_view kPercentCode = "0.00%";
constexpr std::string_view kDateCode = "yyyy-mm-dd";
constexpr std::string_view kDateTimeCode = "yyyy-mm-dd hh:mm:ss.000";
constexpr std::string_view kDurationCode = "[h]:mm:ss.000";
// Inclusive bound on a duration's magnitude: ods_duration_days tests it before putting the sign
// back, so it limits negative durations as well.
constexpr double kMaxDurationDays = 2'958'465;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is `literal`: the length first, then a compare the compiler inlines (the
// comparison operator was a call, once for each type a cell is not).
template <std::size_t N>
bool is(std::string_view text, const char (&literal)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// Call this at most once per cell: it may move out of the string that input.text views, after
// which the view must not be read. The recent texts come first, since a hit there needs no new
// string at all.
Value text_value(const OdsCellInput& input) {
  if (input.recent_texts != nullptr) return input.recent_texts->get(input.text, input.owned_text);
  if (input.owned_text != nullptr) return Value::text_from_string(std::move(*input.owned_text));
  return Value::text_from_str(input.text);
}

// Empty text is refused, and the callers rely on it: that is what rejects "12." and ".5" as
// seconds, and a duration part with a letter but no number.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

// Digits with an optional point and fraction, at most 15 in all: the whole number and the
// power of ten are exact doubles, so their quotient is the correctly rounded value, as
// `from_chars` gives it, at a fraction of its cost. None for any other text.
std::optional<double> short_decimal(std::string_view text) {
  static constexpr double kPowers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t digits = 0;
  std::size_t count = 0, fraction = 0;
  bool point = false;
  for (const char c : text) {
    if (is_digit(c)) {
      // A very long run wraps around here, which is harmless for an unsigned type because the
      // count check below then refuses the text.
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      // Counts digits after the point: "12.50" ends with digits 1250 and fraction 2, giving 1250 /
      // 100 = 12.5.
      fraction += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone "." and also keeps the table index in range, as fraction can't exceed count.
  if (count == 0 || count > 15) return std::nullopt;
  return static_cast<double>(digits) / kPowers[fraction];
}

// Optional sign, digits with an optional point, optional exponent; the whole text, finite.
std::optional<double> parse_decimal(std::string_view text) {
  // from_chars accepts a leading minus but not a leading plus.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (auto quick = short_decimal(text)) return quick;
  if (text.empty() || !(is_digit(text[0]) || text[0] == '.' || text[0] == '-')) return std::nullopt;
  // Filters characters only, which keeps out spellings such as "inf" that from_chars would read.
  // Their order is settled below: "1-2" passes here, but from_chars stops at the minus and the end
  // check refuses it.
  for (char c : text)
    if (!(is_digit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> two_digits(std::string_view text) {
  if (text.size() != 2 || !is_digit(text[0]) || !is_digit(text[1])) return std::nullopt;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// A run of digits of any length as a number.
std::optional<double> digit_run(std::string_view text) {
  // A long run loses precision and a huge one becomes infinity; ods_duration_days catches that
  // with its finite check.
  if (!all_digits(text)) return std::nullopt;
  double value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// Returns the index of style 0 with just its number format replaced. The list is searched first,
// so each code is interned once per list; a linear scan is enough for the few codes used here.
std::uint32_t format_style(std::string_view code, OdsFormatStyles& formats, model::StyleTable& styles) {
  for (const auto& [known, index] : formats)
    if (known == code) return index;
  model::Style style = styles.get(0);
  style.num_fmt = model::make_format_code(code);
  const std::uint32_t index = styles.intern(std::move(style));
  formats.emplace_back(std::string(code), index);
  return index;
}

// Prefers the displayed text, then the raw attribute, then a marker. A "float" cell with value
// "abc" and text "n/a" becomes "n/a"; with no text it becomes "abc".
OdsCellValue fallback(const OdsCellInput& input, std::vector<std::string>& warnings) {
  add_warning(warnings, std::string(kValuesNotice));
  if (!input.text.empty()) return {text_value(input), 0};
  if (input.value) return {Value::text_from_str(*input.value), 0};
  return {Value::text_from_str(input.has_formula ? "[Unavailable ODS formula result]" : "[Unsupported ODS value]"), 0};
}

}  // namespace

Value OdsRecentTexts::get(std::string_view text, std::string* owned) {
  // Must run at most once per call, and `text` must not be read after it, since moving `owned` may
  // change the bytes `text` views.
  const auto make = [&] { return owned != nullptr ? Value::text_from_string(std::move(*owned)) : Value::text_from_str(text); };
  if (text.size() > kLongest) return make();
  // Each text has one possible slot, so a colliding text simply replaces the one there; the full
  // compare below keeps a collision from returning the wrong text. On a hit `owned` is left
  // untouched.
  Value& slot = slots_[std::hash<std::string_view>{}(text) % slots_.size()];
  if (slot.is_text() && slot.as_text() == text) return slot;
  slot = make();
  return slot;
}

OdsCellValue ods_cell_value(const OdsCellInput& input, OdsFormatStyles& formats, model::StyleTable& styles,
                            std::vector<std::string>& warnings) {
  if (!input.value_type) {
    // Without a type there is no telling what the saved result was, so a formula gets the notice
    // even when its text is kept.
    if (input.has_formula) return fallback(input, warnings);
    if (!input.text.empty()) return {text_value(input), 0};
    return {Value(), 0};
  }
  const std::string_view type = *input.value_type;
  if (is(type, "void")) {
    if (input.has_formula) return fallback(input, warnings);
    return {Value(), 0};
  }
  if (is(type, "float") || is(type, "currency") || is(type, "percentage")) {
    // The number is stored as written, so a percentage of "0.125" stays 0.125 and its format shows
    // 12.50%. Currency keeps style 0, like a plain float.
    if (input.value)
      if (auto number = parse_decimal(*input.value))
        return {Value::number(*number), is(type, "percentage") ? format_style(kPercentCode, formats, styles) : 0};
    return fallback(input, warnings);
  }
  if (is(type, "date")) {
    if (input.value)
      if (auto date = ods_date_value(*input.value)) return {Value::number(date->first), format_style(date->second, formats, styles)};
    return fallback(input, warnings);
  }
  if (is(type, "time")) {
    if (input.value)
      if (auto days = ods_duration_days(*input.value)) return {Value::number(*days), format_style(kDurationCode, formats, styles)};
    return fallback(input, warnings);
  }
  if (is(type, "boolean")) {
    // An absent value equals none of these literals and so reaches the fallback.
    if (input.value == "true" || input.value == "1") return {Value::boolean(true), 0};
    if (input.value == "false" || input.value == "0") return {Value::boolean(false), 0};
    return fallback(input, warnings);
  }
  if (is(type, "string")) {
    // The attribute wins over the paragraphs. No owned string is passed because owned_text holds
    // the paragraphs' text, not this value.
    if (input.value)
      return {input.recent_texts != nullptr ? input.recent_texts->get(*input.value, nullptr)
                                            : Value::text_from_str(*input.value),
              0};
    // No paragraph means the formula has no saved result, whereas an empty paragraph is a real
    // result, the empty string.
    if (input.paragraphs == 0 && input.has_formula) return fallback(input, warnings);
    return {text_value(input), 0};
  }
  return fallback(input, warnings);
}

// Takes no sign or exponent, and a second point fails the digit check on the fraction. There is no
// upper limit here; ods_date_value applies its own.
std::optional<double> parse_ods_seconds(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    if (!all_digits(text)) return std::nullopt;
  } else if (!all_digits(text.substr(0, dot)) || !all_digits(text.substr(dot + 1))) {
    return std::nullopt;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::pair<double, std::string_view>> ods_date_value(std::string_view text) {
  const std::size_t t = text.find('T');
  // Without a "T" the position is npos, and substr then takes the whole text.
  const std::string_view date = text.substr(0, t);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const std::string_view year_text = date.substr(0, 4);
  if (!all_digits(year_text)) return std::nullopt;
  const int year = std::stoi(std::string(year_text));
  const auto month = two_digits(date.substr(5, 2));
  const auto day = two_digits(date.substr(8, 2));
  // The month must be checked before it indexes kDays below.
  if (!month || !day || year < 1900 || year > 9999 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 1900 is not a leap year by this rule, so 1900-02-29 is refused, while 2000-02-29 is accepted.
  if (*day > kDays[*month - 1] + (*month == 2 && leap ? 1 : 0)) return std::nullopt;
  const auto serial = core::date_to_serial(false, year, *month, *day);
  if (!serial) return std::nullopt;
  if (t == std::string_view::npos) return std::pair{*serial, kDateCode};
  const std::string_view time = text.substr(t + 1);
  const std::size_t c1 = time.find(':');
  // Exactly two colons are required. When the first is missing, npos is passed on, because npos +
  // 1 would wrap to 0 and restart the search.
  const std::size_t c2 = c1 == std::string_view::npos ? c1 : time.find(':', c1 + 1);
  if (c2 == std::string_view::npos || time.find(':', c2 + 1) != std::string_view::npos) return std::nullopt;
  const auto hours = two_digits(time.substr(0, c1));
  const auto minutes = two_digits(time.substr(c1 + 1, c2 - c1 - 1));
  const std::string_view seconds_text = time.substr(c2 + 1);
  // Requires two whole-second digits: "05.5" is taken, "5.5" is not. A trailing zone letter, as in
  // "00Z", is refused here too.
  if (seconds_text.substr(0, seconds_text.find('.')).size() != 2) return std::nullopt;
  const auto seconds = parse_ods_seconds(seconds_text);
  if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds >= 60) return std::nullopt;
  // The time is added as a fraction of a day: 06:00:00 is 21600 / 86400 = 0.25.
  return std::pair{*serial + (*hours * 3600.0 + *minutes * 60.0 + *seconds) / 86400.0, kDateTimeCode};
}

// Cuts the parts off the front in the order D, T, H, M, S and sums them as seconds. Whatever
// precedes a letter must be digits, so "PT5M3H" fails on "5M3", and years and months are refused.
// "P1DT2H" gives 86400 + 7200 = 93600 seconds. Hours and minutes may exceed 23 and 59.
std::optional<double> ods_duration_days(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (!text.starts_with('P')) return std::nullopt;
  text.remove_prefix(1);
  double seconds = 0;
  bool done = false;
  if (const std::size_t d = text.find('D'); d != std::string_view::npos) {
    const auto days = digit_run(text.substr(0, d));
    if (!days) return std::nullopt;
    seconds += *days * 86400;
    text.remove_prefix(d + 1);
    // "P1D" is complete without a time part, but "P1DT" is not: its "T" is still left and must be
    // followed by at least one part.
    done = text.empty();
  }
  if (!done) {
    if (!text.starts_with('T')) return std::nullopt;
    text.remove_prefix(1);
    bool any = false;
    if (const std::size_t h = text.find('H'); h != std::string_view::npos) {
      const auto hours = digit_run(text.substr(0, h));
      if (!hours) return std::nullopt;
      seconds += *hours * 3600;
      text.remove_prefix(h + 1);
      any = true;
    }
    if (const std::size_t m = text.find('M'); m != std::string_view::npos) {
      const auto minutes = digit_run(text.substr(0, m));
      if (!minutes) return std::nullopt;
      seconds += *minutes * 60;
      text.remove_prefix(m + 1);
      any = true;
    }
    if (const std::size_t s = text.find('S'); s != std::string_view::npos) {
      const auto secs = parse_ods_seconds(text.substr(0, s));
      if (!secs) return std::nullopt;
      seconds += *secs;
      text.remove_prefix(s + 1);
      any = true;
    }
    // Leftover characters mean an unknown or misplaced part, or a number without its letter, as in
    // "PT5".
    if (!any || !text.empty()) return std::nullopt;
  }
  const double days = seconds / 86400;
  if (!std::isfinite(days) || days > kMaxDurationDays) return std::nullopt;
  return negative ? -days : days;
}

}  // namespace tabulon::xlsx
