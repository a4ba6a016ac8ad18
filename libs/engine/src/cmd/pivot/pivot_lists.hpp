// List operations the pivot commands share: stable in-place edits of a PivotTable's field
// lists, the item texts of a filter selection, the column picks of recommendations and the
// de-duplication of changed rows. None of them writes a workbook or reports an error.
//
//   std::vector<std::string> dropped;
//   retain_pivot_values_in_source(pivot, source.names, dropped);   // values of gone columns leave
//   collect_filter_item_labels(JsonValue::parse(R"([null, 5, "East"])"));  // "(blank)", "5", "East"
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/pivot/pivot_source.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/pivot.hpp"

namespace tabulon::engine::pivot {

/// True when a header equals the name (ASCII case ignored); otherwise the name joins `dropped`.
bool header_list_contains_ci(std::span<const std::string> headers, std::string_view name,
                             std::vector<std::string>& dropped);

/// Value fields whose source is no header leave, their names joining `dropped`.
void retain_pivot_values_in_source(model::PivotTable& pivot, std::span<const std::string> headers,
                                   std::vector<std::string>& dropped);
/// Filters whose source is no header leave, their names joining `dropped`.
void retain_pivot_filters_in_source(model::PivotTable& pivot, std::span<const std::string> headers,
                                    std::vector<std::string>& dropped);
/// Every value field of that source leaves.
void remove_value_fields_named(model::PivotTable& pivot, std::string_view name);
/// Every filter of that field without an item selection leaves.
void retain_area_fields_not_named(model::PivotTable& pivot, std::string_view name);
/// Every filter of that field leaves, whatever its selection.
void remove_pivot_field_named(model::PivotTable& pivot, std::string_view name);

/// The item texts of a filter selection list: null "(blank)", a text itself, else its JSON text.
[[nodiscard]] std::vector<std::string> collect_filter_item_labels(const JsonValue& selected);

/// The columns below `count` for which the test holds, ascending.
[[nodiscard]] std::vector<std::size_t> collect_columns_passing_test(std::size_t count,
                                                                    const std::function<bool(std::size_t)>& test);
/// Numeric columns that are no date columns, ascending.
[[nodiscard]] std::vector<std::size_t> collect_value_columns(const PivotSource& source);
/// Date columns, ascending.
[[nodiscard]] std::vector<std::size_t> collect_date_columns(const PivotSource& source);

/// Sorts (sheet, row) pairs and keeps one of each.
void dedup_sheet_row_pairs(std::vector<std::pair<std::size_t, std::uint32_t>>& pairs);

}  // namespace tabulon::engine::pivot
