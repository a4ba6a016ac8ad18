#include "tabulon/functions/rounding.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tabulon::functions {
namespace {

// Reads a number text we wrote back. A text beyond the double range reads as infinity
// (or zero, below it), as a plain decimal reading would give.
double read_double(const char* first, const char* last, bool large) noexcept {
  double out = 0.0;
  const auto result = std::from_chars(first, last, out);
  if (result.ec == std::errc::result_out_of_range) {
    return large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return out;
}

// Decimal rounding on the shortest text of x (all of its digits) or on its 15-digit form.
double round_decimal_on(double x, std::int32_t n, bool fifteen) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return x;
  n = std::clamp(n, -400, 400);

  // Scientific text of |x|, "d.ddddde±XX": the shortest that reads back. With 15 digits or
  // fewer it is also the 15-digit form; a longer one is written again to 15 digits.
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                                 std::chars_format::scientific);
  if (ec != std::errc{}) return x;
  const char* e_pos = std::find(buf.data(), end, 'e');
  std::array<char, 24> digits{};  // a double needs at most 17 significant digits
  int m = 0;
  for (const char* p = buf.data(); p != e_pos; ++p) {
    if (*p >= '0' && *p <= '9') digits[static_cast<std::size_t>(m++)] = *p;
  }
  if (fifteen && m > 15) {
    const auto written = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                                       std::chars_format::scientific, 14);
    if (written.ec != std::errc{}) return x;
    end = written.ptr;
    e_pos = std::find(buf.data(), end, 'e');
    m = 0;
    for (const char* p = buf.data(); p != e_pos; ++p) {
      if (*p >= '0' && *p <= '9') digits[static_cast<std::size_t>(m++)] = *p;
    }
    while (m > 1 && digits[static_cast<std::size_t>(m - 1)] == '0') --m;
  }
  int exponent = 0;
  std::from_chars(e_pos + 1 + (e_pos[1] == '+' ? 1 : 0), end, exponent);

  const int keep = exponent + n + 1;  // digits kept
  if (keep >= m) return x;
  if (keep < 0) return 0.0;

  // Kept digits with one spare slot in front for a carry out of the first digit.
  std::array<char, 26> kept{};
  kept[0] = '0';
  std::memcpy(kept.data() + 1, digits.data(), static_cast<std::size_t>(keep));
  int count = keep;
  const bool round_up = digits[static_cast<std::size_t>(keep)] >= '5';
  if (round_up) {
    int pos = keep;  // index in kept of the last kept digit (kept[0] is the spare)
    while (pos > 0 && kept[static_cast<std::size_t>(pos)] == '9') {
      kept[static_cast<std::size_t>(pos)] = '0';
      --pos;
    }
    if (pos == 0) {  // carry passed the first digit, or nothing was kept
      kept[0] = '1';
      ++count;
      ++exponent;
    } else {
      ++kept[static_cast<std::size_t>(pos)];
    }
  }
  if (count == 0) return 0.0;
  const char* first_digit = kept.data() + (count > keep ? 0 : 1);

  // "0.<digits>e<exponent + 1>"
  std::array<char, 64> text{};
  char* out = text.data();
  *out++ = '0';
  *out++ = '.';
  std::memcpy(out, first_digit, static_cast<std::size_t>(count));
  out += count;
  *out++ = 'e';
  out = std::to_chars(out, text.data() + text.size(), exponent + 1).ptr;
  const double magnitude = read_double(text.data(), out, exponent > 0);
  return std::signbit(x) ? -magnitude : magnitude;
}

}  // namespace

double round_decimal(double x, std::int32_t n) noexcept { return round_decimal_on(x, n, false); }

double round_decimal_15(double x, std::int32_t n) noexcept { return round_decimal_on(x, n, true); }

double round_significant(double x, std::uint32_t n) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return x;
  const int digits = static_cast<int>(std::clamp<std::uint32_t>(n, 1, 31));
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x,
                                 std::chars_format::scientific, digits - 1);
  if (ec != std::errc{}) return x;
  const double rounded = read_double(buf.data(), end, std::fabs(x) > 1.0);
  return std::signbit(x) && rounded > 0 ? -rounded : rounded;
}

}  // namespace tabulon::functions
