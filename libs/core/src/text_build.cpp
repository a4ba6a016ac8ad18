/*
 * Cuts, filters and converts strings by code point rather than by byte, between UTF-8 text and
 * UTF-32 sequences. UTF-8 input is walked with decode_utf8 and UTF-32 input is written out with
 * append_utf8. Limits count code points, so a cut never falls inside a valid multi-byte character.
 */
#include "tabulon/core/text_build.hpp"

namespace tabulon::core {
namespace {

constexpr bool is_ascii_digit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }

constexpr bool is_sheet_name_forbidden(char32_t c) noexcept {
  return c == U'*' || c == U'/' || c == U':' || c == U'?' || c == U'[' || c == U'\\' || c == U']';
}

}  // namespace

// Decoding serves only to find the cut. The bytes themselves are copied as they are, and a
// malformed byte counts as one character.
std::string take_chars(std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < limit && pos < text.size(); ++count) decode_utf8(text, pos);
  return std::string(text.substr(0, pos));
}

// Only kept characters use up the limit: "a/bc" with a limit of 2 gives "ab", not "a".
std::string strip_invalid_sheet_name_chars(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  std::size_t pos = 0;
  while (kept < limit && pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = decode_utf8(text, pos);
    if (is_sheet_name_forbidden(c)) continue;
    out.append(text, start, pos - start);
    ++kept;
  }
  return out;
}

std::string keep_ascii_alphanumeric(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
  }
  return out;
}

std::string string_from_chars(std::u32string_view chars) {
  std::string out;
  string_push_chars(out, chars);
  return out;
}

std::string string_from_first_chars(std::u32string_view chars, std::size_t limit) {
  return string_from_chars(chars.substr(0, limit));
}

std::string take_leading_digits(std::u32string_view chars, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && n < chars.size() && is_ascii_digit(chars[n])) ++n;
  return string_from_chars(chars.substr(0, n));
}

// The first character is written without a digit test and takes one from the limit: '1' with
// "234x" and a limit of 3 gives "123".
std::string collect_digit_run(char32_t first, std::u32string_view rest, std::size_t limit) {
  if (limit == 0) return {};
  std::string out;
  append_utf8(out, first);
  return out + take_leading_digits(rest, limit - 1);
}

// Without a quote, find returns npos and substr then takes the whole sequence.
std::string read_chars_until_quote(std::u32string_view chars) {
  return string_from_chars(chars.substr(0, chars.find(U'"')));
}

void string_push_chars(std::string& text, std::u32string_view chars) {
  for (const char32_t c : chars) append_utf8(text, c);
}

std::u32string chars_of(std::string_view text) {
  std::u32string out;
  // Each decoded character uses at least one byte, so the byte count is room enough.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(decode_utf8(text, pos));
  return out;
}

}  // namespace tabulon::core
