// The chart-type words that chart commands and PivotCharts take, and the kinds they name.
//
//   parse_chart_type("column", "stacked");   // ColumnStacked
//   parse_chart_type("pie", "");             // Pie
#pragma once

#include <string_view>

#include "tabulon/model/chart.hpp"

namespace tabulon::engine {

/// The kind a type word and a subtype word name (both compared exactly); unknown types are
/// clustered columns, unknown subtypes the type's plain kind.
[[nodiscard]] model::ChartKind parse_chart_type(std::string_view type, std::string_view subtype);

}  // namespace tabulon::engine
