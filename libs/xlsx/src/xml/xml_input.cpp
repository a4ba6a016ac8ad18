// Byte-order marks and zero-byte patterns pick UTF-16; otherwise the XML declaration's
// `encoding` is honoured for the two single-byte encodings that workbook tools still write,
// since reading them as UTF-8 would fail on their first accented letter and lose the part.

#include "xml/xml_input.hpp"

#include <array>
#include <cstdint>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx::detail {

namespace {

enum class Encoding { Utf8, Latin1, Windows1252, Unsupported };

using xml::is_space;

using core::ascii_lower;

// The `encoding` pseudo-attribute of a leading XML declaration, or empty.
std::string_view declared_encoding(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !is_space(bytes[5])) return {};
  std::size_t end = bytes.substr(0, 1024).find("?>");
  if (end == std::string_view::npos) return {};
  std::string_view decl = bytes.substr(5, end - 5);
  std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 8;
  while (i < decl.size() && is_space(decl[i])) ++i;
  if (i >= decl.size() || decl[i] != '=') return {};
  ++i;
  while (i < decl.size() && is_space(decl[i])) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  std::size_t close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos) return {};
  return decl.substr(i + 1, close - i - 1);
}

Encoding classify(std::string_view name) {
  if (name.empty()) return Encoding::Utf8;
  const std::string n = ascii_lower(name);
  // UTF-16 declared over 8-bit bytes was written by a tool that re-encoded the part and
  // forgot the declaration; the bytes themselves are the better witness.
  for (std::string_view utf8 : {"utf-8", "utf8", "us-ascii", "ascii", "utf-16", "utf16", "ucs-2"})
    if (n == utf8) return Encoding::Utf8;
  for (std::string_view latin : {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1",
                                 "cp819", "ibm819", "iso-ir-100"})
    if (n == latin) return Encoding::Latin1;
  for (std::string_view win : {"windows-1252", "cp1252", "x-cp1252"})
    if (n == win) return Encoding::Windows1252;
  return Encoding::Unsupported;
}

// windows-1252 at 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same code.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void decode_single_byte(std::string_view bytes, bool windows, std::string& out) {
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    char32_t cp = b;
    if (windows && b >= 0x80 && b <= 0x9F) cp = kWindows1252High[b - 0x80];
    core::append_utf8(out, cp);
  }
}

void decode_utf16(std::string_view bytes, bool little_endian, std::string& out) {
  out.clear();
  out.reserve(bytes.size());
  auto unit_at = [&](std::size_t i) -> char16_t {
    auto lo = static_cast<unsigned char>(bytes[i + (little_endian ? 0 : 1)]);
    auto hi = static_cast<unsigned char>(bytes[i + (little_endian ? 1 : 0)]);
    return static_cast<char16_t>(hi << 8 | lo);
  };
  std::size_t n = bytes.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < n; i += 2) {
    char16_t u = unit_at(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n) {
      char16_t low = unit_at(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        core::append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    core::append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : char32_t{u});
  }
}

}  // namespace

XlsxResult<std::string_view> decode_xml_input(std::string_view bytes, std::string& storage) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
    return bytes.substr(3);
  if (bytes.size() >= 2 &&
      ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    decode_utf16(bytes.substr(2), byte(0) == 0xFF, storage);
    return std::string_view(storage);
  }
  if (bytes.size() >= 4) {
    if (byte(1) == 0 && byte(3) == 0 && byte(0) != 0) {
      decode_utf16(bytes, true, storage);
      return std::string_view(storage);
    }
    if (byte(0) == 0 && byte(2) == 0 && byte(1) != 0) {
      decode_utf16(bytes, false, storage);
      return std::string_view(storage);
    }
  }
  std::string_view name = declared_encoding(bytes);
  Encoding encoding = classify(name);
  // A part labelled single-byte whose bytes are valid UTF-8 was written as UTF-8 under a
  // wrong label: accented letters in real ISO-8859-1 text are lone high bytes, which are never
  // valid UTF-8, so this reading cannot garble a genuine single-byte part.
  if ((encoding == Encoding::Latin1 || encoding == Encoding::Windows1252) &&
      core::utf8_invalid_at(bytes) == std::string_view::npos)
    encoding = Encoding::Utf8;
  switch (encoding) {
    case Encoding::Utf8:
      return bytes;
    case Encoding::Latin1:
      decode_single_byte(bytes, false, storage);
      return std::string_view(storage);
    case Encoding::Windows1252:
      decode_single_byte(bytes, true, storage);
      return std::string_view(storage);
    case Encoding::Unsupported:
      break;
  }
  std::string shown;
  core::append_repaired_utf8(shown, name.substr(0, 64));
  return std::unexpected(XlsxError::xml("unsupported encoding \"" + shown + "\""));
}

std::optional<std::size_t> utf8_text_start(std::string_view head) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  if (head.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return 3;
  if (head.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)))
    return std::nullopt;
  if (head.size() >= 4 && ((byte(1) == 0 && byte(3) == 0 && byte(0) != 0) || (byte(0) == 0 && byte(2) == 0 && byte(1) != 0)))
    return std::nullopt;
  // A single-byte label is settled by the whole part's bytes, so it is read whole.
  if (classify(declared_encoding(head)) != Encoding::Utf8) return std::nullopt;
  return 0;
}

}  // namespace tabulon::xlsx::detail
