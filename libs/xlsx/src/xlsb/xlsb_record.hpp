// The record stream of a binary-workbook part: record headers, payload cursors with typed
// reads, skipped future-record and alternate-content blocks, and the two string forms.
//
//   XlsbRecordReader reader(part_bytes);
//   TB_TRY(std::optional<XlsbRecord> record, reader.next_record(warnings));
//   XlsbCursor cursor(record->payload); TB_TRY(std::uint32_t row, cursor.read_u32());
#pragma once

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
  [[nodiscard]] XlsxResult<std::optional<XlsbRecord>> next_record(std::vector<std::string>& warnings);
  /// After a part's end record: nothing but complete extension blocks may follow, and the end
  /// record itself must have been empty (`end_had_payload` false).
  [[nodiscard]] XlsxStatus expect_part_end(bool end_had_payload, std::vector<std::string>& warnings);
  /// The bytes not read yet, and whether an extension block is open there.
  [[nodiscard]] std::string_view rest() const noexcept { return remaining_; }
  [[nodiscard]] bool in_block() const noexcept { return !open_blocks_.empty(); }

 private:
  std::string_view remaining_;
  std::vector<std::uint16_t> open_blocks_;  // the record type that closes each open block
};

/// The unread rest of one record's payload.
class XlsbCursor {
 public:
  explicit XlsbCursor(std::string_view payload) : rest_(payload) {}
  // The cursor reads the bytes where they lie: a temporary string would be gone before it.
  explicit XlsbCursor(std::string&&) = delete;

  [[nodiscard]] XlsxResult<std::uint8_t> read_u8();
  [[nodiscard]] XlsxResult<std::uint16_t> read_u16();
  [[nodiscard]] XlsxResult<std::uint32_t> read_u32();
  /// Refuses NaN and the infinities.
  [[nodiscard]] XlsxResult<double> read_f64();
  [[nodiscard]] XlsxResult<std::string_view> take(std::size_t count);
  [[nodiscard]] XlsxStatus skip(std::size_t count);
  [[nodiscard]] XlsxStatus expect_end() const;
  /// A counted UTF-16 string as UTF-8; nothing for the null marker when `nullable`.
  [[nodiscard]] XlsxResult<std::optional<std::string>> read_wide_string(std::uint32_t limit, bool nullable);
  /// The text of a rich string; its runs and phonetic data are dropped.
  [[nodiscard]] XlsxResult<std::string> read_rich_string();
  [[nodiscard]] std::size_t remaining() const noexcept { return rest_.size(); }

 private:
  std::string_view rest_;
};

}  // namespace tabulon::xlsx
