// Placing a PivotTable's report on its sheet: the report is recomputed, checked against
// what may not be covered, the old rectangle cleared, the cells written with the styles of
// the PivotTable's style name, columns widened and bound PivotCharts rebuilt. Runs inside the
// calling command's edit transaction; a refusal changes nothing.
//
//   auto range = refresh_and_place(book, sheet, pivot, /*replace=*/false);  // or a message
#pragma once

#include <cstddef>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

inline constexpr std::string_view kNoSuchPivot = "There's no such PivotTable.";
inline constexpr std::string_view kNoSuchSheet = "There's no such sheet.";
inline constexpr std::string_view kWillNotFit =
    "The PivotTable report will not fit on the sheet. Choose a different location.";
inline constexpr std::string_view kOverlapsPivot = "A PivotTable report cannot overlap another PivotTable report.";
inline constexpr std::string_view kProtectedSheet = "The cell or chart you're trying to change is on a protected sheet.";
inline constexpr std::string_view kOverlapsSource =
    "The PivotTable report can't overlap its source data. Choose a different location.";
inline constexpr std::string_view kOverlapsTable = "A PivotTable report cannot overlap a table.";

/// Recomputes the PivotTable `pivot` of sheet `sheet` and writes its report; `replace` lets it
/// cover other data. Gives the rectangle the report now occupies.
[[nodiscard]] core::Result<core::RangeRef> refresh_and_place(model::Workbook& workbook, std::size_t sheet,
                                                             std::size_t pivot, bool replace);

}  // namespace tabulon::engine::pivot
