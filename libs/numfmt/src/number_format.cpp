#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "tabulon/numfmt/format_code.hpp"
#include "tabulon/numfmt/number_format.hpp"
#include "text_util.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::numfmt {
namespace {

// Codes this long are treated as General rather than parsed.
constexpr std::size_t kMaxCodeChars = 256;

bool is_general_code(std::string_view code) {
  if (core::utf8_length(code) >= kMaxCodeChars) return true;
  const std::string_view trimmed = core::trim_white_space(code);
  return trimmed.empty() || core::ascii_lower(trimmed) == "general" || trimmed == "checkbox";
}

bool has_date_field(const FormatSection& s) {
  return std::any_of(s.tokens.begin(), s.tokens.end(), [](const FormatToken& t) {
    return t.kind == TokenKind::DateTime &&
           (t.field == DateTimeField::Year || t.field == DateTimeField::Month || t.field == DateTimeField::Day);
  });
}

}  // namespace

NumberFormatPtr NumberFormat::parse(std::string_view code) {
  auto format = std::make_shared<NumberFormat>();
  format->code = std::string(code);
  if (is_general_code(code)) return format;

  format->is_general = false;
  for (const std::string& text : split_sections(code)) {
    format->sections.push_back(analyse_section(tokenize_section(text)));
  }
  const std::size_t count = format->sections.size();
  if (count >= kMaxSections) {
    format->text_section = 3;
    format->numeric_count = 3;
  } else if (format->sections.back().kind == SectionKind::Text) {
    format->text_section = count - 1;
    format->numeric_count = count - 1;
  } else {
    format->numeric_count = count;
  }
  return format;
}

FormatCategory NumberFormat::category() const {
  static constexpr std::string_view kSpecialCodes[] = {
      "00000", "00000-0000", "[<=9999999]###-####;(###) ###-####", "000-00-0000"};

  if (is_general) return FormatCategory::General;
  if (numeric_count == 0 && text_section) return FormatCategory::Text;
  if (std::find(std::begin(kSpecialCodes), std::end(kSpecialCodes), code) != std::end(kSpecialCodes)) {
    return FormatCategory::Special;
  }
  if (sections.empty()) return FormatCategory::Custom;
  const FormatSection& s = sections[0];
  switch (s.kind) {
    case SectionKind::General:
      return FormatCategory::General;
    case SectionKind::Text:
      return FormatCategory::Text;
    case SectionKind::DateTime:
      return has_date_field(s) ? FormatCategory::Date : FormatCategory::Time;
    case SectionKind::Number:
      break;
  }
  if (s.has_fraction) return FormatCategory::Fraction;
  if (s.has_exponent) return FormatCategory::Scientific;
  if (s.percent_count >= 1) return FormatCategory::Percentage;
  if (s.has_digits && s.has_fill) return FormatCategory::Accounting;
  if (s.has_currency && s.has_digits) return FormatCategory::Currency;
  if (s.has_digits) return FormatCategory::Number;
  return FormatCategory::Custom;
}

}  // namespace tabulon::numfmt
