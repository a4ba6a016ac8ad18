/*
 * Builds record notation as one growing string: quoted text, shortest-form floats, bare names,
 * tuples, records and lists. The RecordNotation value writers call next_value first, which puts
 * the comma between neighbours. Opening a tuple, record or list pushes a flag on first_ and
 * closing it pops the flag, so each begin needs its matching end. A key writes its own comma and
 * sets after_key_, so the value that follows it gets none.
 */
#include "tabulon/check/record_text.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "tabulon/core/unicode.hpp"

namespace tabulon::check {

namespace {

// The plain space has to be let through first, because it is itself a space separator and the
// switch would escape it; a no-break space (U+00A0) is escaped. Nonspacing marks reach the default
// branch and are escaped there, since they would join the character before them.
bool escaped_as_code(char32_t cp) {
  if (cp == ' ') return false;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return true;
    default:
      return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND) != 0;
  }
}

template <class F>
std::string shortest(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const F magnitude = std::abs(value);
  // Zero is kept out of the scientific form and prints as 0.0. What goes on to the fixed form lies
  // between 1e-4 and 1e16 in size, so 64 bytes are enough for its shortest digits.
  if (magnitude >= F(1e16) || (value != 0 && magnitude < F(1e-4))) {
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, end);
    // "1.5e-05" -> "1.5e-5", "1e+16" -> "1e16".
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.starts_with('-');
    if (exponent.starts_with('-') || exponent.starts_with('+')) exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.erase(0, 1);
    return mantissa + "e" + (negative ? "-" : "") + exponent;
  }
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, end);
  // A whole number gets a fraction, so 3 reads 3.0 and cannot be taken for an integer.
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string record_quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    // decode_utf8 moves pos on, which is why the loop has no step of its own.
    const char32_t cp = core::decode_utf8(text, pos);
    switch (cp) {
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (escaped_as_code(cp)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(cp));
      out += buffer;
    } else {
      core::append_utf8(out, cp);  // an invalid sequence comes out as U+FFFD
    }
  }
  return out + "\"";
}

std::string record_float(double value) { return shortest(value); }
std::string record_float(float value) { return shortest(value); }

void RecordNotation::next_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // Outside any tuple, record or list there is no level to separate, so top-level values follow
  // each other directly.
  if (first_.empty()) return;
  if (!first_.back()) out_ += ", ";
  first_.back() = false;
}

void RecordNotation::boolean(bool value) {
  next_value();
  out_ += value ? "true" : "false";
}

void RecordNotation::integer(std::int64_t value) {
  next_value();
  out_ += std::to_string(value);
}

void RecordNotation::unsigned_integer(std::uint64_t value) {
  next_value();
  out_ += std::to_string(value);
}

void RecordNotation::real(double value) {
  next_value();
  out_ += record_float(value);
}

void RecordNotation::real(float value) {
  next_value();
  out_ += record_float(value);
}

void RecordNotation::text(std::string_view value) {
  next_value();
  out_ += record_quote(value);
}

void RecordNotation::unit(std::string_view name) {
  next_value();
  out_ += name;
}

void RecordNotation::begin_tuple(std::string_view name) {
  next_value();
  out_ += name;
  out_ += '(';
  first_.push_back(true);
}

void RecordNotation::end_tuple() {
  first_.pop_back();
  out_ += ')';
}

void RecordNotation::begin_record(std::string_view name) {
  next_value();
  out_ += name;
  out_ += " { ";
  first_.push_back(true);
}

void RecordNotation::key(std::string_view key) {
  // Reads the flag of the innermost open level, so a key needs an open record.
  if (!first_.back()) out_ += ", ";
  first_.back() = false;
  out_ += key;
  out_ += ": ";
  after_key_ = true;
}

void RecordNotation::end_record() {
  first_.pop_back();
  out_ += " }";
}

void RecordNotation::begin_list() {
  next_value();
  out_ += '[';
  first_.push_back(true);
}

void RecordNotation::end_list() {
  first_.pop_back();
  out_ += ']';
}

// A kind beyond the name table gives "?" instead of reading past its end.
std::string_view chart_kind_name(model::ChartKind kind) {
  const auto names = jsonbook::EnumOf<model::ChartKind>::spec.names;
  const auto index = static_cast<std::size_t>(kind);
  return index < names.size() ? names[index] : std::string_view("?");
}

}  // namespace tabulon::check
