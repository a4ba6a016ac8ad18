/*
 * Turns the parts of a PivotTable's definition into JSON objects that hold plain words, flags and
 * lists. Each builder reads only its arguments and keeps no state, so they can be called in any
 * order. Enum settings become words through the tables below, and fields are matched across rows,
 * columns, values and filters by source column name. The source-field builder also reads the
 * source's records to list sample items.
 */
#include "cmd/pivot/pivot_rows.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {

namespace {

// In this and the next three tables a word's position is the numeric value of its enumerator,
// since `word` indexes by the cast value. Reordering either side changes the output without a
// compile error: value 1 in `kSorts` gives "desc".
constexpr std::array<std::string_view, 5> kGroups = {"none", "years", "quarters", "months", "days"};
constexpr std::array<std::string_view, 3> kSorts = {"asc", "desc", "none"};
constexpr std::array<std::string_view, 11> kFuncs = {"sum",    "count",  "average", "max",  "min", "product",
                                                     "countNumbers", "stdDev", "stdDevP", "var", "varP"};
constexpr std::array<std::string_view, 6> kShowAs = {"normal",       "percentOfGrandTotal", "percentOfColumnTotal",
                                                     "percentOfRowTotal", "runningTotal",  "rank"};

// Returns the first match, or null; the pointer leads into `fields` and lasts only while that
// vector is unchanged.
template <class T>
const T* named(const std::vector<T>& fields, std::string_view name) {
  const auto at = std::find_if(fields.begin(), fields.end(),
                               [&](const T& f) { return core::eq_ignore_ascii_case(f.source_col, name); });
  return at == fields.end() ? nullptr : &*at;
}

bool on_axis(const model::PivotTable& pivot, std::string_view name) {
  return named(pivot.rows, name) != nullptr || named(pivot.columns, name) != nullptr;
}

// There is no bounds check, so a new enumerator needs its word in the table first.
template <std::size_t N, class E>
std::string word(const std::array<std::string_view, N>& words, E value) {
  return std::string(words[static_cast<std::size_t>(value)]);
}

}  // namespace

// `column` must be a valid index into `source.names`.
JsonValue source_field_row(const model::Workbook& workbook, const model::PivotTable& pivot, const PivotSource& source,
                           std::size_t column) {
  const std::string& name = source.names[column];
  JsonValue area = JsonValue::array();
  const model::PivotField* row = named(pivot.rows, name);
  const model::PivotField* col = named(pivot.columns, name);
  if (row) area.push_back("rows");
  if (col) area.push_back("columns");
  if (named(pivot.values, name)) area.push_back("values");
  // A filter on a row or column field is not listed as an area: a field in rows with a filter
  // gives only "rows", while one in values with a filter gives "values" and "filters".
  if (named(pivot.filters, name) && !row && !col) area.push_back("filters");
  // The row grouping wins when a field is on both axes, and a field on neither is sampled
  // ungrouped.
  const model::DateGroup group = row ? row->date_group : col ? col->date_group : model::DateGroup::None;
  JsonValue samples = JsonValue::array();
  for (const std::string& item : distinct_field_items(workbook, source, column, group, kFieldSamples)) {
    samples.push_back(item);
  }
  // The size checks matter because `read_source_fields` leaves `dates` and `numeric` empty; both
  // flags are then false.
  return {{"area", std::move(area)},
          {"date", column < source.dates.size() && source.dates[column]},
          {"name", name},
          {"numeric", column < source.numeric.size() && source.numeric[column]},
          {"samples", std::move(samples)}};
}

JsonValue axis_field_row(const model::PivotField& field) {
  return {{"collapsed", field.collapsed_items},
          {"field", field.source_col},
          {"group", word(kGroups, field.date_group)},
          {"sort", word(kSorts, field.sort)}};
}

// A missing number format is written as null, so the key is present in every row.
JsonValue value_field_row(const model::PivotValue& field) {
  return {{"field", field.source_col},
          {"func", word(kFuncs, field.func)},
          {"name", field.name},
          {"numberFormat", field.number_format ? JsonValue(*field.number_format) : JsonValue(nullptr)},
          {"showAs", word(kShowAs, field.show_as)}};
}

// "report" is true when the field is on neither axis. A null "selected" means no selection is set,
// which differs from an empty list.
JsonValue filter_field_row(const model::PivotTable& pivot, const model::PivotFilter& filter) {
  return {{"field", filter.source_col},
          {"report", !on_axis(pivot, filter.source_col)},
          {"selected", filter.selected ? JsonValue(*filter.selected) : JsonValue(nullptr)}};
}

JsonValue calc_field_row(const model::PivotCalcField& field) {
  return {{"formula", field.formula}, {"name", field.name}};
}

}  // namespace tabulon::engine::pivot
