// The byte-level XML every reader of this library scans with: white space, the bytes that end
// a name, plain names, references and the characters they name. The tree parser, the strict
// reader, the sheet-data and shared-strings scanners and the .ods walk all read with these, so
// a byte means the same to the fast paths as to the readers they stand in for. The decoding
// of `_xHHHH_` escapes is `decode_xstring_escapes` (tabulon/xlsx/xml.hpp), the one for all.
//
//   p = xml::skip_space(in, p);
//   while (p < in.size() && !xml::ends_name(in[p])) ++p;
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tabulon::xlsx::xml {

/// XML's white space: space, tab, line feed and carriage return.
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The first byte at or after `p` that is not white space, or the text's size.
inline std::size_t skip_space(std::string_view in, std::size_t p) {
  while (p < in.size() && is_space(in[p])) ++p;
  return p;
}

namespace detail {
template <std::size_t N>
constexpr std::array<bool, 256> byte_table(const char (&bytes)[N]) {
  std::array<bool, 256> table{};
  for (std::size_t i = 0; i + 1 < N; ++i) table[static_cast<unsigned char>(bytes[i])] = true;
  return table;
}
inline constexpr std::array<bool, 256> kNameEnd = byte_table(" \t\n\r>/=");
inline constexpr std::array<bool, 256> kStrictNameEnd = byte_table(" \t\n\r>/=<\"'&");
}  // namespace detail

/// Whether `c` ends a name or attribute key inside a tag as the tree parser reads one: white
/// space, ">", "/" and "=".
inline bool ends_name(char c) { return detail::kNameEnd[static_cast<unsigned char>(c)]; }

/// The same for the strict reader, which also ends a name at "<", a quote and "&" (and then
/// refuses what follows).
inline bool ends_strict_name(char c) { return detail::kStrictNameEnd[static_cast<unsigned char>(c)]; }

/// The bytes of a name the scanners read as it stands: ASCII letters, digits, "_", ":", "-"
/// and "."; any other byte leaves the name to the tree.
constexpr bool is_plain_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '-' || c == '.';
}

/// The end of the plain name starting at `p` (`p` itself when none starts there).
inline std::size_t plain_name_end(std::string_view in, std::size_t p) {
  while (p < in.size() && is_plain_name_byte(in[p])) ++p;
  return p;
}

/// How far past its "&" the strict readers look for a reference's ";": a reference's name is
/// short, and text full of "&" stays linear.
inline constexpr std::size_t kMostReferenceBytes = 66;

/// Where the name of the reference whose "&" is at `amp` ends: the first ";", "&", "<" or
/// white space past it, looking no further than `limit`. A reference is there only when that
/// byte is a ";".
inline std::size_t reference_end(std::string_view in, std::size_t amp, std::size_t limit) {
  std::size_t p = amp + 1;
  while (p < limit && in[p] != ';' && in[p] != '&' && in[p] != '<' && !is_space(in[p])) ++p;
  return p;
}

/// The character a reference names ("amp", "#65", "#x42"), or nothing when it names none.
/// "#X" is not a character reference, and U+0000, surrogates and values past U+10FFFF are
/// refused so that the text stays valid UTF-8.
inline std::optional<char32_t> reference_char(std::string_view name) {
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
      std::uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
      value = value * (hex ? 16 : 10) + digit;
      if (value > 0x10FFFF) return std::nullopt;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
  }
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  return std::nullopt;
}

}  // namespace tabulon::xlsx::xml
