/*
 * Reads and writes UTF-8 directly and leaves case mapping and non-ASCII character properties to
 * ICU, whose string functions take UTF-16. decode_utf8 is the shared reader: it moves the position
 * past what it read and returns U+FFFD for a malformed byte, so the loops over it always advance.
 * The case functions decode to UTF-16, map, and encode the result again. The trim functions return
 * views into their argument, which must outlive them.
 */
#include "tabulon/core/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

#include "tabulon/core/ascii.hpp"

namespace tabulon::core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  // UTF-16 never needs more units than there were bytes: up to three bytes become one unit, four
  // bytes become two.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = decode_utf8(utf8, pos);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(cp)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(cp)));
    }
  }
  return out;
}

void append_utf16(std::string& out, const char16_t* units, std::size_t count) {
  for (std::size_t i = 0; i < count;) {
    char32_t cp = units[i++];
    // A lead surrogate is joined only to a trail that follows it. An unpaired one goes on alone,
    // and append_utf8 writes it as U+FFFD.
    if (U16_IS_LEAD(cp) && i < count && U16_IS_TRAIL(units[i])) {
      cp = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(cp, units[i]));
      ++i;
    }
    append_utf8(out, cp);
  }
}

using CaseMapFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps a whole text through ICU (language-neutral locale); full mappings may lengthen it.
std::string map_case(std::string_view utf8, CaseMapFn map) {
  const std::u16string source = to_utf16(utf8);
  if (source.empty()) return {};
  if (source.size() > 0x3FFF'FFFF) return std::string(utf8);  // beyond ICU's 32-bit lengths
  const auto* src = reinterpret_cast<const UChar*>(source.data());
  const auto src_len = static_cast<int32_t>(source.size());
  // The spare units absorb small growth, such as "ß" becoming "SS" in upper case, without a second
  // call.
  std::vector<UChar> buffer(source.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = map(buffer.data(), static_cast<int32_t>(buffer.size()), src, src_len, "", &status);
  // On overflow ICU still returns the length it needs. The status must be reset before the second
  // call, because ICU functions do nothing when they are passed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    buffer.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = map(buffer.data(), static_cast<int32_t>(buffer.size()), src, src_len, "", &status);
  }
  // A failed mapping returns the input unchanged. A result that fills the buffer exactly gives
  // only a warning about the missing terminator, which does not matter since the length is used.
  if (U_FAILURE(status)) return std::string(utf8);
  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  append_utf16(out, reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(length));
  return out;
}

}  // namespace

// pos must be below the size, as the lead byte is read unchecked. A valid sequence is skipped
// whole, a malformed one by a single byte, so the bytes after it are read afresh: a text of just
// E2 82 gives two U+FFFD.
char32_t decode_utf8(std::string_view utf8, std::size_t& pos) noexcept {
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 could only start overlong forms and leads above 0xF4 only values past 0x10FFFF,
  // so both fall through to the replacement.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (utf8.size() - pos <= static_cast<std::size_t>(extra)) {  // truncated sequence
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[pos + static_cast<std::size_t>(i)]);
    if (!is_continuation(byte)) {
      ++pos;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
    // sign.
    cp = (cp << 6) | (byte & 0x3F);
  }
  // min refuses overlong forms such as E0 80 80, which would decode to zero. Surrogates are not
  // valid in UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  // Surrogates and values past the Unicode range are replaced, so the bytes added are always valid
  // UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t utf8_length(std::string_view utf8) noexcept {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++count) decode_utf8(utf8, pos);
  return count;
}

std::string to_upper(std::string_view utf8) { return map_case(utf8, u_strToUpper); }

std::string to_lower(std::string_view utf8) {
  // Most texts lowered are names and words in ASCII, where the library call is pure cost.
  if (is_ascii(utf8)) return ascii_lower(utf8);
  return map_case(utf8, u_strToLower);
}

// Differs from to_lower at the end of a word: a capital sigma always becomes "σ" here, while
// to_lower can give "ς".
std::string lower_for_ordering(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      out.push_back(ascii_lower(static_cast<char>(byte)));
      ++pos;
      continue;
    }
    const char32_t cp = decode_utf8(utf8, pos);
    // One character at a time, so no context (final sigma) applies.
    UChar units[2];
    int32_t count = 0;
    // This macro does no bounds check. A code point takes at most two units, which is the size of
    // the array.
    U16_APPEND_UNSAFE(units, count, static_cast<UChar32>(cp));
    // The result can be longer than its source: U+0130 becomes an i and a combining dot.
    UChar mapped[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(mapped, 8, units, count, "", &status);
    if (U_FAILURE(status)) {
      append_utf8(out, cp);
      continue;
    }
    append_utf16(out, reinterpret_cast<const char16_t*>(mapped), static_cast<std::size_t>(length));
  }
  return out;
}

bool is_white_space(char32_t cp) noexcept {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE) != 0;
}

bool is_alphabetic(char32_t cp) noexcept {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC) != 0;
}

bool is_lowercase(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_LOWERCASE) != 0;
}

bool is_uppercase(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_UPPERCASE) != 0;
}

bool is_numeric(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  // Covers all Unicode number categories, not just decimal digits, so "½" and "Ⅷ" count as
  // numeric.
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_N_MASK) != 0;
}

// Most texts trimmed (cell references, numbers in files) start and end with a plain ASCII
// character that is not a space: answered without decoding.
constexpr bool plain_ascii_mark(char c) noexcept { return c > ' ' && static_cast<unsigned char>(c) < 0x80; }

std::string_view trim_white_space_start(std::string_view utf8) noexcept {
  if (!utf8.empty() && plain_ascii_mark(utf8.front())) return utf8;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t next = pos;
    // Decoding moves next, and pos follows only after white space, so the character that ends the
    // loop stays in the result.
    if (!is_white_space(decode_utf8(utf8, next))) break;
    pos = next;
  }
  return utf8.substr(pos);
}

std::string_view trim_white_space_end(std::string_view utf8) noexcept {
  if (!utf8.empty() && plain_ascii_mark(utf8.back())) return utf8;
  std::size_t end = utf8.size();
  while (end > 0) {
    // Step back to the start of the last code point (at most three continuation bytes).
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(utf8[start]))) --start;
    std::size_t next = start;
    const char32_t cp = decode_utf8(utf8, next);
    // Decoding from start has to finish exactly at end. If it does not, the tail is malformed, is
    // not white space, and trimming stops.
    if (next != end || !is_white_space(cp)) break;
    end = start;
  }
  return utf8.substr(0, end);
}

std::string_view trim_white_space(std::string_view utf8) noexcept {
  return trim_white_space_end(trim_white_space_start(utf8));
}

}  // namespace tabulon::core
