// The workbook globals of a legacy workbook: the records after the Workbook stream's first
// BOF up to its EOF, read into the sheet list, number formats, shared strings, names and the
// link tables formulas refer through.
//
//   BiffStream stream{bytes, behind_first_bof};
//   auto globals = read_xls_globals(stream, limits, warnings);   // XlsxResult<XlsGlobals>
//   for (const BoundSheet& sheet : globals->sheets) read_sheet_at(sheet.position);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/model/sheet.hpp"
#include "xls/biff_record.hpp"

namespace tabulon::xlsx {

/// One sheet entry. Kind: 0 worksheet or dialog sheet, 1 macro sheet, 2 chart, 6 module.
struct BoundSheet {
  std::string name;
  std::uint32_t position = 0;  ///< offset of the sheet's BOF record in the stream
  model::Visibility visibility = model::Visibility::Visible;
  std::uint8_t kind = 0;
};

/// One defined name as stored.
struct XlsName {
  std::string name;
  std::string formula;  ///< parsed formula tokens
  std::string extra;    ///< the bytes after them
  bool builtin = false;
  std::uint8_t builtin_code = 0;
  std::uint16_t sheet = 0;  ///< 1-based sheet entry; 0 for the workbook
  bool hidden = false;
  bool macro = false;  ///< a function or command name
};

/// One linked workbook: this one, add-in functions or another file.
struct SupBook {
  std::vector<std::string> extern_names;
  bool self_reference = false;
  bool add_in = false;
};

/// One reference target of the external-sheet table.
struct XtiEntry {
  std::uint16_t supbook = 0;
  std::uint16_t first_sheet = 0;
  std::uint16_t last_sheet = 0;
};

inline constexpr std::size_t kMaxXlsSheets = 4096;
inline constexpr std::size_t kMaxXlsNames = 65'536;
inline constexpr std::size_t kMaxXlsXfs = 65'536;
inline constexpr std::size_t kMaxXlsExternNames = 65'536;
inline constexpr std::uint32_t kMaxXlsSharedStrings = 4'000'000;

struct XlsGlobals {
  std::vector<BoundSheet> sheets;
  std::vector<std::uint16_t> xf_formats;  ///< number-format id of each XF record
  std::vector<core::Value> shared_strings;  ///< texts, shared with the cells
  std::vector<std::string> sheet_names;
  std::vector<std::string> name_texts;
  std::vector<bool> name_refused;  ///< the name's own formula does not decode
  /// Names (lower case) whose formula is one cell or one constant: cell formulas use them
  /// as one value, not as a range to intersect.
  std::unordered_set<std::string> single_value_names;
  std::vector<SupBook> supbooks;
  std::vector<XtiEntry> xti;
  std::vector<XlsName> names;
  std::unordered_map<std::uint16_t, std::string> num_fmts;
  bool date1904 = false;
  bool precision_as_displayed = false;
};

/// The standard name of a built-in name's code (0 to 13), or empty.
[[nodiscard]] std::string_view xls_builtin_name(std::uint8_t code) noexcept;

inline constexpr std::string_view kXlsEncryptedMessage =
    "this .xls workbook is password-protected (encrypted). Merrow Tessel can't open encrypted .xls files; "
    "remove the password in the program that made it and try again.";

/// Reads the globals from behind the first BOF up to EOF or the end of the stream.
[[nodiscard]] XlsxResult<XlsGlobals> read_xls_globals(BiffStream& stream, XlsLimits& limits,
                                                      std::vector<std::string>& warnings);

}  // namespace tabulon::xlsx
