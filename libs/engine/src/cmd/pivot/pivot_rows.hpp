// The JSON rows the pivot commands describe a PivotTable with: one per source field, per row
// or column field, per value field, per filter and per calculated field. Members are ordered
// by key; field names match ignoring ASCII case.
//
//   JsonValue row = value_field_row(pivot.values[0]);   // {"field":..,"func":"sum",...}
#pragma once

#include <cstddef>

#include "cmd/pivot/pivot_source.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

/// Distinct items a source-field row lists as samples.
inline constexpr std::size_t kFieldSamples = 5;

/// The row of source column `column`: its areas, date and numeric flags, name and samples.
[[nodiscard]] JsonValue source_field_row(const model::Workbook& workbook, const model::PivotTable& pivot,
                                         const PivotSource& source, std::size_t column);
[[nodiscard]] JsonValue axis_field_row(const model::PivotField& field);
[[nodiscard]] JsonValue value_field_row(const model::PivotValue& field);
[[nodiscard]] JsonValue filter_field_row(const model::PivotTable& pivot, const model::PivotFilter& filter);
[[nodiscard]] JsonValue calc_field_row(const model::PivotCalcField& field);

}  // namespace tabulon::engine::pivot
