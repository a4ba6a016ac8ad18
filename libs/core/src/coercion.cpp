// Coercions of values to numbers, logicals and text, and the General text of a number.
#include "tabulon/core/coercion.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "text_scan.hpp"

namespace tabulon::core {
namespace {

// The first cell of nested arrays, followed down to a non-array (arrays are never empty).
const Value& first_scalar(const Value& value) noexcept {
  const Value* current = &value;
  while (current->is_array() && !current->as_array().data().empty()) current = &current->as_array().data()[0];
  return *current;
}

// to_chars never depends on the locale; these buffers fit any double at these precisions.
std::string chars_fixed(double x, int decimals) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string chars_scientific(double x, int decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, decimals);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string trim_decimal_zeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") return "0";
  return text;
}

std::string format_scientific(double x, int digits) {
  if (!std::isfinite(x)) return "0";
  const int decimals = digits <= 0 ? 0 : std::min(digits - 1, 40);
  const std::string printed = chars_scientific(x, decimals);
  const std::size_t e = printed.find('e');
  if (e == std::string::npos) return printed;
  std::string out = trim_decimal_zeros(printed.substr(0, e));
  const int exponent = std::atoi(printed.c_str() + e + 1);
  out += exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

std::string format_general_number(double x) {
  if (x == 0.0 || !std::isfinite(x)) return "0";
  const double a = std::fabs(x);
  if (a >= 1e-9 && a < 1e15) {
    // A shortest round-trip text of at most 15 significant digits is already the 15-digit
    // rounding: x lies within half an ulp of it, far less than half a step of the 15-digit
    // grid. Most numbers people type or files hold take this path, with no rounding pass.
    char shortest[64];
    const auto printed = std::to_chars(shortest, shortest + sizeof shortest, x, std::chars_format::fixed);
    int significant = 0;
    bool leading = true;
    for (const char* c = shortest; c != printed.ptr; ++c) {
      if (*c < '0' || *c > '9') continue;
      leading = leading && *c == '0';
      if (!leading) ++significant;
    }
    if (printed.ec == std::errc{} && significant <= 15) return std::string(shortest, printed.ptr);
    // The exponent of the number rounded to 15 digits: floor(log10) rounds up past a power
    // of ten for numbers just below one (9999999999999.98 would lose its last digit).
    const std::string rounded = chars_scientific(a, 14);
    const int e = std::atoi(rounded.c_str() + rounded.find('e') + 1);
    const int decimals = std::clamp(14 - e, 0, 30);
    return trim_decimal_zeros(chars_fixed(x, decimals));
  }
  return format_scientific(x, 15);
}

double round_to_15_digits(double x) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return x;
  // A whole number below 10^15 has at most 15 digits: it is its own rounding, and whole
  // numbers are most of what sorting and comparing meet.
  if (std::fabs(x) < 1e15 && std::trunc(x) == x) return x;
  char buffer[64];
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
  double rounded = x;
  std::from_chars(buffer, printed.ptr, rounded, std::chars_format::scientific);
  return rounded;
}

CellResult<double> Value::to_number(bool uses_1904) const {
  const Value& v = first_scalar(*this);
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Array:
      return 0.0;
    case ValueKind::Number:
      return v.as_number();
    case ValueKind::Bool:
      return v.as_bool() ? 1.0 : 0.0;
    case ValueKind::Error:
      return std::unexpected(v.as_error());
    case ValueKind::Text:
      break;
  }
  const auto parsed = parse_number_value(v.as_text(), uses_1904);
  if (!parsed) return std::unexpected(CellError::Value);
  return *parsed;
}

CellResult<double> Value::to_number_eval() const { return to_number(false); }

CellResult<bool> Value::to_bool() const {
  const Value& v = first_scalar(*this);
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Array:
      return false;
    case ValueKind::Number:
      return v.as_number() != 0.0;
    case ValueKind::Bool:
      return v.as_bool();
    case ValueKind::Error:
      return std::unexpected(v.as_error());
    case ValueKind::Text:
      break;
  }
  if (eq_ignore_ascii_case(v.as_text(), "TRUE")) return true;
  if (eq_ignore_ascii_case(v.as_text(), "FALSE")) return false;
  return std::unexpected(CellError::Value);
}

CellResult<std::string> Value::to_text() const {
  const Value& v = first_scalar(*this);
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Array:
      return std::string();
    case ValueKind::Number:
      return format_general_number(v.as_number());
    case ValueKind::Text:
      return std::string(v.as_text());
    case ValueKind::Bool:
      return std::string(v.as_bool() ? "TRUE" : "FALSE");
    case ValueKind::Error:
      break;
  }
  return std::unexpected(v.as_error());
}

std::string Value::to_display_text() const {
  if (is_error()) return std::string(as_error().text());
  auto text = to_text();
  return text ? std::move(*text) : std::string();
}

Value Value::to_scalar() const {
  if (!is_array()) return *this;
  const auto cells = as_array().data();
  return cells.empty() ? Value() : cells[0];
}

}  // namespace tabulon::core
