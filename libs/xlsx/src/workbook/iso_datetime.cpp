#include "workbook/iso_datetime.hpp"

#include "xml/text_numbers.hpp"

#include <charconv>
#include <cstdint>

namespace tabulon::xlsx {

namespace {

std::optional<double> read_time_field(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The text up to the next ':' (or all of it), and the rest after that ':'.
std::pair<std::string_view, std::optional<std::string_view>> split_colon(std::string_view text) {
  const std::size_t at = text.find(':');
  if (at == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

std::optional<double> parse_iso_datetime(std::string_view text, core::DateSystem system) noexcept {
  while (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
  if (text.empty()) return 0.0;

  std::string_view date_part;
  std::optional<std::string_view> time_part;
  if (std::size_t t = text.find('T'); t != std::string_view::npos) {
    date_part = text.substr(0, t);
    time_part = text.substr(t + 1);
  } else if (text.find(':') != std::string_view::npos) {
    time_part = text;
  } else {
    date_part = text;
  }

  double serial = 0;
  if (!date_part.empty()) {
    const std::size_t d1 = date_part.find('-');
    if (d1 == std::string_view::npos) return std::nullopt;
    const std::size_t d2 = date_part.find('-', d1 + 1);
    if (d2 == std::string_view::npos) return std::nullopt;
    std::string_view day_text = date_part.substr(d2 + 1);
    day_text = day_text.substr(0, day_text.find('-'));
    auto year = read_plain_unsigned<std::int64_t>(date_part.substr(0, d1));
    auto month = read_plain_unsigned<std::int64_t>(date_part.substr(d1 + 1, d2 - d1 - 1));
    auto day = read_plain_unsigned<std::int64_t>(day_text);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
      return std::nullopt;
    auto s = core::date_to_serial(system == core::DateSystem::D1904, *year, *month, *day);
    if (!s) return std::nullopt;
    serial = *s;
  }
  if (!time_part) return serial;

  std::string_view h = time_part->substr(0, time_part->find('+'));
  auto [hour_text, after_hour] = split_colon(h);
  std::string_view minute_text = "0", second_text = "0";
  if (after_hour) {
    auto [m, after_minute] = split_colon(*after_hour);
    minute_text = m;
    if (after_minute) second_text = split_colon(*after_minute).first;
  }
  auto hour = read_time_field(hour_text);
  auto minute = read_time_field(minute_text);
  auto second = read_time_field(second_text);
  if (!hour || !minute || !second) return std::nullopt;
  if (!(*hour >= 0 && *hour < 24 && *minute >= 0 && *minute < 60 && *second >= 0 && *second < 61))
    return std::nullopt;
  return serial + (*hour * 3600 + *minute * 60 + *second) / 86400;
}

}  // namespace tabulon::xlsx
