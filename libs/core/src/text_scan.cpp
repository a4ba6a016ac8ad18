/*
 * Reads a complete text as a decimal or an integer and returns nothing if any character is left
 * over. parse_decimal checks the grammar itself before it calls std::from_chars, which would also
 * accept "inf" and "nan" and reports overflow and underflow with the same error. The checking pass
 * therefore also tracks the size of the number, to tell those two apart afterwards.
 */
#include "text_scan.hpp"

#include <charconv>
#include <limits>

namespace tabulon::core::detail {

std::optional<double> parse_decimal(std::string_view text) noexcept {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  const std::size_t mantissa_start = pos;
  // Decimal exponent of the first non-zero digit, to tell overflow from underflow.
  std::int64_t leading_exponent = 0;
  bool seen_nonzero = false;
  std::size_t int_digits = 0;
  std::size_t frac_digits = 0;
  // "250" ends with a leading exponent of 2 (2.5e2) and "0.05" with -2 (5e-2). Leading zeros
  // before the point do not change it.
  while (pos < text.size() && is_ascii_digit(text[pos])) {
    if (seen_nonzero) {
      ++leading_exponent;
    } else if (text[pos] != '0') {
      seen_nonzero = true;
    }
    ++pos;
    ++int_digits;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
      if (!seen_nonzero) {
        --leading_exponent;
        if (text[pos] != '0') seen_nonzero = true;
      }
      ++pos;
      ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool exp_negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) exp_negative = text[pos++] == '-';
    const std::size_t exp_start = pos;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
      // Further digits are still consumed but no longer added, so the exponent stays below 10^10
      // and cannot overflow.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos == exp_start) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (pos != text.size()) return std::nullopt;

  double value = 0.0;
  // from_chars does not accept a leading "+", so it starts after the sign, which is applied at the
  // end.
  const char* first = text.data() + mantissa_start;
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // "0.001e400" has -3 + 400 = 397, above zero, and becomes an infinity; "1e-400" becomes zero.
    value = (seen_nonzero && leading_exponent + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != last) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::int64_t> parse_int64(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars accepts a minus, so without this test "+-5" would read as -5.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tabulon::core::detail
