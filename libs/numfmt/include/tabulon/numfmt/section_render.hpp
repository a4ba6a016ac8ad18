// Rendering of one format section: Number sections (digits, grouping, scaling, scientific
// and fraction forms), DateTime sections, and Text and General sections. The section choice
// and the sign are `format_number`'s (format_value.hpp); these see magnitudes only.
//
//   FormatSection s = NumberFormat::parse("#,##0.00")->sections[0];
//   render_number_section(s, 1234.5).text;                    // "1,234.50"
//   render_date_section(date_section, 45000, false)->text;    // e.g. "2023-03-15"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::numfmt {

/// The text of one section with its fill: fill_char is to be repeated at byte fill_pos.
struct SectionText {
  std::string text;
  std::optional<char32_t> fill_char;
  std::size_t fill_pos = 0;
  bool is_zero = false;  // Number sections: every digit shown is '0' (never for fractions)

  friend bool operator==(const SectionText&, const SectionText&) = default;
};

/// Renders a magnitude (≥ 0) under a Number section.
SectionText render_number_section(const FormatSection& section, double magnitude);

/// Renders a serial (≥ 0) under a DateTime section in the given date system; nothing when
/// the date system cannot show it.
std::optional<SectionText> render_date_section(const FormatSection& section, double serial,
                                               bool date1904);

/// Renders a text under a Text section: each "@" shows the text.
SectionText render_text_section(const FormatSection& section, std::string_view text);

/// Renders a magnitude under a General section: the word General shows the number's
/// General text in `width` characters ('#' × width when it does not fit).
SectionText render_general_section(const FormatSection& section, double magnitude,
                                   unsigned width);

}  // namespace tabulon::numfmt
