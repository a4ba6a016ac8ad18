#include "tabulon/numfmt/decimal15.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "digits.hpp"

namespace tabulon::numfmt {
namespace detail {

namespace {
constexpr int kMaxExactDigits = 800;  // enough for the exact expansion of any double
}  // namespace

int exact_digits_into(double x, int n, char* out) {
  n = std::clamp(n, 1, kMaxExactDigits);
  // "d.ddd…e±XXX": to_chars with a precision converts exactly and breaks ties to even.
  char text[kMaxExactDigits + 16];
  const auto res = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, n - 1);
  const char* p = text;
  out[0] = *p++;
  if (n > 1) {
    ++p;  // the point
    std::memcpy(out + 1, p, static_cast<std::size_t>(n - 1));
    p += n - 1;
  }
  ++p;  // 'e'
  int exponent = 0;
  const bool negative = *p == '-';
  std::from_chars(p + 1, res.ptr, exponent);
  return negative ? -exponent : exponent;
}

bool DigitBuffer::all_zero() const {
  const std::string_view all(buf_ + start_, int_len_ + frac_len_);
  return all.find_first_not_of('0') == std::string_view::npos;
}

void zeros_into(int b, DigitBuffer& out) {
  out.start_ = 1;
  out.int_len_ = 0;
  out.frac_len_ = static_cast<std::size_t>(std::clamp(b, 0, kMaxDecimals));
  std::memset(out.buf_ + 1, '0', out.frac_len_);
}

// The digit at sequence index k (0 is d's first digit); zeros outside the 15.
static char digit_at(const Decimal15& d, long k) {
  return k >= 0 && k < 15 ? static_cast<char>('0' + d.digits[static_cast<std::size_t>(k)]) : '0';
}

void round_into(const Decimal15& d, int a, int b, DigitBuffer& out) {
  b = std::clamp(b, 0, kMaxDecimals);
  if (d.is_zero()) return zeros_into(b, out);
  // Below 10^-(b+2) every kept place and the rounding digit are zeros anyway.
  a = std::clamp(a, -(b + 2), kMaxPlace);
  out.start_ = 1;
  out.int_len_ = a >= 0 ? static_cast<std::size_t>(a) + 1 : 0;
  out.frac_len_ = static_cast<std::size_t>(b);
  // Kept places run from 10^a (or 10^-1 when a < 0) down to 10^-b; the place 10^p holds
  // the digit at index a - p.
  const long first_place = a >= 0 ? a : -1;
  const long kept = static_cast<long>(out.int_len_ + out.frac_len_);
  char* digits = out.buf_ + 1;
  for (long i = 0; i < kept; ++i) digits[i] = digit_at(d, a - (first_place - i));
  if (digit_at(d, static_cast<long>(a) + b + 1) < '5') return;
  for (long i = kept; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Carried past the first place: one more integer digit.
  out.buf_[0] = '1';
  out.start_ = 0;
  ++out.int_len_;
}

void append_unsigned(std::string& out, unsigned long long n) {
  char text[24];
  const auto res = std::to_chars(text, text + sizeof text, n);
  out.append(text, res.ptr);
}

Decimal15 decimal15_by_conversion(double x) {
  Decimal15 d;
  if (!(x > 0) || !std::isfinite(x)) return d;
  char digits[800];
  const auto take = [&d, &digits](int exponent) {
    for (std::size_t i = 0; i < 15; ++i) d.digits[i] = static_cast<std::uint8_t>(digits[i] - '0');
    d.exponent = exponent;
  };
  take(exact_digits_into(x, 16, digits));
  const char sixteenth = digits[15];
  if (sixteenth <= '4') return d;
  if (sixteenth >= '6') {
    for (std::size_t i = 15; i-- > 0;) {
      if (d.digits[i] != 9) {
        ++d.digits[i];
        return d;
      }
      d.digits[i] = 0;
    }
    d.digits[0] = 1;
    ++d.exponent;
    return d;
  }
  // The 16th digit is 5: an exact tie there is truncated; otherwise the correctly rounded
  // 15-digit conversion decides.
  const auto rest_is_zero = [&digits](int from, int to) {
    return std::all_of(digits + from, digits + to, [](char c) { return c == '0'; });
  };
  exact_digits_into(x, 30, digits);
  bool tie = digits[15] == '5' && rest_is_zero(16, 30);
  if (tie) {
    exact_digits_into(x, 800, digits);
    tie = digits[15] == '5' && rest_is_zero(16, 800);
  }
  if (tie) return d;
  take(exact_digits_into(x, 15, digits));
  return d;
}

namespace {

__extension__ typedef unsigned __int128 U128;  // GCC builtin; -Wpedantic-clean

constexpr std::uint64_t kPow10[20] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
    1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
    100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL, 10000000000000000000ULL};

U128 pow10_128(int k) {  // 0 <= k <= 38
  return k < 20 ? U128{kPow10[k]} : U128{kPow10[19]} * kPow10[k - 19];
}

// x × 10^(15 - p) split into its integer part and the fraction's relation to one half
// (-1 below, 0 exactly half, +1 above; `exact` when the fraction is zero), in 128-bit
// integers. Nothing when the numbers do not fit.
struct Scaled {
  std::uint64_t whole = 0;
  int half = -1;
  bool exact = true;
};

std::optional<Scaled> scale_exactly(std::uint64_t mantissa, int binary_exponent, int p) {
  const int k = 15 - p;
  U128 n = 0;
  U128 rem = 0;
  U128 half_unit = 0;  // the remainder that is exactly one half
  bool halves = false;  // whether the divisor is even, so one half is representable
  if (k >= 0) {
    if (k > 22) return std::nullopt;
    n = U128{mantissa} * pow10_128(k);
    if (binary_exponent >= 0) {
      if (binary_exponent > 60 || (n >> (127 - binary_exponent)) != 0) return std::nullopt;
      n <<= binary_exponent;
    } else {
      const int s = -binary_exponent;
      if (s > 126) return std::nullopt;
      rem = n & ((U128{1} << s) - 1);
      n >>= s;
      half_unit = U128{1} << (s - 1);
      halves = true;
    }
  } else {
    if (-k > 38 || binary_exponent < 0 || binary_exponent > 73) return std::nullopt;
    const U128 divisor = pow10_128(-k);
    const U128 value = U128{mantissa} << binary_exponent;
    n = value / divisor;
    rem = value % divisor;
    half_unit = divisor / 2;
    halves = true;
  }
  if (n >> 64 != 0) return std::nullopt;
  Scaled out;
  out.whole = static_cast<std::uint64_t>(n);
  out.exact = rem == 0;
  if (halves) out.half = rem < half_unit ? -1 : rem == half_unit ? 0 : 1;
  return out;
}

}  // namespace

// The same digits as the conversion path for numbers from about 1e-7 to 1e37, from the
// exact binary value in 128-bit integer arithmetic.
std::optional<Decimal15> decimal15_by_integers(double x) {
  // x = mantissa × 2^binary_exponent with a 53-bit mantissa (normal numbers only).
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52) & 0x7FF;
  if (biased == 0 || biased == 0x7FF) return std::nullopt;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int binary_exponent = biased - 1075;
  // floor(log10(x)) is floor(log10(2^(e-1))) or one more, where x lies in [2^(e-1), 2^e);
  // 78913 / 2^18 approximates log10(2) closely enough over the double range.
  int p = ((biased - 1023) * 78913) >> 18;
  std::optional<Scaled> v;
  for (int attempt = 0; attempt < 3; ++attempt) {
    v = scale_exactly(mantissa, binary_exponent, p);
    if (!v) return std::nullopt;
    if (v->whole >= kPow10[16]) {
      ++p;
    } else if (v->whole < kPow10[15]) {
      --p;
    } else {
      break;
    }
  }
  if (v->whole < kPow10[15] || v->whole >= kPow10[16]) return std::nullopt;

  // 16 digits rounded half to even, then the 16th digit decides (see the conversion path).
  const std::uint64_t d16 = v->whole;
  std::uint64_t t = d16 + ((v->half > 0 || (v->half == 0 && (d16 & 1))) ? 1 : 0);
  int exponent = p;
  if (t == kPow10[16]) {
    t = kPow10[15];
    ++exponent;
  }
  std::uint64_t d15 = t / 10;
  const std::uint64_t sixteenth = t % 10;
  if (sixteenth >= 6) {
    ++d15;
  } else if (sixteenth == 5) {
    const bool exact_tie = d16 % 10 == 5 && v->exact;
    d15 = d16 / 10 + (!exact_tie && d16 % 10 >= 5 ? 1 : 0);
  }
  if (d15 == kPow10[15]) {
    d15 = kPow10[14];
    ++exponent;
  }
  Decimal15 d;
  for (std::size_t i = 15; i-- > 0;) {
    d.digits[i] = static_cast<std::uint8_t>(d15 % 10);
    d15 /= 10;
  }
  d.exponent = exponent;
  return d;
}

}  // namespace detail

Decimal15 Decimal15::from_f64(double x) {
  if (!(x > 0) || !std::isfinite(x)) return {};
  if (auto d = detail::decimal15_by_integers(x)) return *d;
  return detail::decimal15_by_conversion(x);
}

ExactDigits exact_digits(double x, int n) {
  n = std::clamp(n, 1, 800);
  std::string digits(static_cast<std::size_t>(n), '0');
  const int exponent = detail::exact_digits_into(x, n, digits.data());
  return {std::move(digits), exponent};
}

DigitSplit round_digits(const Decimal15& d, int a, int b) {
  detail::DigitBuffer buf;
  detail::round_into(d, a, b, buf);
  return {std::string(buf.integer()), std::string(buf.fraction())};
}

DigitSplit fixed_digits(double x, int b) {
  if (!(x > 0) || !std::isfinite(x)) {
    return {{}, std::string(static_cast<std::size_t>(std::clamp(b, 0, kMaxZeroDecimals)), '0')};
  }
  const Decimal15 d = Decimal15::from_f64(x);
  return round_digits(d, d.exponent, b);
}

}  // namespace tabulon::numfmt
