// ASCII helpers and the decimal reader shared by the code parser.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/ascii.hpp"

namespace tabulon::numfmt::detail {

using core::ascii_lower;
inline bool is_ascii_digit(char ch) { return ch >= '0' && ch <= '9'; }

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
