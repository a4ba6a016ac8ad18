// The BIFF8 record layer of legacy workbooks: the Workbook stream cut into records, each
// joined with the CONTINUE records that carry its overflow, and a cursor that reads numbers
// and the three string forms across those joins. Also the counters that bound one import.
//
//   BiffStream stream{bytes};
//   BiffRecord record;
//   while (auto more = next_biff_record(stream, record); more && *more) { BiffCursor c(record); ... }
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

/// A Spreadsheet error whose text is "XLS: " and the message.
[[nodiscard]] XlsxError xls_error(std::string_view message);

inline constexpr std::uint16_t kBiffContinue = 0x003C;
/// A record's own payload and at most 65,535 CONTINUE payloads.
inline constexpr std::size_t kMaxBiffFragments = 65'536;

/// One logical record: its number and its payload pieces, borrowed from the stream bytes.
struct BiffRecord {
  std::uint16_t number = 0;
  std::vector<std::string_view> fragments;
};

/// The stream bytes (borrowed; they outlive every record read) and the next record's offset.
struct BiffStream {
  std::string_view bytes;
  std::uint64_t position = 0;
};

/// Reads the next record and its CONTINUE records into `out`; false at the end of the stream.
[[nodiscard]] XlsxResult<bool> next_biff_record(BiffStream& stream, BiffRecord& out);

/// A forward reading position inside one record.
class BiffCursor {
 public:
  explicit BiffCursor(const BiffRecord& record) noexcept;

  // A field within the current fragment, the common case, is read inline; one that runs
  // into the next fragment goes the long way.
  [[nodiscard]] XlsxResult<std::uint8_t> read_u8() {
    std::uint8_t b[1];
    if (!take_here(b, 1)) return read_u8_across();
    return b[0];
  }
  [[nodiscard]] XlsxResult<std::uint16_t> read_u16() {
    std::uint8_t b[2];
    if (!take_here(b, 2)) return read_u16_across();
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  [[nodiscard]] XlsxResult<std::uint32_t> read_u32() {
    std::uint8_t b[4];
    if (!take_here(b, 4)) return read_u32_across();
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
  }
  [[nodiscard]] XlsxResult<double> read_f64() {
    std::uint8_t b[8];
    if (!take_here(b, 8)) return read_f64_across();
    return f64_of(b);
  }
  [[nodiscard]] XlsxStatus skip(std::uint64_t count);
  /// Bytes left in this fragment and all later ones.
  [[nodiscard]] std::uint64_t bytes_left() const noexcept;
  /// Every byte left, joined; the cursor ends at the end of the record.
  [[nodiscard]] std::string rest_bytes();
  /// `count` characters, 8-bit or 16-bit; each later fragment begins with an option byte
  /// that may switch the width.
  [[nodiscard]] XlsxResult<std::string> read_chars(std::uint32_t count, bool wide);
  /// 8-bit count, option byte, characters.
  [[nodiscard]] XlsxResult<std::string> read_short_string();
  /// 16-bit count, option byte, characters.
  [[nodiscard]] XlsxResult<std::string> read_string();
  /// One shared-string entry: its plain text; runs and phonetic data are skipped.
  [[nodiscard]] XlsxResult<std::string> read_rich_string();

 private:
  // Moves onto the next fragment holding a byte when this one is used up.
  bool settle() noexcept;
  XlsxStatus read_into(std::uint8_t* out, std::size_t count);
  // The `count` bytes next, when the current fragment holds them all: what `read_into` would
  // copy; false (nothing read) otherwise.
  bool take_here(std::uint8_t* out, std::size_t count) noexcept {
    if (index_ >= fragments_.size() || fragments_[index_].size() - offset_ < count) return false;
    std::memcpy(out, fragments_[index_].data() + offset_, count);
    offset_ += count;
    passed_ += count;
    return true;
  }
  static double f64_of(const std::uint8_t* b) noexcept {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
    return std::bit_cast<double>(bits);
  }
  XlsxResult<std::uint8_t> read_u8_across();
  XlsxResult<std::uint16_t> read_u16_across();
  XlsxResult<std::uint32_t> read_u32_across();
  XlsxResult<double> read_f64_across();

  std::span<const std::string_view> fragments_;
  std::size_t index_ = 0;
  std::size_t offset_ = 0;
  // Bytes of the whole record and bytes passed so far, so `bytes_left` does not walk the
  // fragments (a record may hold 65,536 of them).
  std::uint64_t total_ = 0;
  std::uint64_t passed_ = 0;
};

/// The formula tokens of a formula-bearing record and the bytes after them.
struct BiffFormulaBytes {
  std::string tokens;
  std::string extra;
};
/// A u16 token length, then the tokens and the rest of the record.
[[nodiscard]] XlsxResult<BiffFormulaBytes> read_xls_formula_bytes(BiffCursor& cursor);

inline constexpr std::uint64_t kMaxXlsCells = 4'000'000;
inline constexpr std::uint64_t kMaxXlsTextBytes = 268'435'456;
inline constexpr std::uint64_t kMaxXlsRecords = 40'000'000;

/// What one import has taken so far, shared by the globals and every worksheet.
struct XlsLimits {
  std::uint64_t cells = 0;
  std::uint64_t text_bytes = 0;
  std::uint64_t records = 0;
  std::uint64_t max_records = kMaxXlsRecords;
};
[[nodiscard]] XlsxStatus count_xls_cell(XlsLimits& limits);
[[nodiscard]] XlsxStatus add_xls_text(XlsLimits& limits, std::uint64_t bytes);
[[nodiscard]] XlsxStatus count_xls_record(XlsLimits& limits);

/// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
void append_utf16_as_utf8(std::string& out, std::span<const std::uint16_t> units);

}  // namespace tabulon::xlsx
