/*
 * Renders a serial under a date section by splitting it once into a whole day and milliseconds,
 * rounded to the finest time unit the section shows. Every field is then derived from that one
 * rounded pair, so the clock, elapsed and calendar parts agree with each other. The tokens are
 * finally walked in order, appending text for each and noting where the fill goes.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/numeric.hpp"
#include "tabulon/numfmt/section_render.hpp"

namespace tabulon::numfmt {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMsPerHour = 3'600'000;
constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::size_t kMaxFieldWidth = 20;

// A number with leading zeros to `width` digits.
void append_padded(std::string& out, std::int64_t n, std::size_t width) {
  // An int64 has at most 19 digits, so the buffer is large enough and the conversion's error code
  // is not checked. Width is a minimum: 125 at width 2 stays "125".
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n < 0 ? 0 : n).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

void append_counted(std::string& out, std::int64_t n, std::uint8_t count) {
  append_padded(out, n, count <= 1 ? 1 : std::min<std::size_t>(count, kMaxFieldWidth));
}

bool has_field(const FormatSection& s, auto pred) {
  return std::any_of(s.tokens.begin(), s.tokens.end(),
                     [&](const FormatToken& t) { return t.kind == TokenKind::DateTime && pred(t.field); });
}

// The widest fraction in the section sets the unit: "ss" gives 1000, "ss.0" 100, "ss.00" 10, and
// three or more places 1.
std::int64_t time_unit_ms(const FormatSection& s) {
  int places = 0;
  for (const auto& t : s.tokens) {
    if (t.kind == TokenKind::DateTime && t.field == DateTimeField::FractionalSecond) {
      places = std::max<int>(places, t.count);
    }
  }
  return places == 0 ? 1000 : places == 1 ? 100 : places == 2 ? 10 : 1;
}

std::string_view name_prefix(std::string_view name, std::size_t letters) { return name.substr(0, letters); }

}  // namespace

std::optional<SectionText> render_date_section(const FormatSection& section, double serial, bool date1904) {
  // One past the last serial, so that times during the last day still pass. The finite test is
  // needed because NaN would slip through both comparisons.
  const double limit = (date1904 ? core::kMaxSerial1904 : core::kMaxSerial1900) + 1;
  if (!std::isfinite(serial) || serial < 0 || serial >= limit) return std::nullopt;

  const std::int64_t unit = time_unit_ms(section);
  auto day = static_cast<std::int64_t>(std::floor(serial));
  // Rounding here rather than per field avoids a "60" in the seconds. For 1.999999 in whole
  // seconds, 86399.91 rounds to 86400, a full day, which the next step carries into day 2 at
  // 00:00:00. Without seconds in the code the unit is still a second, so 10:30:45 under "hh:mm"
  // shows "10:30".
  std::int64_t ms =
      static_cast<std::int64_t>(std::round((serial - static_cast<double>(day)) * kMsPerDay / unit)) * unit;
  if (ms >= kMsPerDay) {
    ++day;
    ms -= kMsPerDay;
  }
  // Counts from serial 0 and includes whole days: 1.5 gives 36 elapsed hours.
  const std::int64_t total_ms = day * kMsPerDay + ms;  // below 2^48: no overflow

  core::DateParts date;
  // Sections with only time fields skip the calendar, so they don't depend on the day being
  // convertible.
  const bool needs_date = has_field(section, [](DateTimeField f) {
    return f == DateTimeField::Year || f == DateTimeField::Month || f == DateTimeField::Day;
  });
  if (needs_date) {
    auto parts = core::serial_to_date(date1904, static_cast<double>(day));
    // The carry above may have moved the day on after the range check, so the conversion can still
    // refuse it.
    if (!parts) return std::nullopt;
    date = *parts;
  }
  // One marker anywhere switches every Hour field of the section, including those before it: 0
  // shows as 12 and 13 as 1.
  const bool twelve_hour = has_field(section, [](DateTimeField f) {
    return f == DateTimeField::AmPm || f == DateTimeField::AOrP;
  });
  std::int64_t hour = ms / kMsPerHour;
  if (twelve_hour) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  const std::int64_t minute = (ms / kMsPerMinute) % 60;
  const std::int64_t second = (ms / 1000) % 60;
  const std::int64_t millisecond = ms % 1000;
  // Taken from the milliseconds, since hour may already be folded to 1 to 12.
  const bool morning = ms < kMsPerDay / 2;

  SectionText out;
  std::string& text = out.text;
  for (const auto& t : section.tokens) {
    if (t.kind == TokenKind::Literal) {
      text += t.text;
      continue;
    }
    if (t.kind == TokenKind::Fill) {
      // The first fill wins; later ones are ignored. The position is a byte offset into the text
      // built so far.
      if (!out.fill_char) {
        out.fill_char = t.fill;
        out.fill_pos = text.size();
      }
      continue;
    }
    if (t.kind != TokenKind::DateTime) continue;
    switch (t.field) {
      case DateTimeField::Year:
        if (t.count <= 2) {
          // The extra +100 keeps the remainder from going negative; 1905 gives "05".
          append_padded(text, ((date.year % 100) + 100) % 100, 2);
        } else {
          append_padded(text, date.year, 4);
        }
        break;
      case DateTimeField::Month: {
        // The clamp keeps the table index in range whatever the date holds. Three letters give
        // "Mar", five give "M", and four or more than five the full name.
        const std::string_view name = kMonthNames[static_cast<std::size_t>(std::clamp(date.month, 1, 12) - 1)];
        if (t.count <= 2) {
          append_padded(text, date.month, t.count);
        } else if (t.count == 3) {
          text += name_prefix(name, 3);
        } else if (t.count == 5) {
          text += name_prefix(name, 1);
        } else {
          text += name;
        }
        break;
      }
      case DateTimeField::Day: {
        const std::string_view name = kWeekdayNames[static_cast<std::size_t>(std::clamp(date.weekday, 0, 6))];
        if (t.count <= 2) {
          append_padded(text, date.day, t.count);
        } else if (t.count == 3) {
          text += name_prefix(name, 3);
        } else {
          text += name;
        }
        break;
      }
      case DateTimeField::Hour: append_counted(text, hour, t.count); break;
      case DateTimeField::Minute: append_counted(text, minute, t.count); break;
      case DateTimeField::Second: append_counted(text, second, t.count); break;
      case DateTimeField::ElapsedHours: append_counted(text, total_ms / kMsPerHour, t.count); break;
      case DateTimeField::ElapsedMinutes: append_counted(text, total_ms / kMsPerMinute, t.count); break;
      case DateTimeField::ElapsedSeconds: append_counted(text, total_ms / 1000, t.count); break;
      case DateTimeField::FractionalSecond: {
        char three[3];
        three[0] = static_cast<char>('0' + millisecond / 100);
        three[1] = static_cast<char>('0' + millisecond / 10 % 10);
        three[2] = static_cast<char>('0' + millisecond % 10);
        text.push_back('.');
        // The digits are cut, not rounded, as the milliseconds were already rounded to the widest
        // fraction. Places past the third are zeros: 123 ms with five places gives ".12300".
        text.append(three, std::min<std::size_t>(t.count, 3));
        if (t.count > 3) text.append(t.count - 3u, '0');
        break;
      }
      case DateTimeField::AmPm: text += morning ? "AM" : "PM"; break;
      case DateTimeField::AOrP:
        if (t.text.size() == 2) text.push_back(morning ? t.text[0] : t.text[1]);
        break;
    }
  }
  return out;
}

}  // namespace tabulon::numfmt
