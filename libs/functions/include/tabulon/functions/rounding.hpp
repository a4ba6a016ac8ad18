// Decimal rounding on a number's shortest decimal text, and rounding to significant digits.
//
//   round_decimal(2.675, 2);        // 2.68: the shortest text of 2.675 is "2.675"
//   round_decimal(1234.5, -2);      // 1200
//   round_significant(123456, 2);   // 120000
#pragma once

#include <cstdint>

namespace tabulon::functions {

/// Rounds x to n places after the point (n < 0 rounds to tens, hundreds...), halves away
/// from zero, working on the shortest decimal text that reads back as x. n is clamped to
/// -400..400; zero, infinities and NaN come back unchanged. Never fails.
[[nodiscard]] double round_decimal(double x, std::int32_t n) noexcept;

/// round_decimal on the 15-significant-digit form of x, as a cell shows it: 0.006249999999999999
/// (0.00625 to 15 digits) rounds to 0.0063 at four places. A place past those digits leaves
/// x unchanged.
[[nodiscard]] double round_decimal_15(double x, std::int32_t n) noexcept;

/// Rounds x to n significant digits (n clamped to 1..31, 0 counting as 1), correctly
/// rounded from the exact binary value, ties to even. Zero, infinities and NaN come back
/// unchanged. Never fails.
[[nodiscard]] double round_significant(double x, std::uint32_t n) noexcept;

}  // namespace tabulon::functions
