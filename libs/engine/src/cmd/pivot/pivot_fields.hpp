// Edits of a PivotTable record that the pivot commands share: the words for areas, summary
// functions and date groups, the stored spelling of a field, placing a field into an area,
// taking it out again, the Σ Values pseudo-field and value captions. They change only the
// record handed to them; refusals are the commands' errors, named after `subject`.
//
//   TB_TRY(const std::string_view area, parse_area("pivot.addField", "Rows"));   // "rows"
//   TB_TRY_STATUS(place_field("pivot.addField", pivot, names, numeric, "sales", area, {}, {}, {}));
//   default_value_caption(model::PivotFunc::Average, "Sales");   // "Average of Sales"
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/pivot/pivot_compute.hpp"  // kMaxAxisFields, kMaxValueFields
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

inline constexpr std::string_view kValuesField = "Σ Values";
/// Entries of one area a field list brings at most.
inline constexpr std::size_t kMaxFieldSpecs = 512;
inline constexpr std::string_view kNameTaken = "PivotTable field name already exists.";
inline constexpr std::string_view kCannotPlace = "The field you are moving cannot be placed in that PivotTable area.";

/// The pattern with each "{}" replaced by the next part, in order.
[[nodiscard]] std::string fill_message(std::string_view pattern, std::initializer_list<std::string_view> parts);

/// Whether a source column is numeric: asked only when a placement needs it, so that the
/// commands that never do need not read the records.
using NumericTest = std::function<bool(std::size_t column)>;

/// The area word of "rows", "Data", "cols", …: "rows", "columns", "values" or "filters".
[[nodiscard]] EngineResult<std::string_view> parse_area(std::string_view subject, std::optional<std::string_view> word);
[[nodiscard]] std::optional<model::PivotFunc> parse_func(std::optional<std::string_view> word);
[[nodiscard]] std::optional<model::DateGroup> parse_date_group(std::optional<std::string_view> word);
/// A field list: a text alone, or the first 512 entries of an array; anything else is empty.
[[nodiscard]] std::vector<JsonValue> field_spec_list(const std::optional<JsonValue>& value);

/// The position of the first header equal to the name (ASCII case ignored, untrimmed).
[[nodiscard]] std::optional<std::size_t> header_position(std::span<const std::string> headers, std::string_view name);
/// The field's name as stored: a calculated field's (trimmed name) unless a header equals
/// the untrimmed name, else that header as it reads.
[[nodiscard]] EngineResult<std::string> canonical_field_name(std::string_view subject, const model::PivotTable& pivot,
                                                             std::span<const std::string> headers,
                                                             std::string_view name);
[[nodiscard]] EngineResult<std::string> source_header_name(std::string_view subject,
                                                           std::span<const std::string> headers, std::string_view name);
/// The first row field, else column field, with that name.
[[nodiscard]] EngineResult<model::PivotField*> find_axis_field(std::string_view subject, model::PivotTable& pivot,
                                                               std::string_view name);
[[nodiscard]] bool is_axis_field(const model::PivotTable& pivot, std::string_view name);
/// "Σ Values" (trimmed), or "values" in any case while no source field is called so.
[[nodiscard]] bool is_values_field(std::span<const std::string> headers, std::string_view name);

/// Places a field into an area word of `parse_area`; the function and caption count in
/// values only, the position in every area (beyond the end: last).
[[nodiscard]] EngineStatus place_field(std::string_view subject, model::PivotTable& pivot,
                                       std::span<const std::string> headers, const NumericTest& numeric,
                                       std::string_view name, std::string_view area,
                                       std::optional<model::PivotFunc> func, std::optional<std::string_view> caption,
                                       std::optional<std::size_t> position);

/// Takes the first entry of that name out of one area; gives the entry's source field.
[[nodiscard]] EngineResult<std::string> take_field(std::string_view subject, model::PivotTable& pivot,
                                                   std::string_view name, std::string_view area);
/// Removes the row (or else column) field at `at`, keeping Σ Values beside its neighbours.
void erase_axis_field(model::PivotTable& pivot, bool rows, std::size_t at);
/// Removes every row, then column, field of that name; gives the first one removed.
std::optional<model::PivotField> take_axis_field(model::PivotTable& pivot, std::string_view name);
/// Inserts into `rows` (or else `columns`) at the position, or last, keeping Σ Values in place.
void insert_axis_field(model::PivotTable& pivot, bool rows, model::PivotField field,
                       std::optional<std::size_t> position);
/// Moves Σ Values between rows and columns; gives the result members.
[[nodiscard]] EngineResult<JsonValue> move_values_field(std::string_view subject, model::PivotTable& pivot,
                                                        std::string_view from, std::string_view to,
                                                        std::optional<std::size_t> position);

/// "Sum of Sales", from the function's label and the field.
[[nodiscard]] std::string default_value_caption(model::PivotFunc func, std::string_view field);
[[nodiscard]] bool value_caption_taken(std::span<const model::PivotValue> values, std::optional<std::size_t> skip,
                                       std::string_view caption);
/// The caption, else the caption with the first free number from 2 to 9999 after it.
[[nodiscard]] std::string unique_value_caption(std::span<const model::PivotValue> values,
                                               std::optional<std::size_t> skip, std::string_view caption);

/// One more than the largest PivotTable id (1 for none), at least the next object id.
[[nodiscard]] std::uint32_t new_pivot_id(const model::Workbook& workbook);
/// "PivotTable{n}" with the smallest n no PivotTable of the workbook is named.
[[nodiscard]] std::string next_pivot_name(const model::Workbook& workbook);
[[nodiscard]] bool pivot_name_taken(const model::Workbook& workbook, std::string_view name);

}  // namespace tabulon::engine::pivot
