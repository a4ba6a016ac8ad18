// Building new texts from a text or from a list of characters, counting characters (Unicode
// scalar values) and never bytes, so a character is never split: cutting to a length limit,
// dropping the characters a sheet name may not hold, keeping letters and digits, and the
// digit and quote readers of header and footer codes.
//
//   take_chars("añb€c", 3);                               // "añb" (4 bytes)
//   strip_invalid_sheet_name_chars("Q1/Q2: [final]?", 31); // "Q1Q2 final"
//   take_leading_digits(U"1234567", 6);                   // "123456"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tabulon/core/unicode.hpp"

namespace tabulon::core {

/// The first `limit` characters of the text; the whole text when it is shorter. A byte that
/// does not begin a well-formed character counts as one character and is kept as it is.
[[nodiscard]] std::string take_chars(std::string_view text, std::size_t limit);
/// The characters of the text other than * / : ? [ \ ], in order, cut to the first `limit` of
/// those kept.
[[nodiscard]] std::string strip_invalid_sheet_name_chars(std::string_view text, std::size_t limit);
/// Only "0"-"9", "A"-"Z" and "a"-"z", in order; every other character is dropped.
[[nodiscard]] std::string keep_ascii_alphanumeric(std::string_view text);

/// The characters as one UTF-8 text.
[[nodiscard]] std::string string_from_chars(std::u32string_view chars);
/// The first `limit` characters as text.
[[nodiscard]] std::string string_from_first_chars(std::u32string_view chars, std::size_t limit);
/// The run of ASCII digits at the start, at most `limit` of them; empty when the list starts
/// with anything else.
[[nodiscard]] std::string take_leading_digits(std::u32string_view chars, std::size_t limit);
/// `first` (a digit already read) followed by the ASCII digits right after it, at most `limit`
/// characters in all.
[[nodiscard]] std::string collect_digit_run(char32_t first, std::u32string_view rest, std::size_t limit);
/// The characters before the first double quote; all of them when there is none.
[[nodiscard]] std::string read_chars_until_quote(std::u32string_view chars);
/// Each character replaced by `map(character)`, in order.
template <class Map>
[[nodiscard]] std::string collect_mapped_chars(std::u32string_view chars, Map&& map) {
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars) append_utf8(out, map(c));
  return out;
}
/// Appends the characters to `text`.
void string_push_chars(std::string& text, std::u32string_view chars);
/// Appends a small group of characters (what a case mapping yields for one character).
inline void string_extend_char_array(std::string& text, std::u32string_view group) { string_push_chars(text, group); }

/// The text decoded into its characters (a byte that begins no well-formed character as U+FFFD).
[[nodiscard]] std::u32string chars_of(std::string_view text);

}  // namespace tabulon::core
