// The record stream of a binary-workbook part: record headers, payload cursors with typed
// reads, skipped future-record and alternate-content blocks, and the two string forms.
//
//   XlsbRecordReader reader(part_bytes);
//   TB_TRY(std::optional<XlsbRecord> record, reader.next_record(warnings));
//   XlsbCursor cursor(record->payload); TB_TRY(std::uint32_t row, cursor.read_u32());
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

/// A structural fault of a binary workbook: the Spreadsheet kind, "XLSB: " before the message.
[[nodiscard]] XlsxError xlsb_error(std::string_view message);

/// One record outside every extension block: its type (0 to 16,383) and a view of its payload.
struct XlsbRecord {
  std::uint16_t record_type = 0;
  std::string_view payload;
};

/// String limits in UTF-16 code units.
inline constexpr std::uint32_t kXlsbCellTextUnits = 32'767;
inline constexpr std::uint32_t kXlsbSheetNameUnits = 31;
inline constexpr std::uint32_t kXlsbRelIdUnits = 255;

class XlsbRecordReader {
 public:
  static constexpr std::size_t kMaxOpenBlocks = 64;

  explicit XlsbRecordReader(std::string_view part) : remaining_(part) {}

  /// The next record outside every extension block; nothing at the end of the part.
  [[nodiscard, gnu::always_inline]] XlsxResult<std::optional<XlsbRecord>> next_record(std::vector<std::string>& warnings) {
    if (XlsbRecord record; next_plain(record)) return std::optional<XlsbRecord>(record);
    return next_record_framed(warnings);
  }
  /// Takes the next record when it is whole, outside every block and opens or closes none,
  /// as most are; false having taken nothing, for `next_record` to read (or fault on).
  [[nodiscard, gnu::always_inline]] bool next_plain(XlsbRecord& record) noexcept {
    return open_blocks_.empty() && plain_record(record);
  }
  /// After a part's end record: nothing but complete extension blocks may follow, and the end
  /// record itself must have been empty (`end_had_payload` false).
  [[nodiscard]] XlsxStatus expect_part_end(bool end_had_payload, std::vector<std::string>& warnings);
  /// The bytes not read yet, and whether an extension block is open there.
  [[nodiscard]] std::string_view rest() const noexcept { return remaining_; }
  [[nodiscard]] bool in_block() const noexcept { return !open_blocks_.empty(); }

 private:
  // Takes the next record when it is whole and opens or closes no block; else takes nothing.
  [[gnu::always_inline]] bool plain_record(XlsbRecord& record) noexcept {
    const auto* at = reinterpret_cast<const unsigned char*>(remaining_.data());
    const auto* const end = at + remaining_.size();
    if (end - at < 2) return false;
    std::uint16_t type = *at++;
    if ((type & 0x80) != 0) {
      if ((*at & 0x7F) == 0) return false;
      type = static_cast<std::uint16_t>((type & 0x7F) | ((*at++ & 0x7F) << 7));
    }
    if (type >= kFirstBlockType && type <= kLastBlockType) return false;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
      if (at == end) return false;
      const unsigned char b = *at++;
      size |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (static_cast<std::size_t>(end - at) < size) return false;
    const std::size_t head = static_cast<std::size_t>(at - reinterpret_cast<const unsigned char*>(remaining_.data()));
    record = XlsbRecord{type, remaining_.substr(head, size)};
    remaining_.remove_prefix(head + size);
    return true;
  }
  XlsxResult<std::optional<XlsbRecord>> next_record_framed(std::vector<std::string>& warnings);

  // The record types that open and close extension blocks.
  static constexpr std::uint16_t kFirstBlockType = 35;
  static constexpr std::uint16_t kLastBlockType = 38;

  std::string_view remaining_;
  std::vector<std::uint16_t> open_blocks_;  // the record type that closes each open block
};

/// The unread rest of one record's payload.
class XlsbCursor {
 public:
  explicit XlsbCursor(std::string_view payload) : rest_(payload) {}
  // The cursor reads the bytes where they lie: a temporary string would be gone before it.
  explicit XlsbCursor(std::string&&) = delete;

  // The reads a cell makes are inline; their faults are built out of line.
  [[nodiscard]] XlsxResult<std::uint8_t> read_u8() {
    if (rest_.empty()) [[unlikely]]
      return std::unexpected(truncated());
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  [[nodiscard]] XlsxResult<std::uint16_t> read_u16() {
    if (rest_.size() < 2) [[unlikely]]
      return std::unexpected(truncated());
    return static_cast<std::uint16_t>(little_endian(2));
  }
  [[nodiscard]] XlsxResult<std::uint32_t> read_u32() {
    if (rest_.size() < 4) [[unlikely]]
      return std::unexpected(truncated());
    return static_cast<std::uint32_t>(little_endian(4));
  }
  /// Refuses NaN and the infinities.
  [[nodiscard]] XlsxResult<double> read_f64() {
    if (rest_.size() < 8) [[unlikely]]
      return std::unexpected(truncated());
    const double value = std::bit_cast<double>(little_endian(8));
    if (!std::isfinite(value)) [[unlikely]]
      return std::unexpected(nonfinite());
    return value;
  }
  [[nodiscard]] XlsxResult<std::string_view> take(std::size_t count) {
    if (rest_.size() < count) [[unlikely]]
      return std::unexpected(truncated());
    std::string_view out = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return out;
  }
  [[nodiscard]] XlsxStatus skip(std::size_t count) {
    if (rest_.size() < count) [[unlikely]]
      return std::unexpected(truncated());
    rest_.remove_prefix(count);
    return {};
  }
  [[nodiscard]] XlsxStatus expect_end() const {
    if (!rest_.empty()) [[unlikely]]
      return std::unexpected(trailing());
    return {};
  }
  /// A counted UTF-16 string as UTF-8; nothing for the null marker when `nullable`.
  [[nodiscard]] XlsxResult<std::optional<std::string>> read_wide_string(std::uint32_t limit, bool nullable);
  /// The text of a rich string; its runs and phonetic data are dropped.
  [[nodiscard]] XlsxResult<std::string> read_rich_string();
  [[nodiscard]] std::size_t remaining() const noexcept { return rest_.size(); }

 private:
  // The first `count` bytes, taken, as a little-endian number; the caller has checked them.
  std::uint64_t little_endian(int count) noexcept {
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(rest_[static_cast<std::size_t>(i)]);
    rest_.remove_prefix(static_cast<std::size_t>(count));
    return v;
  }
  [[gnu::cold]] static XlsxError truncated();
  [[gnu::cold]] static XlsxError trailing();
  [[gnu::cold]] static XlsxError nonfinite();

  std::string_view rest_;
};

}  // namespace tabulon::xlsx
