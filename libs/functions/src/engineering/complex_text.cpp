// Reading and writing complex-number texts (see complex_text.hpp).
//
// Grammar of a text: an optional real part followed by an optional signed imaginary part
// ending in a lower-case 'i' or 'j'; a lone sign before the letter means 1. The split
// between the parts is the last '+' or '-' that is neither the first character nor the
// sign of an exponent, so "1E+5+2i" is 100000 + 2i.
#include "complex_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/coercion.hpp"
#include "tabulon/core/typed_input.hpp"

namespace tabulon::functions::engineering {
namespace {

// One part as a plain decimal literal. The character filter keeps out white space and
// words such as "inf" and "nan" that a number reader might accept.
std::optional<double> parse_part(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    const bool allowed =
        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    if (!allowed) return std::nullopt;
  }
  return core::parse_decimal_literal(text);
}

std::optional<double> parse_imaginary(std::string_view text) {
  if (text == "+") return 1.0;
  if (text == "-") return -1.0;
  return parse_part(text);
}

ArgResult<ComplexValue> parse_complex_text(std::string_view s) {
  if (s.empty()) return ComplexValue{};
  const char last = s.back();
  if (last != 'i' && last != 'j') {
    const auto re = parse_part(s);
    if (!re) return std::unexpected(CellError::Num);
    return ComplexValue{*re, 0.0, 0};
  }
  const std::string_view body = s.substr(0, s.size() - 1);
  if (body.empty()) return ComplexValue{0.0, 1.0, last};
  std::size_t split = std::string_view::npos;
  for (std::size_t k = body.size() - 1; k >= 1; --k) {
    const bool sign = body[k] == '+' || body[k] == '-';
    if (sign && body[k - 1] != 'e' && body[k - 1] != 'E') {
      split = k;
      break;
    }
  }
  double re = 0.0;
  std::string_view imaginary = body;
  if (split != std::string_view::npos) {
    const auto real = parse_part(body.substr(0, split));
    if (!real) return std::unexpected(CellError::Num);
    re = *real;
    imaginary = body.substr(split);
  }
  const auto im = parse_imaginary(imaginary);
  if (!im) return std::unexpected(CellError::Num);
  return ComplexValue{re, *im, last};
}

// Most decimals a part written out in full may need.
constexpr std::size_t kMaxPartDecimals = 20;

// A part of at most 15 significant digits: the General text, except that a part too small
// for its fixed form there is still written in full while that takes at most 20 decimals
// ("0.000000000000000001", but "1.22464679914735E-16"), as saved workbooks hold them.
std::string part_text(double x) {
  if (x == 0.0 || std::fabs(x) >= 1e-9) return core::format_general_number(x);
  std::array<char, 400> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
  if (ec != std::errc{}) return core::format_general_number(x);
  const std::string_view fixed(buf.data(), static_cast<std::size_t>(end - buf.data()));
  const std::size_t point = fixed.find('.');
  if (point == std::string_view::npos || fixed.size() - point - 1 > kMaxPartDecimals) {
    return core::format_general_number(x);
  }
  return std::string(fixed);
}

}  // namespace

ArgResult<ComplexValue> parse_complex(const Value& value) {
  const Value v = value.to_scalar();
  switch (v.kind()) {
    case core::ValueKind::Number:
      return ComplexValue{v.as_number(), 0.0, 0};
    case core::ValueKind::Bool:
      return std::unexpected(CellError::Value);
    case core::ValueKind::Error:
      return std::unexpected(v.as_error());
    case core::ValueKind::Text:
      return parse_complex_text(v.as_text());
    default:
      return ComplexValue{};
  }
}

ArgResult<ComplexValue> arg_complex(std::span<const FunctionArg> args, std::size_t i) {
  return i < args.size() ? parse_complex(args[i].value) : ComplexValue{};
}

FnResult format_complex(ComplexValue z) {
  if (!std::isfinite(z.re) || !std::isfinite(z.im)) return std::unexpected(CellError::Num);
  const double re = core::round_to_15_digits(z.re);
  const double im = core::round_to_15_digits(z.im);
  if (im == 0.0) return Value::text_from_string(part_text(re));
  std::string text;
  if (re != 0.0) {
    text = part_text(re);
    if (im > 0.0) text += '+';
  }
  if (im == -1.0) {
    text += '-';
  } else if (im != 1.0) {
    text += part_text(im);
  }
  text += z.unit == 0 ? 'i' : z.unit;
  return Value::text_from_string(std::move(text));
}

}  // namespace tabulon::functions::engineering
