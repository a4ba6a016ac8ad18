/*
 * Builds the workbook-wide tables by reading records in stream order until the end record or the
 * end of the stream. read_xls_globals counts each record against the shared limits, picks a case
 * by its number and gives the larger records to a helper with a fresh cursor. The helpers mostly
 * append to lists in XlsGlobals, so the order of the records becomes the order of the entries.
 * Record numbers without a case are passed over, while the first error ends the read without a
 * partial result.
 */
#include "xls/xls_globals.hpp"

#include <array>
#include <unordered_set>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/result.hpp"
#include "workbook/reader_helpers.hpp"

namespace tabulon::xlsx {

namespace {

// The index is the built-in code, so the order is fixed: code 6 is Print_Area. It is searched in
// both directions, from code to name and from name to code.
constexpr std::array<std::string_view, 14> kBuiltinNames = {
    "Consolidate_Area", "Auto_Open",   "Auto_Close", "Extract",       "Database",
    "Criteria",         "Print_Area",  "Print_Titles", "Recorder",    "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title", "_FilterDatabase"};

constexpr std::string_view kBuiltinPrefix = "_xlnm.";

XlsxResult<std::vector<core::Value>> read_shared_strings(BiffCursor& cursor, XlsLimits& limits) {
  TB_TRY(std::uint32_t total, cursor.read_u32());
  (void)total;
  TB_TRY(std::uint32_t unique, cursor.read_u32());
  if (unique > kMaxXlsSharedStrings) return std::unexpected(XlsxError::too_large("XLS: too many shared strings"));
  std::vector<core::Value> out;
  // The smallest entry is 3 bytes, a 16-bit count and an option byte. A declared 1,000,000 strings
  // with 300 bytes left thus reserves room for 100.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(unique, cursor.bytes_left() / 3)));
  // A table that ends early between two strings is accepted with the strings it has; one that ends
  // inside a string fails in read_rich_string.
  for (std::uint32_t i = 0; i < unique && cursor.bytes_left() > 0; ++i) {
    TB_TRY(std::string text, cursor.read_rich_string());
    TB_TRY_STATUS(add_xls_text(limits, text.size()));
    out.push_back(core::Value::text_from_string(std::move(text)));
  }
  return out;
}

XlsxResult<XlsName> read_xls_name(BiffCursor& cursor) {
  XlsName name;
  TB_TRY(std::uint16_t flags, cursor.read_u16());
  name.hidden = (flags & 0x01) != 0;
  name.macro = (flags & 0x02) != 0 || (flags & 0x08) != 0;
  name.builtin = (flags & 0x20) != 0;
  TB_TRY_STATUS(cursor.skip(1));
  TB_TRY(std::uint8_t length, cursor.read_u8());
  // Both lengths come in the fixed part of the record, ahead of the text and formula they measure,
  // so this one is kept until the text has been read.
  TB_TRY(std::uint16_t formula_length, cursor.read_u16());
  TB_TRY_STATUS(cursor.skip(2));
  TB_TRY(name.sheet, cursor.read_u16());
  TB_TRY_STATUS(cursor.skip(4));
  TB_TRY(std::uint8_t options, cursor.read_u8());
  TB_TRY(std::string text, cursor.read_chars(length, (options & 1) != 0));
  if (name.builtin) {
    // The stored text of a built-in name is its code; the name is the standard one.
    std::uint32_t code = 0;
    // read_chars returns UTF-8, where only a first byte below 0x80 is the character itself. A
    // larger one is the lead byte of a sequence and not a code.
    if (!text.empty()) code = static_cast<unsigned char>(text[0]);
    // Only codes below 14 have standard names; any character beyond ASCII keeps the text.
    if (code >= 0x80) code = 255;
    name.builtin_code = static_cast<std::uint8_t>(code);
    if (code < kBuiltinNames.size()) text = std::string(kBuiltinNames[code]);
  } else if (core::starts_with_ignore_ascii_case(text, kBuiltinPrefix)) {
    // Some writers spell a built-in name as the package form does, unflagged: it is still the
    // built-in name, which the model keeps in the sheet's settings, not as a name.
    const std::string_view own = std::string_view(text).substr(kBuiltinPrefix.size());
    // "_xlnm.print_area" ends up as code 6 with the table's spelling, Print_Area. When nothing
    // matches, the name keeps its prefix and stays an ordinary one.
    for (std::size_t code = 0; code < kBuiltinNames.size(); ++code) {
      if (!core::eq_ignore_ascii_case(own, kBuiltinNames[code])) continue;
      name.builtin = true;
      name.builtin_code = static_cast<std::uint8_t>(code);
      text = std::string(kBuiltinNames[code]);
      break;
    }
  }
  name.name = std::move(text);
  std::string rest = cursor.rest_bytes();
  // With 20 bytes left and a formula length of 11, the last 9 become extra. If fewer bytes are
  // left than declared, the formula is simply shorter and no error is raised, unlike in
  // read_xls_formula_bytes.
  if (rest.size() > formula_length) {
    name.extra = rest.substr(formula_length);
    rest.resize(formula_length);
  }
  name.formula = std::move(rest);
  return name;
}

XlsxStatus read_format(BiffCursor& cursor, XlsGlobals& globals, XlsLimits& limits,
                       std::vector<std::string>& warnings) {
  TB_TRY(std::uint16_t id, cursor.read_u16());
  TB_TRY(std::uint16_t length, cursor.read_u16());
  TB_TRY(std::uint8_t options, cursor.read_u8());
  const bool wide = (options & 1) != 0;
  // Measured in characters, as length is: 12 bytes left hold 6 wide ones, so a declared length of
  // 10 is cut to 6 with a warning instead of failing the import.
  const std::uint64_t fits = wide ? cursor.bytes_left() / 2 : cursor.bytes_left();
  std::uint32_t count = length;
  if (fits < length) {
    add_warning(warnings,
                "Some number formats were shorter than their declared length; the characters present were kept.");
    count = static_cast<std::uint32_t>(fits);
  }
  TB_TRY(std::string text, cursor.read_chars(count, wide));
  TB_TRY_STATUS(add_xls_text(limits, text.size()));
  // A later record with the same id replaces the earlier text.
  globals.num_fmts[id] = std::move(text);
  return {};
}

XlsxStatus read_bound_sheet(BiffCursor& cursor, XlsGlobals& globals,
                            std::unordered_set<std::uint32_t>& positions) {
  if (globals.sheets.size() >= kMaxXlsSheets) return std::unexpected(XlsxError::too_large("XLS: too many sheets"));
  BoundSheet sheet;
  TB_TRY(sheet.position, cursor.read_u32());
  // The set belongs to read_xls_globals and lives through the whole loop, so a repeated position
  // is found however far apart the two records are.
  if (!positions.insert(sheet.position).second)
    return std::unexpected(xls_error("two sheets point at the same substream"));
  TB_TRY(std::uint8_t state, cursor.read_u8());
  // Only the low two bits count; values 2 and 3 both give VeryHidden.
  switch (state & 3) {
    case 0: sheet.visibility = model::Visibility::Visible; break;
    case 1: sheet.visibility = model::Visibility::Hidden; break;
    default: sheet.visibility = model::Visibility::VeryHidden; break;
  }
  TB_TRY(sheet.kind, cursor.read_u8());
  TB_TRY(sheet.name, cursor.read_short_string());
  // Copied before sheet is moved from on the next line. The two lists grow together, so one index
  // fits both.
  globals.sheet_names.push_back(sheet.name);
  globals.sheets.push_back(std::move(sheet));
  return {};
}

XlsxStatus read_extern_sheet(BiffCursor& cursor, XlsGlobals& globals) {
  TB_TRY(std::uint16_t count, cursor.read_u16());
  // An entry is three 16-bit fields. A count of 10 with 45 bytes left reads 7 entries and ignores
  // the remaining 3 bytes.
  const std::uint64_t whole = std::min<std::uint64_t>(count, cursor.bytes_left() / 6);
  for (std::uint64_t i = 0; i < whole; ++i) {
    XtiEntry entry;
    TB_TRY(entry.supbook, cursor.read_u16());
    TB_TRY(entry.first_sheet, cursor.read_u16());
    TB_TRY(entry.last_sheet, cursor.read_u16());
    globals.xti.push_back(entry);
  }
  return {};
}

XlsxStatus read_extern_name(BiffCursor& cursor, XlsGlobals& globals) {
  TB_TRY(std::uint16_t options, cursor.read_u16());
  (void)options;
  TB_TRY_STATUS(cursor.skip(4));
  TB_TRY(std::string name, cursor.read_short_string());
  // The name goes to the most recently read SUPBOOK, so the order of the records decides its
  // owner. With no book yet, or a full one, the name is dropped, though it has been parsed and a
  // malformed one still fails.
  if (!globals.supbooks.empty() && globals.supbooks.back().extern_names.size() < kMaxXlsExternNames)
    globals.supbooks.back().extern_names.push_back(std::move(name));
  return {};
}

}  // namespace

std::string_view xls_builtin_name(std::uint8_t code) noexcept {
  // A code outside the table gives an empty view; that includes the 255 which read_xls_name stores
  // for a non-ASCII text.
  return code < kBuiltinNames.size() ? kBuiltinNames[code] : std::string_view();
}

XlsxResult<XlsGlobals> read_xls_globals(BiffStream& stream, XlsLimits& limits, std::vector<std::string>& warnings) {
  XlsGlobals globals;
  std::unordered_set<std::uint32_t> positions;
  BiffRecord record;
  while (true) {
    TB_TRY(bool more, next_biff_record(stream, record));
    // Running out of records without an end record is accepted too, and returns what was gathered.
    if (!more) break;
    // Counts logical records: the CONTINUE payloads joined to one do not add to it.
    TB_TRY_STATUS(count_xls_record(limits));
    BiffCursor cursor(record);
    switch (record.number) {
      // The stream is left just behind this record, where the caller can go on reading.
      case 0x000A: return globals;  // EOF
      case 0x000E: {                // PRECISION
        TB_TRY(std::uint16_t value, cursor.read_u16());
        globals.precision_as_displayed = value == 0;
        break;
      }
      case 0x0017: TB_TRY_STATUS(read_extern_sheet(cursor, globals)); break;
      case 0x0018:  // NAME
        // Names past the limit are ignored rather than refused. The text is copied before the name
        // is moved, and both lists get their entry here, so they stay in step.
        if (globals.names.size() < kMaxXlsNames) {
          TB_TRY(XlsName name, read_xls_name(cursor));
          globals.name_texts.push_back(name.name);
          globals.names.push_back(std::move(name));
        }
        break;
      case 0x0022: {  // DATE1904
        TB_TRY(std::uint16_t value, cursor.read_u16());
        globals.date1904 = value == 1;
        break;
      }
      case 0x0023: TB_TRY_STATUS(read_extern_name(cursor, globals)); break;
      // Stops at once, before any later record is interpreted.
      case 0x002F: return std::unexpected(xls_error(kXlsEncryptedMessage));  // FILEPASS
      case 0x0085: TB_TRY_STATUS(read_bound_sheet(cursor, globals, positions)); break;
      case 0x00E0:  // XF
        // Only the format id is kept, one per record, so the position in xf_formats is the number
        // of the XF record until the limit is reached.
        if (globals.xf_formats.size() < kMaxXlsXfs) {
          TB_TRY_STATUS(cursor.skip(2));
          TB_TRY(std::uint16_t format, cursor.read_u16());
          globals.xf_formats.push_back(format);
        }
        break;
      case 0x00FC: {  // SST
        TB_TRY(globals.shared_strings, read_shared_strings(cursor, limits));
        break;
      }
      case 0x01AE: {  // SUPBOOK
        TB_TRY(std::uint16_t sheet_count, cursor.read_u16());
        (void)sheet_count;
        TB_TRY(std::uint16_t marker, cursor.read_u16());
        // Added for any marker, with both flags false when neither value matches. Leaving one out
        // would shift the later books and give its extern names to the book before it.
        SupBook book;
        book.self_reference = marker == 0x0401;
        book.add_in = marker == 0x3A01;
        globals.supbooks.push_back(std::move(book));
        break;
      }
      case 0x041E: TB_TRY_STATUS(read_format(cursor, globals, limits, warnings)); break;
      default: break;
    }
  }
  return globals;
}

}  // namespace tabulon::xlsx
