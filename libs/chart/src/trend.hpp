// Trend lines of a series: what the legend calls one that has no name of its own.
//
//   trend_legend_name(line.kind, "Sales");   // "Linear (Sales)", "3 per. Mov. Avg. (Sales)"
#pragma once

#include <string>
#include <string_view>

#include "tabulon/model/chart.hpp"

namespace tabulon::chart {

/// The kind's short label, then the series name in parentheses.
[[nodiscard]] std::string trend_legend_name(const model::TrendlineKind& kind, std::string_view series_name);

}  // namespace tabulon::chart
