/*
 * Keeps the list edits free of pivot logic: one erase-remove helper does every removal in place,
 * and the functions differ only in the predicate they give it. The two source checks share a
 * header lookup that also records each miss, so one `dropped` list can run through both and gather
 * names in call order. The column picks share one index loop in the same way. Nothing here keeps
 * state between calls.
 */
#include "cmd/pivot/pivot_lists.hpp"

#include <algorithm>

#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {

namespace {

// Stable in-place filter: the entries that stay keep their order.
template <class T, class Drop>
void remove_entries(std::vector<T>& list, Drop&& drop) {
  // std::remove_if tests each element exactly once, which the source checks rely on: their
  // predicate also appends to `dropped`.
  list.erase(std::remove_if(list.begin(), list.end(), drop), list.end());
}

}  // namespace

bool header_list_contains_ci(std::span<const std::string> headers, std::string_view name,
                             std::vector<std::string>& dropped) {
  const bool found = std::any_of(headers.begin(), headers.end(),
                                 [&](const std::string& header) { return core::eq_ignore_ascii_case(header, name); });
  // Names aren't de-duplicated, so two value fields of the same absent source add it twice.
  if (!found) dropped.emplace_back(name);
  return found;
}

void retain_pivot_values_in_source(model::PivotTable& pivot, std::span<const std::string> headers,
                                   std::vector<std::string>& dropped) {
  remove_entries(pivot.values, [&](const model::PivotValue& v) {
    return !header_list_contains_ci(headers, v.source_col, dropped);
  });
}

void retain_pivot_filters_in_source(model::PivotTable& pivot, std::span<const std::string> headers,
                                    std::vector<std::string>& dropped) {
  remove_entries(pivot.filters, [&](const model::PivotFilter& f) {
    return !header_list_contains_ci(headers, f.source_col, dropped);
  });
}

void remove_value_fields_named(model::PivotTable& pivot, std::string_view name) {
  remove_entries(pivot.values,
                 [&](const model::PivotValue& v) { return core::eq_ignore_ascii_case(v.source_col, name); });
}

void retain_area_fields_not_named(model::PivotTable& pivot, std::string_view name) {
  remove_entries(pivot.filters, [&](const model::PivotFilter& f) {
    // Only the presence of a selection counts, so a filter holding an empty selection list stays
    // too.
    return !f.selected && core::eq_ignore_ascii_case(f.source_col, name);
  });
}

void remove_pivot_field_named(model::PivotTable& pivot, std::string_view name) {
  remove_entries(pivot.filters,
                 [&](const model::PivotFilter& f) { return core::eq_ignore_ascii_case(f.source_col, name); });
}

std::vector<std::string> collect_filter_item_labels(const JsonValue& selected) {
  std::vector<std::string> labels;
  // Anything but an array gives an empty list, not an error.
  if (!selected.is_array()) return labels;
  for (const JsonValue& element : selected) {
    if (element.is_null()) {
      labels.emplace_back("(blank)");
    } else if (element.is_string()) {
      labels.push_back(element.get<std::string>());
    } else {
      labels.push_back(element.dump());
    }
  }
  return labels;
}

std::vector<std::size_t> collect_columns_passing_test(std::size_t count, const std::function<bool(std::size_t)>& test) {
  std::vector<std::size_t> columns;
  for (std::size_t col = 0; col < count; ++col) {
    if (test(col)) columns.push_back(col);
  }
  return columns;
}

std::vector<std::size_t> collect_value_columns(const PivotSource& source) {
  return collect_columns_passing_test(source.numeric.size(), [&](std::size_t col) {
    // `dates` may be shorter than `numeric`; a column past its end counts as no date.
    return source.numeric[col] && !(col < source.dates.size() && source.dates[col]);
  });
}

std::vector<std::size_t> collect_date_columns(const PivotSource& source) {
  return collect_columns_passing_test(source.dates.size(), [&](std::size_t col) { return bool(source.dates[col]); });
}

void dedup_sheet_row_pairs(std::vector<std::pair<std::size_t, std::uint32_t>>& pairs) {
  // std::unique drops only adjacent repeats, so the sort must come first: (1,7), (0,3), (1,7)
  // becomes (0,3), (1,7).
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

}  // namespace tabulon::engine::pivot
