// PivotCharts: charts bound to a PivotTable by a "Sheet!PivotName" text, whose series point
// at the placed report's cells. Built from the report after every placement.
//
//   std::vector<model::Series> s = chart_series("Data", 2, 1, report);   // report at B3
//   refresh_pivot_charts(workbook, "Data", "PivotTable1", 2, 1, report);
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cmd/pivot/pivot_report.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

/// Data rows charted at most.
inline constexpr std::size_t kMaxChartedRows = 10'000;

/// One series per named leaf data column: categories from the label column, values from the
/// column, both over the report's data rows.
[[nodiscard]] std::vector<model::Series> chart_series(std::string_view sheet, std::uint32_t top, std::uint32_t left,
                                                      const PivotReport& report);
/// Replaces the series of every chart bound to the PivotTable; others are untouched.
void refresh_pivot_charts(model::Workbook& workbook, std::string_view sheet, std::string_view pivot_name,
                          std::uint32_t top, std::uint32_t left, const PivotReport& report);
/// Every chart bound to the PivotTable becomes an ordinary chart, its series kept.
void unbind_pivot_charts(model::Workbook& workbook, std::string_view sheet, std::string_view pivot_name);

}  // namespace tabulon::engine::pivot
