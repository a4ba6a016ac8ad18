// ASCII case folding: the one rule for matching function, sheet, table and defined names,
// keywords and codes. Only A-Z and a-z fold; every other byte (all of a non-ASCII
// character) stays as it is.
//
//   eq_ignore_ascii_case("Sheet1", "SHEET1");   // true
//   eq_ignore_ascii_case("Straße", "STRASSE");  // false: lengths differ
//   ascii_lower("Data!A1");                     // "data!a1"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::core {

/// A-Z mapped to a-z; every other byte unchanged.
[[nodiscard]] constexpr char ascii_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
/// a-z mapped to A-Z; every other byte unchanged.
[[nodiscard]] constexpr char ascii_upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The text with A-Z mapped to a-z.
[[nodiscard]] inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}
/// The text with a-z mapped to A-Z.
[[nodiscard]] inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

/// Same byte length and equal bytes once both are ASCII lower-cased.
[[nodiscard]] constexpr bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

/// Whether `text` begins with `prefix`, ignoring ASCII case.
[[nodiscard]] constexpr bool starts_with_ignore_ascii_case(std::string_view text,
                                                           std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && eq_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

/// Whether every byte of `text` is ASCII (so one byte is one character).
[[nodiscard]] constexpr bool is_ascii(std::string_view text) noexcept {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace tabulon::core
