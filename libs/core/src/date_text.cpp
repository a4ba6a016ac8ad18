// Reading times and dates as typed: "9:30 pm", "3/15/2024", "15-Mar-2024", "March 15, 2024".
#include <array>
#include <cmath>
#include <string>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "text_scan.hpp"

namespace tabulon::core {
namespace {

// Names are lower case because month_from_name lowers only the typed text, and their order gives
// the month number, index plus one.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// At most this many parts are kept; a text with more only needs to be known as "too many".
constexpr std::size_t kMaxParts = 4;

struct Parts {
  std::array<std::string_view, kMaxParts> items;
  std::size_t count = 0;  // kMaxParts means "kMaxParts or more"
};

// Splits at any of the separators, keeping empty parts, each part trimmed.
Parts split_keep_empty(std::string_view text, std::string_view separators) {
  Parts parts;
  std::size_t start = 0;
  while (parts.count < kMaxParts) {
    const std::size_t end = text.find_first_of(separators, start);
    // With no separator left, end is npos and substr takes the rest. "1//2" gives "1", "" and "2",
    // and an empty text gives one empty part. Splitting stops at the fourth part, so what follows
    // it is never looked at.
    parts.items[parts.count++] = trim_white_space(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Splits at spaces and commas, dropping empty pieces.
Parts split_words(std::string_view text) {
  Parts parts;
  std::size_t start = 0;
  // After a trailing separator start equals text.size(), where substr still gives an empty piece
  // instead of throwing.
  while (start <= text.size() && parts.count < kMaxParts) {
    const std::size_t end = text.find_first_of(" ,", start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
    // The comma and the space in "March 15, 2024" leave an empty piece between them; dropping it
    // leaves the three words the caller counts.
    if (!piece.empty()) parts.items[parts.count++] = piece;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// A date field read as an integer (white space around it ignored).
std::optional<std::int64_t> date_integer(std::string_view text) noexcept {
  return detail::parse_int64(trim_white_space(text));
}

// A year written with one or two characters is in 1930 to 2029.
std::int64_t expand_two_digit_year(std::int64_t year, std::string_view year_text) noexcept {
  // The characters typed decide, not the value: "24" becomes 2024 and "30" becomes 1930, while
  // "0024" stays 24 and is then refused by make_date.
  if (trim_white_space(year_text).size() >= 3) return year;
  return year >= 30 ? year + 1900 : year + 2000;
}

// Every date shape ends here, so the range checks live in one place. The format is only passed
// through, to tell the caller which shape was typed.
std::optional<ParsedDate> make_date(bool uses_1904, std::int64_t year, std::int64_t month, std::int64_t day,
                                    std::string_view format) {
  // The month is checked before days_in_month is asked about it. Years before 1900 are refused in
  // both date systems.
  if (day < 1 || year < 1900 || month < 1 || month > 12) return std::nullopt;
  if (day > days_in_month(uses_1904, year, month)) return std::nullopt;
  const auto serial = date_to_serial(uses_1904, year, month, day);
  if (!serial) return std::nullopt;
  return ParsedDate{*serial, format};
}

// Day, month name and year in either order ("15 Mar 2024", "March 15, 2024").
std::optional<ParsedDate> parse_worded_date(std::string_view text, bool uses_1904) {
  const Parts words = split_words(text);
  if (words.count != 3) return std::nullopt;
  const auto& q = words.items;
  // The year has to be the last word; only the day and the month may change places.
  const auto year = date_integer(q[2]);
  if (!year) return std::nullopt;
  const std::int64_t full_year = expand_two_digit_year(*year, q[2]);
  // Month first is tried before day first. If the first word is a month but the second is no
  // integer, the code below fails too, since its day would be that same first word.
  if (const auto month = month_from_name(q[0])) {
    if (const auto day = date_integer(q[1])) {
      return make_date(uses_1904, full_year, *month, *day, implied_format::kDayMonthYear);
    }
  }
  const auto day = date_integer(q[0]);
  const auto month = month_from_name(q[1]);
  if (!day || !month) return std::nullopt;
  return make_date(uses_1904, full_year, *month, *day, implied_format::kDayMonthYear);
}

}  // namespace

std::optional<int> month_from_name(std::string_view text) noexcept {
  // Any prefix of three letters or more counts, so "sep", "sept" and "september" all give 9. Two
  // letters could be ambiguous ("ma" begins March and May); from three on, no two names share a
  // prefix, so the first match is the only one.
  if (text.size() <= 2) return std::nullopt;
  for (std::size_t month = 0; month < kMonthNames.size(); ++month) {
    const std::string_view name = kMonthNames[month];
    // A text longer than the name can't be its prefix, and skipping it here keeps name[i] in range
    // below.
    if (text.size() > name.size()) continue;
    bool prefix = true;
    for (std::size_t i = 0; i < text.size() && prefix; ++i) prefix = ascii_lower(text[i]) == name[i];
    if (prefix) return static_cast<int>(month + 1);
  }
  return std::nullopt;
}

// Takes off an am or pm marker, splits the rest at colons into hours, minutes and seconds, and
// returns them as a fraction of a day. Without a marker the hours may pass 24, so "30:00" gives
// 1.25.
std::optional<ParsedTime> parse_time_text(std::string_view text) {
  std::string_view t = trim_white_space(text);
  ParsedTime out;
  bool pm = false;
  auto ends_with = [&t](std::string_view suffix) {
    return t.size() >= suffix.size() &&
           eq_ignore_ascii_case(t.substr(t.size() - suffix.size()), suffix);
  };
  std::size_t suffix = 0;
  if (ends_with("am")) {
    suffix = 2;
  } else if (ends_with("a")) {
    suffix = 1;
  } else if (ends_with("pm")) {
    suffix = 2, pm = true;
  } else if (ends_with("p")) {
    suffix = 1, pm = true;
  }
  if (suffix > 0) {
    t = trim_white_space(t.substr(0, t.size() - suffix));
    out.has_ampm = true;
  }

  std::array<std::string_view, 3> parts;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    // Tested before the store, so a fourth part returns here instead of being written past the
    // array.
    if (count == parts.size()) return std::nullopt;  // more than three parts
    const std::size_t colon = t.find(':', start);
    parts[count++] = t.substr(start, colon == std::string_view::npos ? colon : colon - start);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // A bare number is not a time: "9" is refused, while "9 pm" is read with minutes and seconds
  // left at 0.
  if (count == 1 && !out.has_ampm) return std::nullopt;
  double fields[3] = {0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i].empty()) return std::nullopt;
    const auto field = detail::parse_decimal(parts[i]);
    if (!field) return std::nullopt;
    fields[i] = *field;
  }
  double hours = fields[0];
  const double minutes = fields[1];
  const double seconds = fields[2];
  if (hours < 0.0 || minutes < 0.0 || seconds < 0.0 || minutes >= 60.0 || seconds >= 60.0) return std::nullopt;
  if (!out.has_ampm) {
    if (hours >= 10'000.0) return std::nullopt;
  } else {
    // On the twelve-hour clock 12 counts as 0 before pm adds its half day: 12 am is hour 0, 12 pm
    // is hour 12 and 9 pm is hour 21.
    if (hours > 12.0) return std::nullopt;
    if (hours == 12.0) hours = 0.0;
    if (pm) hours += 12.0;
  }
  // For "9:30 pm" this is (21 * 3600 + 30 * 60) / 86400 = 77400 / 86400, about 0.896.
  out.fraction = (hours * 3'600.0 + minutes * 60.0 + seconds) / 86'400.0;
  out.has_seconds = count == 3;
  return out;
}

// Tries the shapes with two or three separated parts, then the worded one. A shape that matches
// but names no real date returns none at once through make_date; only a text matching no shape
// goes on to the next.
std::optional<ParsedDate> parse_date_text(std::string_view text, bool uses_1904) {
  std::string_view s = text;
  while (!s.empty() && s.back() == ',') s.remove_suffix(1);
  const Parts parts = split_keep_empty(s, "/-.");
  const auto& p = parts.items;

  if (parts.count == 2) {
    const auto a = date_integer(p[0]);
    const auto b = date_integer(p[1]);
    // Two numbers are month then day when both fit, so "3/15" is March 15 of the current year.
    // "3/2024" fails the day range and, having four characters, becomes March 1, 2024.
    if (a && b && *a >= 1 && *a <= 12) {
      if (*b >= 1 && *b <= 31) {
        const std::int64_t year = current_year();
        return make_date(uses_1904, year, *a, *b, implied_format::kDayMonth);
      }
      if (p[1].size() == 4) {
        if (*b < 1900) return std::nullopt;
        return make_date(uses_1904, *b, *a, 1, implied_format::kMonthYear);
      }
    }
    if (a) {
      if (const auto month = month_from_name(p[1])) {
        return make_date(uses_1904, current_year(), *month, *a, implied_format::kDayMonth);
      }
    }
    // After a month name the number is a year, not a day: "Mar-15" is March 1, 2015, while
    // "15-Mar" was taken above as a day.
    if (b) {
      if (const auto month = month_from_name(p[0])) {
        const std::int64_t year = expand_two_digit_year(*b, p[1]);
        return make_date(uses_1904, year, *month, 1, implied_format::kMonthYear);
      }
    }
  } else if (parts.count == 3) {
    const auto p0 = date_integer(p[0]);
    const auto p1 = date_integer(p[1]);
    const auto p2 = date_integer(p[2]);
    if (p0 && p1 && p2) {
      // Four characters in the first part mean year, month, day, as in "2024-03-15". Otherwise the
      // month comes first, and "15/3/2024" is refused as month 15 rather than tried again with the
      // day first.
      if (p[0].size() == 4) return make_date(uses_1904, *p0, *p1, *p2, implied_format::kIsoDate);
      return make_date(uses_1904, expand_two_digit_year(*p2, p[2]), *p0, *p1, implied_format::kMonthDayYear);
    }
    if (p0 && p2) {
      if (const auto month = month_from_name(p[1])) {
        return make_date(uses_1904, expand_two_digit_year(*p2, p[2]), *month, *p0, implied_format::kDayMonthYear);
      }
    }
  }
  // The whole text is split anew at spaces and commas, so "March 15, 2024", a single part above,
  // is read here.
  return parse_worded_date(s, uses_1904);
}

}  // namespace tabulon::core
