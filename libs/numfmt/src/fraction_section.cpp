#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "digits.hpp"
#include "render_slots.hpp"
#include "tabulon/core/numeric.hpp"
#include "tabulon/numfmt/decimal15.hpp"

namespace tabulon::numfmt::detail {
namespace {

using U64 = std::uint64_t;

constexpr U64 kMaxFixedDenominator = 1'000'000'000;

struct Fraction {
  U64 numerator = 0;
  U64 denominator = 1;
};

U64 round_to_u64(double x) { return core::saturating_cast<U64>(std::round(x)); }

U64 sat_mul_add(U64 a, U64 b, U64 c) {
  U64 product = 0, sum = 0;
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) {
    return std::numeric_limits<U64>::max();
  }
  return sum;
}

double distance(U64 p, U64 q, double f) {
  return std::fabs(static_cast<double>(p) / static_cast<double>(q) - f);
}

// The closest fraction with a denominator up to max_den: continued-fraction convergents,
// then the best semiconvergent below the limit when it lies strictly closer.
Fraction best_fraction(double f, U64 max_den) {
  if (f == 0 || f < std::numeric_limits<double>::min()) return {0, 1};
  if (f >= 1e15) return {round_to_u64(f), 1};
  U64 p2 = 0, p1 = 1, q2 = 1, q1 = 0;
  double v = f;
  for (int term = 0; term < 64; ++term) {
    const double whole = std::floor(v);
    if (whole > 1e15) break;
    const auto a = static_cast<U64>(whole);
    U64 q = 0, p = 0, t = 0;
    if (__builtin_mul_overflow(a, q1, &t) || __builtin_add_overflow(t, q2, &q) || q > max_den) break;
    if (__builtin_mul_overflow(a, p1, &t) || __builtin_add_overflow(t, p2, &p)) break;
    p2 = p1, p1 = p, q2 = q1, q1 = q;
    const double rest = v - whole;
    if (rest < 1e-12) break;
    v = 1 / rest;
  }
  if (q1 == 0) return {round_to_u64(f), 1};
  const U64 t = (max_den - std::min(max_den, q2)) / q1;
  const U64 sp = sat_mul_add(t, p1, p2);
  const U64 sq = sat_mul_add(t, q1, q2);
  if (sq != 0 && distance(sp, sq, f) < distance(p1, q1, f)) return {sp, sq};
  return {p1, q1};
}

U64 read_fixed_denominator(std::string_view digits) {
  U64 q = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), q);
  if (ec != std::errc() || end != digits.data() + digits.size() || q > kMaxFixedDenominator) {
    return kMaxFixedDenominator;
  }
  return std::max<U64>(q, 1);
}

bool any_question(const std::vector<FormatToken>& tokens, const IndexList& list) {
  for (std::uint32_t i : list.span()) {
    if (tokens[i].digit == '?') return true;
  }
  return false;
}

}  // namespace

SectionText render_fraction(const FormatSection& s, double x) {
  const auto& tokens = s.tokens;
  const std::size_t n = tokens.size();
  std::size_t bar = 0;
  while (bar < n && tokens[bar].kind != TokenKind::FractionBar) ++bar;

  // Numerator: the run of digits that ends at the last digit before the bar.
  std::size_t num_end = bar;  // one past the run
  while (num_end > 0 && tokens[num_end - 1].kind != TokenKind::Digit) --num_end;
  std::size_t num_start = num_end;
  while (num_start > 0 && tokens[num_start - 1].kind == TokenKind::Digit) --num_start;
  IndexList integer_ph, numerator_ph, denominator_ph;
  for (std::size_t i = 0; i < num_start; ++i) {
    if (tokens[i].kind == TokenKind::Digit) integer_ph.push(i);
  }
  for (std::size_t i = num_start; i < num_end; ++i) numerator_ph.push(i);
  const std::size_t integer_end = integer_ph.empty() ? num_start : integer_ph.back() + 1;

  const bool fixed = bar + 1 < n && tokens[bar + 1].kind == TokenKind::Denominator;
  std::size_t denominator_end = bar + 1;
  if (fixed) {
    denominator_end = bar + 2;
  } else {
    std::size_t i = bar + 1;
    while (i < n && tokens[i].kind == TokenKind::Literal) ++i;
    for (; i < n && tokens[i].kind == TokenKind::Digit; ++i) denominator_ph.push(i);
    if (!denominator_ph.empty()) denominator_end = denominator_ph.back() + 1;
  }

  const bool has_integer = !integer_ph.empty();
  double whole = has_integer ? std::floor(x) : 0;
  const double f = x - whole;
  Fraction fr;
  if (fixed) {
    fr.denominator = read_fixed_denominator(tokens[bar + 1].text);
    fr.numerator = round_to_u64(f * static_cast<double>(fr.denominator));
  } else {
    const int k = std::min(std::max(static_cast<int>(denominator_ph.size()), 1), 7);
    fr = best_fraction(f, static_cast<U64>(std::pow(10.0, k)) - 1);
  }
  if (has_integer && fr.numerator >= fr.denominator) {
    whole += static_cast<double>(fr.numerator / fr.denominator);
    fr.numerator %= fr.denominator;
  }

  DigitBuffer integer_digits;
  if (whole >= 1) {
    const Decimal15 d = Decimal15::from_f64(whole);
    round_into(d, d.exponent, 0, integer_digits);
  } else {
    zeros_into(0, integer_digits);
  }
  const std::string_view int_text = integer_digits.integer();
  bool zero_pad = false;
  for (std::uint32_t i : integer_ph.span()) zero_pad = zero_pad || tokens[i].digit == '0';

  RenderSlots slots(n);
  if (has_integer) {
    if (fr.numerator == 0 && !zero_pad) {
      place_integer_digits(tokens, integer_ph.span(), int_text, s.thousands, true, slots);
      const bool spaces = any_question(tokens, integer_ph) || any_question(tokens, numerator_ph) ||
                          any_question(tokens, denominator_ph);
      blank_tokens(tokens, integer_end, denominator_end, spaces, slots);
      return slots.assemble(tokens);
    }
    const bool force_zero = int_text.empty() && fr.numerator == 0 && tokens[integer_ph.back()].digit != '#';
    place_integer_digits(tokens, integer_ph.span(), int_text, s.thousands, force_zero, slots);
    if (int_text.empty() && !force_zero && !zero_pad) {
      const bool spaces = any_question(tokens, integer_ph) || any_question(tokens, numerator_ph);
      blank_tokens(tokens, integer_end, num_start, spaces, slots);
    }
  }

  std::string numerator;
  append_unsigned(numerator, fr.numerator);
  place_integer_digits(tokens, numerator_ph.span(), numerator, false, true, slots);
  slots.set_slot(bar, "/");

  std::string denominator;
  if (fixed) {
    append_unsigned(denominator, fr.denominator);
    slots.set_slot(bar + 1, denominator);
    return slots.assemble(tokens);
  }
  std::size_t zeros = 0;
  for (std::uint32_t i : denominator_ph.span()) zeros += tokens[i].digit == '0' ? 1 : 0;
  std::string digits;
  append_unsigned(digits, fr.denominator);
  if (zeros > digits.size()) denominator.assign(zeros - digits.size(), '0');
  denominator += digits;
  std::size_t next = 0;
  for (std::size_t j = 0; j < denominator_ph.size(); ++j) {
    const std::size_t token = denominator_ph[j];
    const bool last = j + 1 == denominator_ph.size();
    if (next < denominator.size()) {
      const std::size_t take = last ? denominator.size() - next : 1;
      slots.set_slot(token, std::string_view(denominator).substr(next, take));
      next += take;
      continue;
    }
    const char placeholder = tokens[token].digit;
    slots.set_slot(token, placeholder == '0' ? "0" : placeholder == '?' ? " " : "");
  }
  return slots.assemble(tokens);
}

}  // namespace tabulon::numfmt::detail
