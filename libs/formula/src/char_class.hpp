// Character classes and ASCII case rules shared by the lexer, parser and printer.
#pragma once

#include <string>
#include <string_view>

namespace tabulon::formula {

constexpr bool is_ascii_digit(char32_t c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char32_t c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alnum(char32_t c) noexcept { return is_ascii_digit(c) || is_ascii_letter(c); }
constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// A letter or digit in the Unicode sense: the Alphabetic property or a numeric category.
bool is_unicode_alnum(char32_t c) noexcept;

/// Equal length and equal bytes once A-Z are mapped to a-z; other bytes exact.
bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) noexcept;
std::string to_ascii_upper(std::string_view text);

}  // namespace tabulon::formula
