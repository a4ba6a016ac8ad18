// Walks over the stored cells and the position-keyed records of one rectangle, for the
// clear, copy and paste commands. The cost follows what is stored inside the rectangle,
// never its area, so whole columns cost what their used part holds.
//
//   std::optional<core::RangeRef> area = cleared_area(sheet, range);   // range within the used range
//   for (const model::CellEntry& e : collect_cells_to_clear(sheet, *area)) ...
//   auto pictures = collect_cell_entries_in_rect(sheet.cell_pictures, block);
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// The range cut to the sheet's used range; none when they do not meet.
[[nodiscard]] std::optional<core::RangeRef> cleared_area(const model::Sheet& sheet, core::RangeRef range);

/// A copy of every stored cell inside the rectangle, row by row: what a clear changes, taken
/// before it writes.
[[nodiscard]] std::vector<model::CellEntry> collect_cells_to_clear(const model::Sheet& sheet, core::RangeRef rect);

/// The records keyed by a cell inside the rectangle (cell pictures, comments), as (cell,
/// record), in key order; shared records are shared, not copied.
template <class T>
[[nodiscard]] std::vector<std::pair<core::CellRef, T>> collect_cell_entries_in_rect(
    const std::map<core::CellRef, T>& records, core::RangeRef rect) {
  std::vector<std::pair<core::CellRef, T>> out;
  for (auto it = records.lower_bound(rect.start); it != records.end() && it->first.row <= rect.end.row; ++it) {
    if (rect.contains(it->first)) out.emplace_back(it->first, it->second);
  }
  return out;
}

/// Removes the records keyed by a cell inside the rectangle; returns how many went.
template <class T>
std::size_t erase_entries_inside(std::map<core::CellRef, T>& records, core::RangeRef rect) {
  std::size_t removed = 0;
  for (auto it = records.lower_bound(rect.start); it != records.end() && it->first.row <= rect.end.row;) {
    if (rect.contains(it->first)) {
      it = records.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

/// Whether `inner` lies wholly inside `outer`.
[[nodiscard]] bool range_inside(core::RangeRef inner, core::RangeRef outer) noexcept;

/// Keeps the ranges that do not lie wholly inside the rectangle; returns how many went.
std::size_t retain_ranges_not_inside(std::vector<core::RangeRef>& ranges, core::RangeRef rect);

/// The ranges lying wholly inside the rectangle, in list order.
[[nodiscard]] std::vector<core::RangeRef> collect_ranges_inside_rect(const std::vector<core::RangeRef>& ranges,
                                                                     core::RangeRef rect);

}  // namespace tabulon::engine
