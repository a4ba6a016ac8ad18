// Rendering entry: any cell value shown under a parsed number format, with the colour and
// fill its section asks for; and the core of the TEXT worksheet function.
//
//   FormattedText shown = format_value(Value::number(-5), *cached_number_format("0.00;[Red](0.00)"), false);
//   shown.text;                                             // "(5.00)", shown.color is Red
//   format_with_code(Value::number(0.5), "0%", false);      // "50%"
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/cell_error.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/numfmt/number_format.hpp"
#include "tabulon/numfmt/section_render.hpp"

namespace tabulon::numfmt {

/// What a cell shows: the text, the fill character to repeat at byte fill_pos up to the
/// cell's width, the section's colour, and whether a finite number was rendered.
struct FormattedText {
  std::string text;
  std::optional<char32_t> fill_char;
  std::size_t fill_pos = 0;
  std::optional<FormatColor> color;
  bool is_number = false;

  friend bool operator==(const FormattedText&, const FormattedText&) = default;
};

/// A number's rendering and whether its DateTime section could not show it.
struct NumberRendering {
  FormattedText formatted;
  bool date_overflow = false;
};

/// Text a value that a format cannot show renders as.
inline constexpr std::string_view kUnshowable = "########";
/// Characters General text gets when no width is given.
inline constexpr unsigned kGeneralWidth = 11;

/// Renders any value under a format; never fails.
FormattedText format_value(const core::Value& value, const NumberFormat& format, bool date1904);

/// Chooses the section for a finite number (conditions, sign, zero) and renders it.
NumberRendering format_number(const NumberFormat& format, double x, bool date1904);

/// Inserts a prefix, moving the fill position along with the text.
void prepend_text(FormattedText& formatted, std::string_view prefix);

/// The text where no cell width is known: one blank stands for a repeat fill whose
/// position lies on a character boundary of the text; the fill character is not repeated.
[[nodiscard]] std::string text_without_width(FormattedText formatted);

/// The TEXT worksheet function's core: a value under a code, or the error TEXT gives
/// (#VALUE! for a code of 256 characters or more, a nested array or an unshowable date;
/// #NUM! for a number that is not finite; error values pass through).
std::expected<std::string, core::CellError> format_with_code(const core::Value& value, std::string_view code,
                                                             bool date1904);

}  // namespace tabulon::numfmt
