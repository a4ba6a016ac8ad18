// Decimal arithmetic shared by every number rendering: a double read to 15 significant
// digits, digit strings rounded to a number of decimals, and General text fitted to a width.
//
//   Decimal15 d = Decimal15::from_f64(2.675);        // 2.67500000000000 × 10^0
//   DigitSplit s = round_digits(d, d.exponent, 2);   // {"2", "68"}
//   format_general_to_width(123456789012, 11);       // "1.23457E+11"
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tabulon::numfmt {

/// A positive finite number to 15 significant digits: d0.d1…d14 × 10^exponent.
/// Zero, negative and non-finite inputs give all-zero digits and exponent 0.
struct Decimal15 {
  std::array<std::uint8_t, 15> digits{};  // each 0 to 9; the first is non-zero unless zero
  std::int32_t exponent = 0;

  /// Rounds the exact value half up at the 16th digit, except that an exact tie there is
  /// truncated.
  static Decimal15 from_f64(double x);
  bool is_zero() const { return digits[0] == 0; }
  friend bool operator==(const Decimal15&, const Decimal15&) = default;
};

/// The leading significant digits of a number and its decimal exponent.
struct ExactDigits {
  std::string digits;
  int exponent = 0;
};

/// An integer part (empty below 1) and a fraction part of fixed length.
struct DigitSplit {
  std::string integer;
  std::string fraction;
  friend bool operator==(const DigitSplit&, const DigitSplit&) = default;
};

/// Most decimals a rounding computes.
inline constexpr int kMaxDecimals = 400;
/// Most zeros shown for a zero value.
inline constexpr int kMaxZeroDecimals = 1600;

/// The first n (1 to 800) significant digits of |x| from its exact decimal expansion,
/// rounded half to even on exact ties. x must be finite and non-zero.
ExactDigits exact_digits(double x, int n);

/// d's digits read with their first digit at 10^a, rounded half up to b decimals
/// (b capped at 400; a limited to ±1000, far beyond any double).
DigitSplit round_digits(const Decimal15& d, int a, int b);

/// A non-negative number's digits rounded to b decimals; zero and anything not positive
/// and finite give an empty integer part and min(b, 1600) zeros.
DigitSplit fixed_digits(double x, int b);

/// General text of x in at most `width` characters (at most 15 significant digits), or
/// nothing when no form fits or x is not finite. Fixed notation is tried for numbers of
/// decimal exponent `lowest_fixed` and above (a cell shows 0.00001234 as 1.234E-05; TEXT
/// writes it out down to 1e-9).
std::optional<std::string> format_general_to_width(double x, unsigned width, int lowest_fixed = -4);

}  // namespace tabulon::numfmt
