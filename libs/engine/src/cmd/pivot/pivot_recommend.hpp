// Recommended PivotTables: up to five ready-made layouts for a source, read from its columns
// alone (categories, measures and dates), each in the form insert.pivotTable takes.
//
//   auto fields = read_source_fields(workbook, "Data!A1:D201", 0);
//   JsonValue list = recommend(*fields, workbook);   // [{index, title, rows, columns, values}]
#pragma once

#include <cstddef>

#include "cmd/pivot/pivot_source.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

/// Suggestions a list holds at most.
inline constexpr std::size_t kMaxSuggestions = 5;
/// Distinct items a text column may have and still be a category.
inline constexpr std::size_t kMaxCategoryItems = 1000;

/// The suggestions for a source read by `read_source_fields`, best first; its records are
/// walked once.
[[nodiscard]] JsonValue recommend(const PivotSource& fields, const model::Workbook& workbook);

}  // namespace tabulon::engine::pivot
