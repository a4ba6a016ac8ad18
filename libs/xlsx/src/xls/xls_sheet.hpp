// One worksheet substream of a legacy workbook read into a sheet: cell values with the style
// of their XF, formulas (shared and array ones too), rows, columns, merges and the
// calculation settings the substream stores; unread features become warnings.
//
//   auto sheet = read_xls_sheet(stream, globals.sheets[0], warnings, limits, styles, globals);
//   if (!sheet) return sheet.error();
//   if (*sheet) workbook.sheets.emplace_back(std::move((*sheet)->sheet));
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/model/workbook.hpp"
#include "xls/xls_globals.hpp"

namespace tabulon::xlsx {

/// A worksheet read, and the calculation settings its substream gave.
struct XlsSheetResult {
  model::Sheet sheet;
  model::CalcSettings calc;
};

/// The most merged ranges one sheet may hold.
inline constexpr std::size_t kMaxXlsMerges = 100'000;

/// Reads the substream at the entry's position; nothing when it is not a BIFF8 worksheet.
/// `styles` holds the style index of every XF record.
[[nodiscard]] XlsxResult<std::optional<XlsSheetResult>> read_xls_sheet(std::string_view stream,
                                                                       const BoundSheet& entry,
                                                                       std::vector<std::string>& warnings,
                                                                       XlsLimits& limits,
                                                                       std::span<const std::uint32_t> styles,
                                                                       const XlsGlobals& globals);

/// The number an RK value holds.
[[nodiscard]] double decode_rk(std::uint32_t rk) noexcept;

}  // namespace tabulon::xlsx
