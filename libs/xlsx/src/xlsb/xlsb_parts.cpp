/*
 * Decodes two record streams: the shared strings into values in item order, and the workbook part
 * into sheet entries plus a date system. Each must open with its begin record, then a loop pulls
 * one record at a time and succeeds only on the end record, so a stream that runs out first is an
 * error. The string loop refuses record types it does not know, while the workbook loop passes
 * over them. Sheet entries hold a relationship id, which the import later resolves to a worksheet
 * part.
 */
#include "xlsb/xlsb_parts.hpp"

#include <algorithm>

#include "tabulon/core/result.hpp"
#include "xlsb/xlsb_record.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::uint16_t kSstItem = 19;
constexpr std::uint16_t kBeginBook = 131;
constexpr std::uint16_t kEndBook = 132;
constexpr std::uint16_t kBeginSheetList = 143;
constexpr std::uint16_t kEndSheetList = 144;
constexpr std::uint16_t kBookProperties = 153;
constexpr std::uint16_t kSheetEntry = 156;
constexpr std::uint16_t kBeginSst = 159;
constexpr std::uint16_t kEndSst = 160;

// The fewest bytes a shared-string item record takes: its header, the flags and the count.
constexpr std::size_t kMinItemBytes = 7;
// Counts every entry in the list, including those the import later skips, such as chart sheets.
constexpr std::size_t kMaxSheets = 1024;

XlsxResult<XlsbSheetEntry> read_sheet_entry(std::string_view payload) {
  XlsbCursor cursor(payload);
  TB_TRY(std::uint32_t state, cursor.read_u32());
  // The cast to `model::Visibility` at the end relies on this bound.
  if (state > 2) return std::unexpected(xlsb_error("invalid sheet visibility"));
  TB_TRY(std::uint32_t tab_id, cursor.read_u32());
  // The id is range-checked but not kept; the import finds sheets by relationship id.
  if (tab_id == 0 || tab_id > 65'535) return std::unexpected(xlsb_error("invalid worksheet ID"));
  // The id may be null, which the import accepts only for a very hidden entry; the name is
  // dereferenced below without a test.
  TB_TRY(std::optional<std::string> rel_id, cursor.read_wide_string(kXlsbRelIdUnits, true));
  TB_TRY(std::optional<std::string> name, cursor.read_wide_string(kXlsbSheetNameUnits, false));
  TB_TRY_STATUS(cursor.expect_end());
  return XlsbSheetEntry{std::move(*name), std::move(rel_id), static_cast<model::Visibility>(state)};
}

}  // namespace

XlsxResult<std::vector<core::Value>> read_xlsb_shared_strings(std::string_view bytes,
                                                              std::vector<std::string>& warnings) {
  XlsbRecordReader reader(bytes);
  TB_TRY(std::optional<XlsbRecord> first, reader.next_record(warnings));
  if (!first || first->record_type != kBeginSst) return std::unexpected(xlsb_error("missing shared-string begin record"));
  XlsbCursor header(first->payload);
  TB_TRY(std::uint32_t total, header.read_u32());
  TB_TRY(std::uint32_t unique, header.read_u32());
  TB_TRY_STATUS(header.expect_end());
  if (total < unique) return std::unexpected(XlsxError::too_large("invalid or oversized shared-string count"));
  // The declared count is room asked for, no more than the part's bytes can fill.
  std::vector<core::Value> strings;
  // A count of 1,000,000 in a 700-byte part reserves 700 / 7 = 100 slots.
  strings.reserve(std::min<std::size_t>(unique, bytes.size() / kMinItemBytes));
  for (;;) {
    TB_TRY(std::optional<XlsbRecord> record, reader.next_record(warnings));
    if (!record) return std::unexpected(xlsb_error("missing shared-string end record"));
    if (record->record_type == kSstItem) {
      // Tested before decoding, so the list never outgrows the declared count; the test at the end
      // record catches too few.
      if (strings.size() >= unique) return std::unexpected(xlsb_error("too many shared-string items"));
      XlsbCursor cursor(record->payload);
      TB_TRY(std::string text, cursor.read_rich_string());
      TB_TRY_STATUS(cursor.expect_end());
      // Repeated texts are kept as separate items, because cells refer to a string by its position
      // here.
      strings.push_back(core::Value::text_from_string(std::move(text)));
    } else if (record->record_type == kEndSst) {
      TB_TRY_STATUS(reader.expect_part_end(!record->payload.empty(), warnings));
      if (strings.size() != unique) return std::unexpected(xlsb_error("shared-string count does not match records"));
      return strings;
    } else {
      return std::unexpected(xlsb_error("unexpected shared-string record"));
    }
  }
}

XlsxResult<std::vector<XlsbSheetEntry>> read_xlsb_workbook_part(std::string_view bytes, model::Workbook& workbook,
                                                                std::vector<std::string>& warnings) {
  XlsbRecordReader reader(bytes);
  TB_TRY(std::optional<XlsbRecord> first, reader.next_record(warnings));
  if (!first || first->record_type != kBeginBook || !first->payload.empty())
    return std::unexpected(xlsb_error("missing part begin record"));
  // `list_seen` stays set once the list closes, so a second list is refused; `list_open` covers
  // only the span where entries may appear.
  bool list_seen = false;
  bool list_open = false;
  std::vector<XlsbSheetEntry> entries;
  for (;;) {
    TB_TRY(std::optional<XlsbRecord> record, reader.next_record(warnings));
    if (!record) return std::unexpected(xlsb_error("missing workbook end record"));
    XlsbCursor cursor(record->payload);
    switch (record->record_type) {
      case kBeginSheetList:
        if (list_seen) return std::unexpected(xlsb_error("duplicate worksheet list"));
        TB_TRY_STATUS(cursor.expect_end());
        list_seen = list_open = true;
        break;
      case kEndSheetList:
        if (!list_open) return std::unexpected(xlsb_error("unexpected worksheet list end"));
        TB_TRY_STATUS(cursor.expect_end());
        list_open = false;
        break;
      case kSheetEntry: {
        if (!list_open) return std::unexpected(xlsb_error("worksheet outside the worksheet list"));
        if (entries.size() >= kMaxSheets) return std::unexpected(XlsxError::too_large("XLSB exceeds 1024 sheets"));
        TB_TRY(XlsbSheetEntry entry, read_sheet_entry(record->payload));
        entries.push_back(std::move(entry));
        break;
      }
      case kBookProperties: {
        TB_TRY(std::uint32_t flags, cursor.read_u32());
        // Only bit 0 is used: flags of 0x21 select 1904, 0x20 selects 1900. Without this record
        // the workbook keeps the date system it came with.
        workbook.date_system = (flags & 1) != 0 ? core::DateSystem::D1904 : core::DateSystem::D1900;
        TB_TRY(std::uint32_t theme_version, cursor.read_u32());
        (void)theme_version;
        // Read only to move the cursor on, so that the end check covers the whole payload.
        TB_TRY(std::optional<std::string> code_name, cursor.read_wide_string(kXlsbSheetNameUnits, false));
        (void)code_name;
        TB_TRY_STATUS(cursor.expect_end());
        break;
      }
      case kEndBook:
        // An empty list passes here; the import itself fails when no worksheet results.
        if (!list_seen || list_open) return std::unexpected(xlsb_error("incomplete worksheet list"));
        TB_TRY_STATUS(reader.expect_part_end(!record->payload.empty(), warnings));
        return entries;
      default:
        break;
    }
  }
}

}  // namespace tabulon::xlsx
