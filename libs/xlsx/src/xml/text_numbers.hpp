// Numbers written as attribute or element text, as the part readers accept them.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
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

/// Trimmed hexadecimal digits with an optional "+", within 32 bits; nothing otherwise.
[[nodiscard]] inline std::optional<std::uint32_t> read_hex_u32(std::string_view text) noexcept {
  text = core::trim_white_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '-') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace detail {

/// Plain decimals ("-707.125") of at most 15 digits, no exponent: the digits and the power of
/// ten are both exact doubles, so one division rounds correctly, as the full parser would.
/// Nothing for any other form, which goes to the full parser.
[[nodiscard]] inline std::optional<double> read_short_decimal(std::string_view text) noexcept {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) ++i;
  std::uint64_t digits = 0;
  std::size_t count = 0, before_point = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<unsigned>(c - '0');
      if (++count > 15) return std::nullopt;
    } else if (c == '.' && !point) {
      point = true;
      before_point = count;
    } else {
      return std::nullopt;
    }
  }
  if (!point) before_point = count;
  if (before_point == 0 || (count == before_point && point)) return std::nullopt;  // ".5", "1."
  // A whole number is its digits: no division to wait for.
  const double value = count == before_point ? static_cast<double>(digits)
                                             : static_cast<double>(digits) / kPow10[count - before_point];
  return negative ? -value : value;
}

}  // namespace detail

/// Trimmed decimal floating point with an optional sign; nothing unless finite.
[[nodiscard]] inline std::optional<double> read_finite(std::string_view text) noexcept {
  // A value that begins and ends in a printable ASCII character (as a cell's number does, and
  // no white space is) has nothing to trim: the call is left for the rest.
  const auto printable = [](char c) { return c > ' ' && c < '\x7f'; };
  if (text.empty() || !printable(text.front()) || !printable(text.back())) text = core::trim_white_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  if (auto quick = detail::read_short_decimal(text)) return quick;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tabulon::xlsx
