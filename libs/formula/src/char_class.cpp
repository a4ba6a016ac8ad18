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

}  // namespace tabulon::formula
