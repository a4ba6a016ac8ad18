// Digits of whole numbers in radixes 2 to 36, shared by BASE and DECIMAL and by the
// engineering conversions (BIN2DEC, DEC2HEX and kin).
//
//   digit_value('f');         // 15
//   radix_digits(255, 16);    // "FF"
//   radix_digits(0, 2);       // "0"
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace tabulon::functions {

/// '0'-'9' and 'A'-'Z' in either case as 0..35; -1 for any other character.
[[nodiscard]] inline int digit_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

/// `value` in `radix` (2..36), most significant digit first, letters upper case; "0" for 0.
[[nodiscard]] inline std::string radix_digits(std::uint64_t value, std::uint64_t radix) {
  std::string digits;  // least significant first until reversed
  do {
    const auto digit = static_cast<int>(value % radix);
    digits += static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
    value /= radix;
  } while (value > 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace tabulon::functions
