// Walks over one rectangle's stored cells and records.
#include "helpers/range_walks.hpp"

#include <algorithm>

namespace tabulon::engine {

// A whole column A on a sheet used in A1:C10 comes back as A1:A10. A sheet with no used range
// gives none.
std::optional<core::RangeRef> cleared_area(const model::Sheet& sheet, core::RangeRef range) {
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (!used) return std::nullopt;
  return core::RangeRef::intersect(range.normalized(), *used);
}

std::vector<model::CellEntry> collect_cells_to_clear(const model::Sheet& sheet, core::RangeRef rect) {
  std::vector<model::CellEntry> out;
  // `entry` is the loop's own copy, so moving from it leaves the sheet untouched.
  for (model::CellEntry entry : sheet.cells.iter_range(rect.normalized())) out.push_back(std::move(entry));
  return out;
}

// Corners may come in either order, as both ranges are normalized first. Edges are inclusive:
// B2:C3 is inside A1:C3, and a range is inside itself.
bool range_inside(core::RangeRef inner, core::RangeRef outer) noexcept {
  inner = inner.normalized();
  outer = outer.normalized();
  return inner.start.row >= outer.start.row && inner.end.row <= outer.end.row && inner.start.col >= outer.start.col &&
         inner.end.col <= outer.end.col;
}

// A range that only partly overlaps the rectangle stays whole; it is not trimmed. The survivors
// keep their order.
std::size_t retain_ranges_not_inside(std::vector<core::RangeRef>& ranges, core::RangeRef rect) {
  const std::size_t before = ranges.size();
  std::erase_if(ranges, [&](const core::RangeRef& r) { return range_inside(r, rect); });
  return before - ranges.size();
}

std::vector<core::RangeRef> collect_ranges_inside_rect(const std::vector<core::RangeRef>& ranges,
                                                       core::RangeRef rect) {
  std::vector<core::RangeRef> out;
  for (const core::RangeRef& r : ranges) {
    if (range_inside(r, rect)) out.push_back(r);
  }
  return out;
}

}  // namespace tabulon::engine
