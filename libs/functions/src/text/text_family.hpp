// The implementations of the text family, one group per source file, and the pieces they
// share: the result-length rule and character positions over UTF-8. The family table in
// text.cpp registers them.
//
// A character is a Unicode scalar value; an invalid UTF-8 byte counts as one character
// (the core decoder reads it as U+FFFD and moves on one byte), so every count and cut here
// agrees with core::utf8_length.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::text {

/// A joined text longer than this many bytes holds more than 32,767 characters whatever
/// they are (a character takes at most four bytes), so joins stop there without counting.
inline constexpr std::size_t kMaxJoinBytes = 4 * kMaxTextChars;
/// Counts and positions above this are treated as this.
inline constexpr double kMaxCount = 1'000'000'000.0;

/// The built text as a result: #VALUE! above 32,767 characters.
[[nodiscard]] FnResult text_result(std::string text);

/// The byte offset reached after skipping up to `count` characters from byte `from`.
[[nodiscard]] std::size_t skip_chars(std::string_view text, std::size_t from,
                                     std::size_t count) noexcept;

/// The first byte offset at or after `from` (a character boundary) where `needle` occurs
/// starting on a character boundary; npos when there is none.
[[nodiscard]] std::size_t find_on_boundary(std::string_view hay, std::string_view needle,
                                           std::size_t from) noexcept;

/// A text's characters with the byte offset where each starts (offsets has one more
/// entry: the text's size), so positions found on characters cut the original bytes.
struct CharText {
  std::u32string chars;
  std::vector<std::size_t> offsets;

  [[nodiscard]] std::size_t size() const noexcept { return chars.size(); }
  /// The original bytes of characters [begin, end).
  [[nodiscard]] std::string_view slice(std::string_view text, std::size_t begin,
                                       std::size_t end) const noexcept {
    return text.substr(offsets[begin], offsets[end] - offsets[begin]);
  }
};
[[nodiscard]] CharText decode_chars(std::string_view text);

// Joining and repeating (text_joining.cpp).
TB_FUNCTION_IMPL(fn_concatenate);
TB_FUNCTION_IMPL(fn_concat);
TB_FUNCTION_IMPL(fn_textjoin);
TB_FUNCTION_IMPL(fn_rept);
TB_FUNCTION_IMPL(fn_unchanged);  // ASC, DBCS, JIS, PHONETIC

// Lengths and slices (text_slicing.cpp).
TB_FUNCTION_IMPL(fn_len);
TB_FUNCTION_IMPL(fn_left);
TB_FUNCTION_IMPL(fn_right);
TB_FUNCTION_IMPL(fn_mid);
TB_FUNCTION_IMPL(fn_replace);

// Search, comparison and substitution (text_search.cpp).
TB_FUNCTION_IMPL(fn_find);
TB_FUNCTION_IMPL(fn_search);
TB_FUNCTION_IMPL(fn_exact);
TB_FUNCTION_IMPL(fn_substitute);

// Letter case and cleaning (text_case.cpp).
TB_FUNCTION_IMPL(fn_lower);
TB_FUNCTION_IMPL(fn_upper);
TB_FUNCTION_IMPL(fn_proper);
TB_FUNCTION_IMPL(fn_trim);
TB_FUNCTION_IMPL(fn_clean);

// Conversions between text and numbers (text_numbers.cpp, text_codes.cpp).
TB_FUNCTION_IMPL(fn_value);
TB_FUNCTION_IMPL(fn_numbervalue);
TB_FUNCTION_IMPL(fn_fixed);
TB_FUNCTION_IMPL(fn_dollar);  // also USDOLLAR
TB_FUNCTION_IMPL(fn_char);
TB_FUNCTION_IMPL(fn_code);
TB_FUNCTION_IMPL(fn_unichar);
TB_FUNCTION_IMPL(fn_unicode);
TB_FUNCTION_IMPL(fn_t);

// Rendering any value as text (text_render.cpp).
TB_FUNCTION_IMPL(fn_valuetotext);
TB_FUNCTION_IMPL(fn_arraytotext);

// Cutting at delimiters (text_split.cpp).
TB_FUNCTION_IMPL(fn_textbefore);
TB_FUNCTION_IMPL(fn_textafter);
TB_FUNCTION_IMPL(fn_textsplit);

// Thai amounts (bahttext.cpp).
TB_FUNCTION_IMPL(fn_bahttext);

// Regular expressions (regex_functions.cpp).
TB_FUNCTION_IMPL(fn_regextest);
TB_FUNCTION_IMPL(fn_regexextract);
TB_FUNCTION_IMPL(fn_regexreplace);

/// The number text of FIXED, DOLLAR and BAHTTEXT: a non-negative magnitude in positional
/// notation with max(decimals, 0) digits after ".", the exact digits of the double rounded
/// at that place, "," between groups of three integer digits when `grouped`.
[[nodiscard]] std::string format_fixed(double magnitude, int decimals, bool grouped);

}  // namespace tabulon::functions::text
