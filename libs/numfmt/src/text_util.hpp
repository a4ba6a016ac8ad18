// ASCII helpers and the decimal reader shared by the code parser.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::numfmt::detail {

inline char ascii_lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }
inline bool is_ascii_digit(char ch) { return ch >= '0' && ch <= '9'; }

inline std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = ascii_lower(ch);
  return out;
}

/// A finite decimal number filling the whole text: optional sign, digits, fraction, exponent.
inline std::optional<double> read_decimal(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  const char first = text[0] == '-' && text.size() > 1 ? text[1] : text[0];
  if (!is_ascii_digit(first) && first != '.') return std::nullopt;  // no "inf" or "nan"
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tabulon::numfmt::detail
