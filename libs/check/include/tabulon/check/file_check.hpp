// The cached-value oracle: one workbook opened from its bytes, a copy recalculated, and
// every formula cell whose stored value can serve as a reference compared with the value
// computed now. Disagreements are ranked primary (no mismatching precedent) or downstream
// and tallied by function and by type pair; then the copy goes through the round trip.
//
//   FileCheck result = check_file_guarded("book.xlsx", bytes, 1e-9, 20);
//   result.mismatched;                      // cells that disagree
//   ellipsize_front("abcdefghijkl", 10);    // "…defghijkl"
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/check/round_trip.hpp"
#include "tabulon/core/value.hpp"

namespace tabulon::check {

/// Tallies of one function name over the compared cells whose formulas call it.
struct FunctionStats {
  std::uint64_t checked = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t primary = 0;  ///< mismatches none of whose precedents holds another mismatch

  friend bool operator==(const FunctionStats&, const FunctionStats&) = default;
};

/// One formula cell whose recomputed value disagrees with its cached one.
struct Mismatch {
  std::string cell;                    ///< Sheet1!B7, 'Q1 data'!C3
  std::string formula;                 ///< =A1*2, or {=…} for an array formula
  std::vector<std::string> functions;  ///< distinct names in byte order; "(no function)", "(unparsed)"
  core::Value expected;                ///< the cached value as read
  core::Value actual;                  ///< the recomputed value (an array by its first element)
  std::string kind;                    ///< blank, numeric, text, bool, error or type
  bool primary = true;
};

/// What a checked file was read as.
enum class ReadFormat : std::uint8_t {
  Xlsx,  ///< a workbook package (.xlsx, .xlsm, .xltx, .xltm)
  Xlsb,  ///< a binary workbook, imported as data only
  Ods,   ///< an OpenDocument spreadsheet, imported as data only
  Xls,   ///< a legacy 97-2003 workbook, imported
  Json,  ///< the program's JSON workbook form
  Text,  ///< delimited text, whatever the file's name says
};

/// "xlsx", "xlsb", "ods", "xls", "json" or "text".
[[nodiscard]] std::string_view read_format_name(ReadFormat format);
/// Whether the format's formulas come in as their saved results, so none is recomputed.
[[nodiscard]] bool imported_as_data_only(ReadFormat format);

/// The check of one workbook. When `error` is set every count is 0 and every list empty.
struct FileCheck {
  std::string path;
  ReadFormat format = ReadFormat::Xlsx;
  std::vector<Mismatch> mismatches;  ///< at most max-report, primary ones first
  std::uint64_t formula_cells = 0;   ///< = volatile_cells + no_oracle + checked
  std::uint64_t checked = 0;         ///< = matched + mismatched
  std::uint64_t matched = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t no_oracle = 0;       ///< empty cached value, or a stale cache
  std::uint64_t volatile_cells = 0;  ///< volatile or downstream of a volatile cell
  std::uint64_t bool_as_number = 0;  ///< matched: cached 1/0 for a recomputed TRUE/FALSE
  std::map<std::string, FunctionStats> functions;
  std::map<std::string, std::uint64_t> signatures;  ///< "number → #DIV/0!" -> count
  bool stale_cache = false;
  RoundTripResult round_trip;
  std::optional<std::string> error;
  std::uint64_t warnings = 0;  ///< notices of the workbook reader
};

/// Checks one workbook; never fails (a failure to open is the result's `error`).
[[nodiscard]] FileCheck check_file(std::string_view path, std::string_view bytes, double tolerance,
                                   std::uint64_t max_report);
/// As `check_file`, with an escaping exception turned into "internal error while checking: …".
[[nodiscard]] FileCheck check_file_guarded(std::string_view path, std::string_view bytes, double tolerance,
                                           std::uint64_t max_report);

/// Whether a cached value c and a recomputed value r agree; `bool_as_number` is set for a
/// cached 1/0 matching TRUE/FALSE.
[[nodiscard]] bool values_agree(const core::Value& c, const core::Value& r, double tolerance,
                                bool* bool_as_number = nullptr);
/// "blank", "number", "text", "bool", "array" or the error's text.
[[nodiscard]] std::string_view signature_type_name(const core::Value& value);
/// "blank", "numeric", "text", "bool", "error" or "type", decided by r first.
[[nodiscard]] std::string_view mismatch_kind(const core::Value& c, const core::Value& r);

/// The entries by primary descending, then mismatched descending, then name.
[[nodiscard]] std::vector<std::pair<std::string, FunctionStats>> function_stats_list(
    const std::map<std::string, FunctionStats>& functions);
/// The text, or "…" and its last n − 1 characters when it has more than n.
[[nodiscard]] std::string ellipsize_front(std::string_view text, std::uint64_t n);

}  // namespace tabulon::check
