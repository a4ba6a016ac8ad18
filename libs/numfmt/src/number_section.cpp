#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "digits.hpp"
#include "render_slots.hpp"
#include "tabulon/numfmt/decimal15.hpp"
#include "tabulon/numfmt/section_render.hpp"

namespace tabulon::numfmt {
namespace {

using detail::DigitBuffer;
using detail::IndexList;
using detail::RenderSlots;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Percent signs multiply (unless an exponent shows the value), trailing commas divide.
double scaled_magnitude(const FormatSection& s, double x) {
  if (s.percent_count >= 1 && !s.has_exponent) x *= std::pow(100.0, std::min(s.percent_count, 20));
  if (s.scale_commas >= 1) x /= std::pow(1000.0, std::min(s.scale_commas, 110));
  if (!std::isfinite(x)) x = std::numeric_limits<double>::max();
  return x;
}

// Integer and decimal digits into their placeholders, shared by the plain and scientific
// forms. `after_integer` is the point, else the exponent, that takes the integer digits
// when there are no integer placeholders.
void fill_mantissa(const FormatSection& s, const IndexList& integer_ph, const IndexList& decimal_ph,
                   std::size_t point, std::size_t after_integer, std::string_view integer,
                   std::string_view fraction, RenderSlots& slots) {
  detail::place_integer_digits(s.tokens, integer_ph.span(), integer, s.thousands, false, slots);
  if (integer_ph.empty() && after_integer != kNone && !integer.empty()) {
    slots.begin();
    if (s.thousands) {
      detail::append_grouped(slots, integer);
    } else {
      slots.append(integer);
    }
    slots.finish_prefix(after_integer);
  }
  const std::size_t last_non_zero = fraction.find_last_not_of('0');
  for (std::size_t j = 0; j < decimal_ph.size(); ++j) {
    const std::size_t token = decimal_ph[j];
    if (last_non_zero != std::string_view::npos && j <= last_non_zero) {
      const char digit = j < fraction.size() ? fraction[j] : '0';
      slots.set_slot(token, std::string_view(&digit, 1));
      continue;
    }
    const char placeholder = s.tokens[token].digit;
    slots.set_slot(token, placeholder == '0' ? "0" : placeholder == '?' ? " " : "");
  }
  if (point != kNone) slots.set_slot(point, ".");
}

bool all_zero(std::string_view a, std::string_view b) {
  return a.find_first_not_of('0') == std::string_view::npos && b.find_first_not_of('0') == std::string_view::npos;
}

SectionText render_plain(const FormatSection& s, double x) {
  const auto& tokens = s.tokens;
  std::size_t point = kNone;
  IndexList integer_ph, decimal_ph;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::DecimalPoint && point == kNone) point = i;
    if (tokens[i].kind == TokenKind::Digit) (point == kNone ? integer_ph : decimal_ph).push(i);
  }
  DigitBuffer digits;
  if (x == 0) {
    detail::zeros_into(static_cast<int>(decimal_ph.size()), digits);
  } else {
    const Decimal15 d = Decimal15::from_f64(x);
    detail::round_into(d, d.exponent, static_cast<int>(decimal_ph.size()), digits);
  }
  RenderSlots slots(tokens.size());
  fill_mantissa(s, integer_ph, decimal_ph, point, point, digits.integer(), digits.fraction(), slots);
  SectionText out = slots.assemble(tokens);
  out.is_zero = digits.all_zero();
  return out;
}

SectionText render_scientific(const FormatSection& s, double x) {
  const auto& tokens = s.tokens;
  std::size_t point = kNone, exponent = kNone;
  IndexList integer_ph, decimal_ph, exponent_ph;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TokenKind kind = tokens[i].kind;
    if (kind == TokenKind::DecimalPoint && point == kNone && exponent == kNone) point = i;
    if (kind == TokenKind::Exponent && exponent == kNone) exponent = i;
    if (kind != TokenKind::Digit) continue;
    if (exponent != kNone) {
      exponent_ph.push(i);
    } else {
      (point == kNone ? integer_ph : decimal_ph).push(i);
    }
  }
  if (exponent == kNone) return render_plain(s, x);
  const int m = std::max<int>(1, static_cast<int>(integer_ph.size()));
  const int decimals = static_cast<int>(decimal_ph.size());
  DigitBuffer digits;
  // Zero fills every integer placeholder with a 0, "#" and "?" too.
  const std::string zero_integer(static_cast<std::size_t>(m), '0');
  std::string_view integer = zero_integer;
  int shown_exponent = 0;
  if (x == 0) {
    detail::zeros_into(decimals, digits);
  } else {
    const Decimal15 d = Decimal15::from_f64(x);
    const int g = d.exponent;
    const int r = ((g % m) + m) % m;
    detail::round_into(d, r, decimals, digits);
    shown_exponent = g - r;
    if (digits.integer().size() > static_cast<std::size_t>(m)) {
      shown_exponent += m;
      detail::round_into(d, r - m, decimals, digits);
    }
    integer = digits.integer();
  }
  const std::string_view fraction = digits.fraction();

  RenderSlots slots(tokens.size());
  fill_mantissa(s, integer_ph, decimal_ph, point, point != kNone ? point : exponent, integer, fraction, slots);

  const FormatToken& e = tokens[exponent];
  const char letter = e.upper ? 'E' : 'e';
  const char* sign = shown_exponent < 0 ? "-" : e.plus ? "+" : "";
  std::string magnitude;
  detail::append_unsigned(magnitude, static_cast<unsigned>(shown_exponent < 0 ? -shown_exponent : shown_exponent));
  if (exponent_ph.empty()) {
    slots.begin();
    slots.push(letter);
    slots.append(sign);
    slots.append(magnitude);
    slots.finish_slot(exponent);
  } else {
    slots.set_slot(exponent, std::string_view(&letter, 1));
    slots.set_prefix(exponent_ph[0], sign);
    detail::place_integer_digits(tokens, exponent_ph.span(), magnitude, false, false, slots);
  }
  SectionText out = slots.assemble(tokens);
  out.is_zero = all_zero(integer, fraction);
  return out;
}

}  // namespace

SectionText render_number_section(const FormatSection& section, double magnitude) {
  const double x = scaled_magnitude(section, magnitude);
  if (section.has_fraction) return detail::render_fraction(section, x);
  if (section.has_exponent) return render_scientific(section, x);
  return render_plain(section, x);
}

}  // namespace tabulon::numfmt
