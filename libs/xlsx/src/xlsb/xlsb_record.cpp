// Record headers: a type of one or two bytes (7 bits each) and a size of one to four bytes
// (7 bits each, the fourth byte's high bit ignored), then the payload. All numbers are
// little-endian. Extension blocks (future records, alternate content) are validated for
// their framing only and skipped with one warning.

#include "xlsb/xlsb_record.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "tabulon/core/result.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/reader_helpers.hpp"

namespace tabulon::xlsx {

namespace {

// Splits a part into records and decodes strings from their payloads. The inline fast path in the
// header takes ordinary records and, when it cannot, consumes nothing, so the slower loop here
// starts again at the same byte and either skips a block or reports the fault. A stack of awaited
// closing types, kept in the reader, tells that loop whether a record lies inside a block.
// Payloads are views into the part's bytes, which must outlive the records and cursors made from
// them; decoded strings are copies.
constexpr std::string_view kTruncatedRecord = "truncated record or string";
constexpr std::string_view kTrailing = "unexpected bytes after record payload";
constexpr std::string_view kBlocksSkipped = "Unsupported XLSB future-record and alternate-content blocks were skipped.";

// These four values must stay within the header's kFirstBlockType to kLastBlockType range, or the
// fast path would hand block markers out as ordinary records.
constexpr std::uint16_t kBeginFuture = 35;
constexpr std::uint16_t kEndFuture = 36;
constexpr std::uint16_t kBeginAlternate = 37;
constexpr std::uint16_t kEndAlternate = 38;

XlsxResult<std::uint8_t> byte_at(std::string_view& bytes) {
  if (bytes.empty()) return std::unexpected(xlsb_error(kTruncatedRecord));
  const auto b = static_cast<std::uint8_t>(bytes.front());
  bytes.remove_prefix(1);
  return b;
}

// Advances the caller's view as it reads, so after a fault the header bytes already read stay
// consumed and reading cannot resume at that record.
XlsxResult<XlsbRecord> read_header(std::string_view& bytes) {
  TB_TRY(std::uint8_t b0, byte_at(bytes));
  std::uint16_t type = b0;
  if ((b0 & 0x80) != 0) {
    TB_TRY(std::uint8_t b1, byte_at(bytes));
    // A zero here would spell a type below 128 in two bytes, which is refused. Otherwise 0x81 0x01
    // gives 1 | 1 << 7 = 129.
    if ((b1 & 0x7F) == 0) return std::unexpected(xlsb_error("invalid two-byte record type"));
    type = static_cast<std::uint16_t>((b0 & 0x7F) | ((b1 & 0x7F) << 7));
  }
  std::uint32_t size = 0;
  // Low groups come first: 0x80 0x01 gives 0 + (1 << 7) = 128. Stopping after four bytes caps the
  // size at 268,435,455.
  for (int i = 0; i < 4; ++i) {
    TB_TRY(std::uint8_t b, byte_at(bytes));
    size |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) break;
  }
  if (bytes.size() < size) return std::unexpected(xlsb_error(kTruncatedRecord));
  XlsbRecord record{type, bytes.substr(0, size)};
  bytes.remove_prefix(size);
  return record;
}

}  // namespace

XlsxError xlsb_error(std::string_view message) { return XlsxError::spreadsheet("XLSB: " + std::string(message)); }

// Returns a record or the end of the part only while no block is open, so blocks stay open between
// calls only after a fault.
XlsxResult<std::optional<XlsbRecord>> XlsbRecordReader::next_record_framed(std::vector<std::string>& warnings) {
  for (;;) {
    if (remaining_.empty()) {
      if (!open_blocks_.empty()) return std::unexpected(xlsb_error("unterminated extension block"));
      return std::optional<XlsbRecord>();
    }
    // Every record takes bytes of the part, which the package reader bounds: no count is
    // needed beside them, as for the elements of an .xlsx part.
    TB_TRY(XlsbRecord record, read_header(remaining_));
    const std::uint16_t type = record.record_type;
    if (type == kBeginFuture || type == kBeginAlternate) {
      if (type == kBeginFuture) {
        if (record.payload.size() != 4) return std::unexpected(xlsb_error(record.payload.size() < 4 ? kTruncatedRecord : kTrailing));
      } else {
        if (record.payload.size() < 2) return std::unexpected(xlsb_error(kTruncatedRecord));
        const std::uint64_t versions = static_cast<std::uint8_t>(record.payload[0]) |
                                       static_cast<std::uint64_t>(static_cast<std::uint8_t>(record.payload[1])) << 8;
        if (versions == 0) return std::unexpected(xlsb_error("empty alternate-content version list"));
        // Two bytes of count, then four per version: a count of 2 needs exactly 10 bytes.
        const std::uint64_t want = 2 + 4 * versions;
        if (record.payload.size() != want) return std::unexpected(xlsb_error(record.payload.size() < want ? kTruncatedRecord : kTrailing));
      }
      if (open_blocks_.size() >= kMaxOpenBlocks) return std::unexpected(xlsb_error("extension blocks nested too deeply"));
      // Storing the closing type makes the end check a plain comparison: 35, 37, 38, 36 nests
      // properly, while 35, 37, 36 faults.
      open_blocks_.push_back(type == kBeginFuture ? kEndFuture : kEndAlternate);
      add_warning(warnings, std::string(kBlocksSkipped));
      continue;
    }
    if (type == kEndFuture || type == kEndAlternate) {
      if (open_blocks_.empty() || open_blocks_.back() != type || !record.payload.empty())
        return std::unexpected(xlsb_error("mismatched extension block end"));
      open_blocks_.pop_back();
      continue;
    }
    // Reached only after the marker checks, so nested blocks are still tracked while their
    // contents are dropped.
    if (!open_blocks_.empty()) continue;
    return std::optional<XlsbRecord>(record);
  }
}

XlsxStatus XlsbRecordReader::expect_part_end(bool end_had_payload, std::vector<std::string>& warnings) {
  if (end_had_payload) return std::unexpected(xlsb_error("records after part end"));
  // Reading on skips complete blocks and faults on one left unterminated.
  TB_TRY(std::optional<XlsbRecord> more, next_record(warnings));
  if (more) return std::unexpected(xlsb_error("records after part end"));
  return {};
}

XlsxError XlsbCursor::truncated() { return xlsb_error(kTruncatedRecord); }
XlsxError XlsbCursor::trailing() { return xlsb_error(kTrailing); }
XlsxError XlsbCursor::nonfinite() { return xlsb_error("nonfinite numeric value"); }

// The count is in UTF-16 units, not bytes. When `nullable` is false, the null marker is treated as
// a length and fails any smaller limit.
XlsxResult<std::optional<std::string>> XlsbCursor::read_wide_string(std::uint32_t limit, bool nullable) {
  TB_TRY(std::uint32_t units, read_u32());
  if (nullable && units == 0xFFFFFFFFu) return std::optional<std::string>();
  if (units > limit) return std::unexpected(XlsxError::too_large("XLSB string length exceeds its limit"));
  // Taking the bytes before reserving means a false count faults without allocating for it.
  TB_TRY(std::string_view bytes, take(std::size_t{units} * 2));
  std::string out;
  out.reserve(units);
  auto unit_at = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                 static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit_at(i);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    char32_t cp = u;
    if (u >= 0xDC00 && u <= 0xDFFF) return std::unexpected(xlsb_error("invalid UTF-16 string"));
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units) return std::unexpected(xlsb_error("invalid UTF-16 string"));
      const char16_t low = unit_at(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::unexpected(xlsb_error("invalid UTF-16 string"));
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    core::append_utf8(out, cp);
  }
  return std::optional<std::string>(std::move(out));
}

XlsxResult<std::string> XlsbCursor::read_rich_string() {
  TB_TRY(std::uint8_t flags, read_u8());
  TB_TRY(std::optional<std::string> text, read_wide_string(kXlsbCellTextUnits, false));
  if ((flags & 0x01) != 0) {
    TB_TRY(std::uint32_t runs, read_u32());
    if (runs >= 32'768) return std::unexpected(xlsb_error("too many rich-text runs"));
    TB_TRY_STATUS(skip(std::size_t{runs} * 4));
  }
  if ((flags & 0x02) != 0) {
    // Decoded only to move past it, yet bad UTF-16 or excess length here still fails the whole
    // string.
    TB_TRY(std::optional<std::string> phonetic, read_wide_string(kXlsbCellTextUnits, false));
    (void)phonetic;
    TB_TRY(std::uint32_t runs, read_u32());
    if (runs >= 32'768) return std::unexpected(xlsb_error("too many phonetic runs"));
    TB_TRY_STATUS(skip(std::size_t{runs} * 10));
    // Drops whatever follows the phonetic runs, so a later expect_end succeeds; without this flag,
    // leftover bytes remain for it to refuse.
    rest_ = {};
  }
  // Always holds a value, since the text was read with `nullable` false.
  return std::move(*text);
}

}  // namespace tabulon::xlsx
