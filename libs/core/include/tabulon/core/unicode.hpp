// Unicode text helpers over UTF-8: full case mapping, character classes and trimming.
// Invalid UTF-8 bytes read as U+FFFD; nothing here throws.
//
//   to_upper("straße");               // "STRASSE"
//   to_lower("ΟΔΟΣ");                 // "οδος" with a final sigma
//   trim_white_space("\u00A0 x ");    // "x"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::core {

/// Full uppercase mapping, language-neutral: "ß" becomes "SS".
std::string to_upper(std::string_view utf8);
/// Full lowercase mapping, language-neutral, with final sigma in context: "İ" becomes "i̇".
std::string to_lower(std::string_view utf8);
/// Each character's own full lowercase form (no context, so "Σ" is always "σ"): the form
/// texts are compared in when letter case is ignored.
std::string lower_for_ordering(std::string_view utf8);

/// The Unicode White_Space property (space, tab, no-break space, ideographic space, ...).
bool is_white_space(char32_t code_point) noexcept;
/// The Unicode Alphabetic property.
bool is_alphabetic(char32_t code_point) noexcept;
/// The Unicode Lowercase property.
bool is_lowercase(char32_t code_point) noexcept;
/// The Unicode Uppercase property.
bool is_uppercase(char32_t code_point) noexcept;
/// A numeric character: general category Nd, Nl or No.
bool is_numeric(char32_t code_point) noexcept;

/// The text without Unicode white space at both ends.
std::string_view trim_white_space(std::string_view utf8) noexcept;
/// The text without Unicode white space at its start.
std::string_view trim_white_space_start(std::string_view utf8) noexcept;
/// The text without Unicode white space at its end.
std::string_view trim_white_space_end(std::string_view utf8) noexcept;

/// Decodes the code point at `pos` and advances `pos` past it; an invalid or truncated
/// sequence gives U+FFFD and advances one byte. Precondition: pos < utf8.size().
char32_t decode_utf8(std::string_view utf8, std::size_t& pos) noexcept;
/// Appends the UTF-8 form of a code point (a surrogate or value past U+10FFFF as U+FFFD).
void append_utf8(std::string& out, char32_t code_point);
/// The number of code points (invalid bytes count one each).
std::size_t utf8_length(std::string_view utf8) noexcept;

}  // namespace tabulon::core
