// Numbers written as attribute or element text, as the part readers accept them.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "tabulon/core/unicode.hpp"

namespace tabulon::xlsx {

/// An optional "+" and decimal digits only, within T; nothing otherwise (no trimming).
template <class T>
[[nodiscard]] std::optional<T> read_plain_unsigned(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  T value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// Trimmed decimal floating point with an optional sign; nothing unless finite.
[[nodiscard]] inline std::optional<double> read_finite(std::string_view text) noexcept {
  text = core::trim_white_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tabulon::xlsx
