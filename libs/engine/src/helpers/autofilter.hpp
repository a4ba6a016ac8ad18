// A sheet's AutoFilter, and tables' own filters, given effect: every data row tested against
// every column criterion and its hidden flag rewritten; the text a cell shows to a filter.
// The filter and slicer commands call it inside their edit transaction, on the working copy.
//
//   model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[0]);
//   sheet.autofilter->criteria.push_back({1, criterion});
//   apply_autofilter(txn.workbook, 0);   // rows failing the criterion are hidden
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine {

/// Rewrites the hidden flags of the data rows of the sheet's AutoFilter and of every table
/// that filters by criteria of its own (one the AutoFilter does not cover): rows passing every
/// criterion of every filter over them are shown (also rows hidden by hand), the others
/// hidden. No filter, or no such sheet: nothing changes.
void apply_autofilter(model::Workbook& workbook, std::size_t sheet_index);

/// The last data row of the sheet's AutoFilter: its range's last row, less a table's totals
/// row when the filter lies over that table from its header down (a total is no data).
/// The sheet must have an AutoFilter.
[[nodiscard]] std::uint32_t autofilter_last_data_row(const model::Sheet& sheet);

/// One condition of a custom criterion: the cell's value kind, its number, the text it
/// shows, the operator ("=", "<>", ">", "<", ">=", "<=", "beginsWith", "endsWith",
/// "contains", "notContains"; any other holds always) and the condition's value text,
/// read as a number in the given date system where the cell holds one.
[[nodiscard]] bool custom_condition_matches(core::ValueKind kind, double number, std::string_view shown,
                                            std::string_view op, std::string_view text, bool uses_1904);

/// The text a cell shows to a filter: "=" and the formula where the sheet shows formulas
/// and it is not hidden, else the value under the effective number format. Formats are
/// parsed once per style.
class ShownTexts {
 public:
  ShownTexts(const model::Workbook& workbook, const model::Sheet& sheet) : workbook_(workbook), sheet_(sheet) {}
  [[nodiscard]] std::string text(std::uint32_t row, std::uint32_t col, const core::Value& value);
  /// Whether the cell shows its text value unchanged (General, formulas not shown).
  [[nodiscard]] bool shows_as_is(std::uint32_t row, std::uint32_t col, const core::Value& value);

 private:
  const numfmt::NumberFormat& format_of(std::uint32_t style);

  const model::Workbook& workbook_;
  const model::Sheet& sheet_;
  std::vector<numfmt::NumberFormatPtr> formats_;
};

/// A value's plain text: an error's literal, else its text form (numbers in General form).
[[nodiscard]] std::string plain_value_text(const core::Value& value);
/// The text without the spaces at either end.
[[nodiscard]] std::string trimmed_spaces(std::string text);

}  // namespace tabulon::engine
