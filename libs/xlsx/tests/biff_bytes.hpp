// Builds BIFF8 record bytes for the legacy-workbook tests: little-endian fields, records, and
// strings in the forms the format stores.
//
//   std::string stream = biff_record(0x0809, le16(0x0600) + le16(0x0010) + zeros(12));
//   stream += biff_record(0x0203, le16(0) + le16(1) + le16(0) + le_f64(3.5));
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace tabulon::xlsx::testing {

inline std::string le16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
inline std::string le_f64(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return le32(static_cast<std::uint32_t>(bits)) + le32(static_cast<std::uint32_t>(bits >> 32));
}
inline std::string byte(std::uint32_t v) { return std::string(1, static_cast<char>(v & 0xFF)); }
inline std::string zeros(std::size_t n) { return std::string(n, '\0'); }
inline std::string biff_record(std::uint16_t number, const std::string& payload) {
  return le16(number) + le16(static_cast<std::uint32_t>(payload.size())) + payload;
}
/// A 16-bit counted string of 8-bit characters.
inline std::string biff_string(const std::string& ascii) {
  return le16(static_cast<std::uint32_t>(ascii.size())) + byte(0) + ascii;
}
/// An 8-bit counted string of 8-bit characters.
inline std::string biff_short_string(const std::string& ascii) {
  return byte(static_cast<std::uint32_t>(ascii.size())) + byte(0) + ascii;
}
inline std::string worksheet_bof() { return biff_record(0x0809, le16(0x0600) + le16(0x0010) + zeros(12)); }
inline std::string globals_bof() { return biff_record(0x0809, le16(0x0600) + le16(0x0005) + zeros(12)); }
inline std::string biff_eof() { return biff_record(0x000A, ""); }
/// A cell record's row, column and XF fields.
inline std::string rcx(std::uint32_t row, std::uint32_t col, std::uint32_t xf = 0) {
  return le16(row) + le16(col) + le16(xf);
}

}  // namespace tabulon::xlsx::testing
