// What the grid's filter menu, slicers and outline gutter read: the distinct values of an
// AutoFilter column with their check marks, a slicer's items with their states, and the
// outline groups of a row or column map. All only read the workbook.
//
//   for (const FilterItem& item : autofilter_column_items(workbook, 0, 2)) draw(item.text, item.selected);
//   std::vector<OutlineGroup> groups = outline_groups(sheet.rows);   // inner groups first
//   std::uint8_t levels = max_outline_level(sheet.rows);                    // 0 to 7
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/model/lines.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// One entry of a filter menu: the text shown and whether it is checked.
struct FilterItem {
  std::string text;
  bool selected = true;
  friend bool operator==(const FilterItem&, const FilterItem&) = default;
};

/// The distinct values of a sheet column over the data rows of the sheet's AutoFilter (a
/// table's totals row at its foot is none; at most 1,000,000 rows): numbers ascending, texts ignoring case, FALSE, TRUE, errors,
/// then "(Blanks)" when a row is empty. Values that differ only in case, or numbers shown
/// differently, stay apart. Empty without an AutoFilter or such a sheet.
[[nodiscard]] std::vector<FilterItem> autofilter_column_items(const model::Workbook& workbook, std::size_t sheet,
                                                              std::uint32_t col);

/// The list of a header cell's filter drop-down: the AutoFilter's column items when the sheet
/// has an AutoFilter, else those of the data rows of the table whose header row holds the cell
/// (its totals row left out), checked as the table's own criteria select them. Empty when
/// neither holds the cell. Reads only.
[[nodiscard]] std::vector<FilterItem> header_filter_items(const model::Workbook& workbook, std::size_t sheet,
                                                          std::uint32_t header_row, std::uint32_t col);

/// A slicer's items: the distinct non-empty texts its table column shows over the data
/// rows, top to bottom (East and east are two items). Empty when the table or column is gone.
[[nodiscard]] std::vector<std::string> slicer_items(const model::Workbook& workbook, std::size_t sheet,
                                                    std::string_view table, std::string_view column);

/// A PivotTable slicer's items: the distinct labels of the source field of the PivotTable
/// named `pivot` on the sheet, ascending, under the grouping the PivotTable gives the field.
/// Empty when the PivotTable, its source or the field is gone.
[[nodiscard]] std::vector<std::string> pivot_slicer_items(const model::Workbook& workbook, std::size_t sheet,
                                                          std::string_view pivot, std::string_view field);

/// The items of a slicer of either kind.
[[nodiscard]] std::vector<std::string> slicer_items(const model::Workbook& workbook, std::size_t sheet,
                                                    const model::Slicer& slicer);

/// The items a slicer selects, none for all: a PivotTable slicer's are the PivotTable's item
/// filter of its field, whichever command set it; a table slicer's are its own.
[[nodiscard]] std::optional<std::vector<std::string>> slicer_selection(const model::Workbook& workbook,
                                                                       std::size_t sheet, const model::Slicer& slicer);

/// The items of the slicer with each one's state: all selected while it has no selection,
/// else the items matching an entry of its selection ignoring ASCII case.
[[nodiscard]] std::vector<FilterItem> slicer_item_states(const model::Workbook& workbook, std::size_t sheet,
                                                         const model::Slicer& slicer);

/// One outline group: lines `start` to `end` at `level` (1 to 7); its summary line is end + 1.
struct OutlineGroup {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint8_t level = 1;
  bool all_hidden = false;  ///< every line of the group is hidden
  friend bool operator==(const OutlineGroup&, const OutlineGroup&) = default;
};

/// The groups of a line map in one pass, in closing order: inner groups before the groups
/// holding them. Levels above 7 count as 7; lines at level 0 neither extend nor break a group.
[[nodiscard]] std::vector<OutlineGroup> outline_groups(const model::LineMap& lines);

/// The deepest outline level of the map (levels capped at 7); 0 when nothing is grouped.
[[nodiscard]] std::uint8_t max_outline_level(const model::LineMap& lines) noexcept;

}  // namespace tabulon::engine
