#include <cmath>
#include <expected>
#include <string>
#include <string_view>

#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/numfmt/decimal15.hpp"
#include "tabulon/numfmt/format_value.hpp"

namespace tabulon::numfmt {
namespace {

// Codes this long are refused by TEXT (and parse as General elsewhere).
constexpr std::size_t kMaxTextCodeChars = 256;

using TextResult = std::expected<std::string, core::CellError>;

// TEXT writes General numbers in fixed notation down to 1e-9 where it fits, as a formula's
// number text does: -1E-08 is "-0.00000001".
constexpr int kTextLowestFixed = -9;

TextResult number_text(const NumberFormat& format, double x, bool date1904) {
  if (!std::isfinite(x)) return std::unexpected(core::CellError::Num);
  // A date or time code with digit placeholders beside its fields ("mm###") is no code TEXT
  // can write a number with.
  for (const FormatSection& section : format.sections) {
    if (section.kind == SectionKind::DateTime && section.has_digits) return std::unexpected(core::CellError::Value);
  }
  if (format.is_general && x != 0.0) {
    auto text = format_general_to_width(std::fabs(x), kGeneralWidth, kTextLowestFixed);
    if (text) {
      if (x < 0) text->insert(0, 1, '-');
      return std::move(*text);
    }
  }
  NumberRendering r = format_number(format, x, date1904);
  if (r.date_overflow) return std::unexpected(core::CellError::Value);
  return std::move(r.formatted.text);
}

std::string text_through_section(const NumberFormat& format, std::string_view text) {
  if (format.text_section && *format.text_section < format.sections.size()) {
    return render_text_section(format.sections[*format.text_section], text).text;
  }
  return std::string(text);
}

}  // namespace

TextResult format_with_code(const core::Value& value, std::string_view code, bool date1904) {
  if (code.empty()) return std::string();
  if (core::utf8_length(code) >= kMaxTextCodeChars) return std::unexpected(core::CellError::Value);
  const NumberFormatPtr format = cached_number_format(code);

  const core::Value* v = &value;
  if (v->is_array()) {
    const auto cells = v->as_array().data();
    if (cells.empty()) return number_text(*format, 0, date1904);
    v = &cells[0];
    if (v->is_array()) return std::unexpected(core::CellError::Value);
  }
  switch (v->kind()) {
    case core::ValueKind::Empty:
      return number_text(*format, 0, date1904);
    case core::ValueKind::Number:
      return number_text(*format, v->as_number(), date1904);
    case core::ValueKind::Text: {
      const std::string_view text = v->as_text();
      if (auto parsed = core::parse_number_text(core::trim_white_space(text), date1904)) {
        return number_text(*format, parsed->number, date1904);
      }
      return text_through_section(*format, text);
    }
    case core::ValueKind::Bool:
      return text_through_section(*format, v->as_bool() ? "TRUE" : "FALSE");
    case core::ValueKind::Error:
      return std::unexpected(v->as_error());
    case core::ValueKind::Array:
      break;
  }
  return std::unexpected(core::CellError::Value);
}

}  // namespace tabulon::numfmt
