#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "digits.hpp"
#include "tabulon/numfmt/decimal15.hpp"

namespace tabulon::numfmt {
namespace {

std::string_view strip_trailing_zeros(std::string_view fraction) {
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  return fraction;
}

// "-", the integer digits (or "0"), and "." with the fraction when there is one.
std::size_t mantissa_length(bool negative, std::string_view integer, std::string_view fraction) {
  return (negative ? 1 : 0) + std::max<std::size_t>(integer.size(), 1) +
         (fraction.empty() ? 0 : fraction.size() + 1);
}

void append_mantissa(std::string& out, bool negative, std::string_view integer,
                     std::string_view fraction) {
  if (negative) out.push_back('-');
  if (integer.empty()) {
    out.push_back('0');
  } else {
    out.append(integer);
  }
  if (!fraction.empty()) {
    out.push_back('.');
    out.append(fraction);
  }
}

// Below 10^-4 the fixed form is taken, down to 10^lowest_fixed, only when "0." and the
// leading zeros leave room for every significant digit.
bool shows_all_digits_fixed(const Decimal15& d, int lowest_fixed, long long width) {
  if (d.exponent < lowest_fixed) return false;
  int significant = 15;
  while (significant > 1 && d.digits[static_cast<std::size_t>(significant - 1)] == 0) --significant;
  return significant - d.exponent - 1 <= width - 2;
}

}  // namespace

std::optional<std::string> format_general_to_width(double x, unsigned width, int lowest_fixed) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) return width >= 1 ? std::optional<std::string>("0") : std::nullopt;

  const Decimal15 d = Decimal15::from_f64(std::fabs(x));
  const int g = d.exponent;
  const bool negative = x < 0;
  const long long h = (negative ? 1 : 0) + std::max(g, 0);
  const long long w = width;
  detail::DigitBuffer digits;

  if ((g >= -4 || shows_all_digits_fixed(d, lowest_fixed, w)) && h < w) {
    const long long start = std::min<long long>(w == h + 1 ? 0 : w - h - 2, kMaxDecimals);
    for (long long n = start; n >= 0; --n) {
      detail::round_into(d, g, static_cast<int>(n), digits);
      const std::string_view fraction = strip_trailing_zeros(digits.fraction());
      if (static_cast<long long>(mantissa_length(negative, digits.integer(), fraction)) > w) continue;
      std::string out;
      append_mantissa(out, negative, digits.integer(), fraction);
      return out;
    }
  }

  for (long long n = std::min<long long>(w, 14); n >= 0; --n) {
    int t = g;
    detail::round_into(d, 0, static_cast<int>(n), digits);
    if (digits.integer().size() >= 2) {  // all nines rounded up
      detail::round_into(d, -1, static_cast<int>(n), digits);
      t = g + 1;
    }
    const std::string_view fraction = strip_trailing_zeros(digits.fraction());
    const int magnitude = t < 0 ? -t : t;
    const std::size_t exponent_len = 2 + (magnitude >= 100 ? 3 : 2);  // "E+" and 2 or 3 digits
    if (static_cast<long long>(mantissa_length(negative, digits.integer(), fraction) + exponent_len) > w) {
      continue;
    }
    std::string out;
    append_mantissa(out, negative, digits.integer(), fraction);
    out.push_back('E');
    out.push_back(t < 0 ? '-' : '+');
    if (magnitude < 10) out.push_back('0');
    detail::append_unsigned(out, static_cast<unsigned>(magnitude));
    return out;
  }
  return std::nullopt;
}

}  // namespace tabulon::numfmt
