// Character classes and ASCII case rules shared by the lexer, parser and printer.
#pragma once

#include <string>
#include <string_view>

#include "tabulon/core/ascii.hpp"

namespace tabulon::formula {

constexpr bool is_ascii_digit(char32_t c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char32_t c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alnum(char32_t c) noexcept { return is_ascii_digit(c) || is_ascii_letter(c); }
using core::ascii_lower;
using core::ascii_upper;
using core::eq_ignore_ascii_case;
using core::starts_with_ignore_ascii_case;

/// A letter or digit in the Unicode sense: the Alphabetic property or a numeric category.
bool is_unicode_alnum(char32_t c) noexcept;

}  // namespace tabulon::formula
