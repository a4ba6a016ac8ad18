// The pivot side of slicers: a field's items and its filter, for the slicer module.
#include <algorithm>

#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_place.hpp"
#include "cmd/pivot/pivot_source.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {
namespace {

// Gives the first pivot whose name matches ignoring ASCII case, or null; the pointer leads into
// `sheet.pivots`.
const model::PivotTable* pivot_named(const model::Sheet& sheet, std::string_view name) {
  const auto it = std::ranges::find_if(
      sheet.pivots, [&](const model::PivotTable& p) { return core::eq_ignore_ascii_case(p.name, name); });
  return it == sheet.pivots.end() ? nullptr : &*it;
}

// Returns the name as the source's header row yields it, not as the caller typed it. Only the
// fields are read, not the records, which keeps the lookup cheap on a long source.
std::optional<std::string> field_name(const model::Workbook& workbook, std::size_t sheet,
                                      const model::PivotTable& pivot, std::string_view field) {
  auto source = read_source_fields(workbook, pivot.source, sheet);
  if (!source) return std::nullopt;
  const std::optional<std::size_t> at = header_position(source->names, field);
  if (!at) return std::nullopt;
  return source->names[*at];
}

// An unknown sheet, pivot or field and an unreadable source all give an empty list, so the caller
// can't tell them from a field without items.
std::vector<std::string> items(const model::Workbook& workbook, std::size_t sheet_index, std::string_view name,
                               std::string_view field) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  const model::PivotTable* pivot = sheet == nullptr ? nullptr : pivot_named(*sheet, name);
  if (pivot == nullptr) return {};
  auto source = read_source(workbook, pivot->source, sheet_index);
  if (!source) return {};
  const std::optional<std::size_t> column = header_position(source->names, field);
  if (!column) return {};
  // The labels are those of the field's grouping on the report's axes.
  model::DateGroup group = model::DateGroup::None;
  for (const auto* axis : {&pivot->rows, &pivot->columns}) {
    for (const model::PivotField& f : *axis) {
      // A field found on neither axis keeps `None` and lists its ungrouped items.
      if (core::eq_ignore_ascii_case(f.source_col, source->names[*column])) group = f.date_group;
    }
  }
  return distinct_field_items(workbook, *source, *column, group, kMaxDistinctItems);
}

// Returns nothing on success and the message to show on failure. `selected` without a value clears
// the field's filter; an empty list is still a selection and is stored as one.
std::optional<std::string> filter(model::Workbook& workbook, std::size_t sheet_index, std::size_t index,
                                  std::string_view field, const std::optional<std::vector<std::string>>& selected) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  // Both indexes are checked before the mutable sheet is requested, because the next line uses
  // them unchecked.
  if (sheet == nullptr || index >= sheet->pivots.size()) return std::string(kNoSuchPivot);
  model::PivotTable& pivot = model::sheet_make_mut(workbook.sheets[sheet_index]).pivots[index];
  auto& filters = pivot.filters;
  const auto entry = std::ranges::find_if(
      filters, [&](const model::PivotFilter& f) { return core::eq_ignore_ascii_case(f.source_col, field); });
  // As the item filter does: a report filter stays, showing every item, any other goes.
  if (selected) {
    if (entry == filters.end()) {
      // `push_back` may move the vector's storage, so `entry` must not be used after this.
      filters.push_back({std::string(field), selected});
    } else {
      entry->selected = selected;
    }
  } else if (entry != filters.end()) {
    // The axis decides what clearing does: for a field in rows the entry is erased, while for a
    // field on neither axis the entry stays with `selected` reset.
    if (is_axis_field(pivot, entry->source_col)) {
      filters.erase(entry);
    } else {
      entry->selected.reset();
    }
  }
  // Runs after the filter edit so that the report is rebuilt from the new selection. It also runs
  // when there was no entry to clear.
  auto placed = refresh_and_place(workbook, sheet_index, index, false);
  if (!placed) return placed.error().message;
  return std::nullopt;
}

}  // namespace

// Callers reach the three functions above through this table. `items` and `field_name` only read
// the workbook; `filter` changes it, and takes the pivot by index where `items` takes it by name.
PivotSlicerService slicer_service() { return {.items = items, .field_name = field_name, .filter = filter}; }

}  // namespace tabulon::engine::pivot
