#include "char_class.hpp"

#include <unicode/uchar.h>

#include "tabulon/core/unicode.hpp"

namespace tabulon::formula {

bool is_unicode_alnum(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_alnum(c);
  if (core::is_alphabetic(c)) return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && eq_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

std::string to_ascii_upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = ascii_upper(c);
  return out;
}

}  // namespace tabulon::formula
