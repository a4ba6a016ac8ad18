// Allocation-free digit strings for the renderers: `round_digits` and `exact_digits`
// written into fixed buffers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tabulon/numfmt/decimal15.hpp"

namespace tabulon::numfmt::detail {

/// Place limit of `round_into`: the first digit sits at most at 10^1000 (doubles stop at
/// 10^308, and a placement shifts that by less than 256).
inline constexpr int kMaxPlace = 1000;

/// An integer part (empty below 1) and a fraction part of fixed length, as ASCII digits.
class DigitBuffer {
 public:
  std::string_view integer() const { return {buf_ + start_, int_len_}; }
  std::string_view fraction() const { return {buf_ + start_ + int_len_, frac_len_}; }
  /// Whether every digit of both parts is '0' (or there are none).
  bool all_zero() const;

 private:
  friend void round_into(const Decimal15& d, int a, int b, DigitBuffer& out);
  friend void zeros_into(int b, DigitBuffer& out);
  char buf_[1 + kMaxPlace + 1 + kMaxDecimals];
  std::size_t start_ = 1;
  std::size_t int_len_ = 0;
  std::size_t frac_len_ = 0;
};

/// round_digits into a buffer (a clamped to ±kMaxPlace, b to 0..kMaxDecimals).
void round_into(const Decimal15& d, int a, int b, DigitBuffer& out);
/// An empty integer part and min(b, kMaxDecimals) zeros.
void zeros_into(int b, DigitBuffer& out);

/// The first n (1 to 800) significant digits of |x| as ASCII into `out`; returns the
/// decimal exponent. x must be finite and non-zero.
int exact_digits_into(double x, int n, char* out);

/// Decimal15 through decimal conversions of the double (any positive finite x).
Decimal15 decimal15_by_conversion(double x);
/// Decimal15 from the exact binary value in integer arithmetic; nothing outside the range
/// it covers (about 1e-7 to 1e37).
std::optional<Decimal15> decimal15_by_integers(double x);

/// Appends the decimal digits of an unsigned number.
void append_unsigned(std::string& out, unsigned long long n);

}  // namespace tabulon::numfmt::detail
