#include "tabulon/numfmt/format_value.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/numfmt/decimal15.hpp"
#include "tabulon/numfmt/format_code.hpp"
#include "tabulon/numfmt/section_render.hpp"

namespace tabulon::numfmt {
namespace {

FormattedText from_section(SectionText section, const std::optional<FormatColor>& color) {
  FormattedText out;
  out.text = std::move(section.text);
  out.fill_char = section.fill_char;
  out.fill_pos = section.fill_pos;
  out.color = color;
  return out;
}

// The General text of x: the sign does not count against the width.
std::optional<std::string> general_text(double x) {
  auto text = format_general_to_width(std::fabs(x), kGeneralWidth);
  if (text && x < 0) text->insert(0, 1, '-');
  return text;
}

NumberRendering general_fallback(double x) {
  NumberRendering r;
  auto text = general_text(x);
  r.formatted.text = text ? std::move(*text) : std::string(kUnshowable);
  r.formatted.is_number = true;
  return r;
}

// Elapsed hours, minutes or seconds show a duration, which may be negative.
bool shows_duration(const FormatSection& section) {
  return std::any_of(section.tokens.begin(), section.tokens.end(), [](const FormatToken& t) {
    return t.kind == TokenKind::DateTime &&
           (t.field == DateTimeField::ElapsedHours || t.field == DateTimeField::ElapsedMinutes ||
            t.field == DateTimeField::ElapsedSeconds);
  });
}

// Which section shows x, or nothing for the General fallback. Only the conditions of the
// first two sections are consulted.
std::optional<std::size_t> choose_section(const NumberFormat& format, double x) {
  const std::size_t n = format.numeric_count;
  if (format.is_general || n == 0 || n > format.sections.size()) return std::nullopt;
  const auto& c0 = format.sections[0].condition;
  const std::optional<FormatCondition> c1 = n >= 2 ? format.sections[1].condition : std::nullopt;
  std::size_t index = 0;
  if (c0) {
    index = c0->matches(x) ? 0 : !c1 ? 1 : c1->matches(x) ? 1 : 2;
  } else if (c1) {
    index = c1->matches(x) ? 1 : 0;
  } else {
    index = x < 0 && n >= 2 ? 1 : x == 0 && n >= 3 ? 2 : 0;
  }
  if (index >= n) return std::nullopt;
  return index;
}

// Renders a Text or General section: `write_value` fills in each `placeholder` token, the
// first fill is kept, and any other token shows as its own text.
template <class WriteValue>
SectionText render_tokens(const FormatSection& section, TokenKind placeholder, WriteValue&& write_value) {
  SectionText out;
  for (const auto& t : section.tokens) {
    if (t.kind == placeholder) {
      write_value(out.text);
    } else if (t.kind == TokenKind::Fill) {
      if (!out.fill_char) {
        out.fill_char = t.fill;
        out.fill_pos = out.text.size();
      }
    } else if (t.kind == TokenKind::Literal) {
      out.text += t.text;
    } else {
      out.text += token_text(t);
    }
  }
  return out;
}

}  // namespace

SectionText render_text_section(const FormatSection& section, std::string_view text) {
  return render_tokens(section, TokenKind::TextPlaceholder, [&](std::string& out) { out += text; });
}

SectionText render_general_section(const FormatSection& section, double magnitude, unsigned width) {
  return render_tokens(section, TokenKind::General, [&](std::string& out) {
    if (auto general = format_general_to_width(magnitude, width)) {
      out += *general;
    } else {
      out.append(width, '#');
    }
  });
}

void prepend_text(FormattedText& formatted, std::string_view prefix) {
  formatted.text.insert(0, prefix);
  if (formatted.fill_char) formatted.fill_pos += prefix.size();
}

std::string text_without_width(FormattedText formatted) {
  std::string& text = formatted.text;
  const std::size_t pos = formatted.fill_pos;
  const bool on_boundary =
      pos == text.size() || (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80);
  if (formatted.fill_char && on_boundary) text.insert(pos, 1, ' ');
  return std::move(text);
}

NumberRendering format_number(const NumberFormat& format, double x, bool date1904) {
  const auto index = choose_section(format, x);
  if (!index) return general_fallback(x);
  const FormatSection& section = format.sections[*index];
  const bool drop_sign = x >= 0 || format.numeric_count != 1;
  const double magnitude = std::fabs(x);

  NumberRendering r;
  bool is_zero = false;
  switch (section.kind) {
    case SectionKind::Number: {
      SectionText text = render_number_section(section, magnitude);
      is_zero = text.is_zero;
      r.formatted = from_section(std::move(text), section.color);
      break;
    }
    case SectionKind::DateTime: {
      std::optional<SectionText> text;
      if (drop_sign || shows_duration(section)) text = render_date_section(section, magnitude, date1904);
      if (text) {
        r.formatted = from_section(std::move(*text), section.color);
      } else {
        r.formatted.text = std::string(kUnshowable);
        r.formatted.color = section.color;
        r.date_overflow = true;
      }
      break;
    }
    case SectionKind::Text: {
      auto general = general_text(x);
      r.formatted = from_section(render_text_section(section, general ? *general : std::string()), section.color);
      break;
    }
    case SectionKind::General:
      r.formatted = from_section(render_general_section(section, magnitude, kGeneralWidth),
                                 section.color);
      break;
  }
  if (!drop_sign && section.kind != SectionKind::Text && !is_zero && !r.date_overflow) {
    prepend_text(r.formatted, "-");
  }
  r.formatted.is_number = true;
  return r;
}

FormattedText format_value(const core::Value& value, const NumberFormat& format, bool date1904) {
  const core::Value* v = &value;
  while (v->is_array()) {
    const auto cells = v->as_array().data();
    if (cells.empty()) return {};
    v = &cells[0];
  }
  FormattedText out;
  switch (v->kind()) {
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      return out;
    case core::ValueKind::Number: {
      const double x = v->as_number();
      if (!std::isfinite(x)) {
        out.text = std::string(core::CellError(core::CellError::Num).text());
        return out;
      }
      return format_number(format, x, date1904).formatted;
    }
    case core::ValueKind::Text:
      if (format.text_section && *format.text_section < format.sections.size()) {
        const FormatSection& section = format.sections[*format.text_section];
        return from_section(render_text_section(section, v->as_text()), section.color);
      }
      out.text = std::string(v->as_text());
      return out;
    case core::ValueKind::Bool:
      out.text = v->as_bool() ? "TRUE" : "FALSE";
      return out;
    case core::ValueKind::Error:
      out.text = std::string(v->as_error().text());
      return out;
  }
  return out;
}

}  // namespace tabulon::numfmt
