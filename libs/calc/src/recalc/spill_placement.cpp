// Placing dynamic-array results on their sheets after a wave: the values beside each
// anchor, the areas they cover, and #SPILL! where something is in the way.
#include <algorithm>
#include <limits>
#include <map>

#include "recalc_steps.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

// Works one row at a time because the values are ordered by row, then column: a single erase from
// B2 to C3 would also take D2, which sorts between them. The loop ends early once no spilled value
// is left on the sheet.
void erase_spilled_values(model::Sheet& sheet, const RangeRef& area) {
  auto& values = sheet.spilled_values;
  for (std::uint32_t row = area.start.row; row <= area.end.row && !values.empty(); ++row) {
    values.erase(values.lower_bound({row, area.start.col}), values.upper_bound({row, area.end.col}));
    if (row == core::kLastRow) break;
  }
}

namespace {

// The last row or column covered, the start included: start 5 with extent 3 gives 7. The sum is
// made in 64 bits and capped, so a huge array cannot wrap round to a small end that would pass the
// sheet limit check.
std::uint32_t saturating_end(std::uint32_t start, std::size_t extent) {
  const std::uint64_t end = std::uint64_t{start} + extent - 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, std::numeric_limits<std::uint32_t>::max()));
}

// The anchor's own former spill must be erased before this is asked, or its old values would count
// as an obstacle.
bool placement_blocked(const model::Sheet& sheet, CellRef anchor, const RangeRef& area) {
  if (area.end.row > core::kLastRow || area.end.col > core::kLastCol) return true;
  // The anchor holds the formula itself, so it is no obstacle; nor are stored cells without
  // content.
  for (const model::CellEntry entry : sheet.cells.iter_range_stored(area)) {
    if (entry.cell.has_content() && (entry.row != anchor.row || entry.col != anchor.col)) return true;
  }
  if (!sheet.spilled_values.empty()) {
    // The stretch between the two corners also holds cells left and right of the area on its rows,
    // hence the test of each one.
    auto it = sheet.spilled_values.lower_bound(area.start);
    const auto end = sheet.spilled_values.upper_bound(area.end);
    for (; it != end; ++it) {
      if (area.contains(it->first)) return true;
    }
  }
  for (const RangeRef& merge : sheet.merges) {
    if (RangeRef::intersect(merge, area)) return true;
  }
  // Only the anchor's position counts here; filled table cells elsewhere in the area are met by
  // the stored cell check above.
  for (const model::Table& table : sheet.tables) {
    if (table.range.contains(anchor)) return true;
  }
  return false;
}

void write_spill(model::Sheet& sheet, CellRef anchor, const RangeRef& area, const core::Array& array) {
  for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
    for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
      // The anchor's value belongs to its stored cell, so only the cells beside it get spilled
      // values.
      if (row == anchor.row && col == anchor.col) continue;
      const std::size_t r = row - area.start.row;
      const std::size_t c = col - area.start.col;
      sheet.spilled_values[{row, col}] = r < array.rows() && c < array.cols() ? array.at(r, c) : Value();
    }
  }
  // The next placement finds what to erase through this entry.
  sheet.spill_areas[anchor] = area;
}

RangeRef bounding(const RangeRef& a, const RangeRef& b) {
  return {{std::min(a.start.row, b.start.row), std::min(a.start.col, b.start.col)},
          {std::max(a.end.row, b.end.row), std::max(a.end.col, b.end.col)}};
}

bool inside(const RangeRef& inner, const RangeRef& outer) {
  return outer.contains(inner.start) && outer.contains(inner.end);
}

}  // namespace

// Cells are handled one after another, so when two spills want the same cell the earlier in the
// list takes it and the later finds it occupied.
void place_spills(CalcGraph& graph, model::Workbook& workbook, const std::vector<CellKey>& cells,
                  const RecalcContext& ctx, std::vector<CellKey>& seeds, std::vector<Area>& freed) {
  // Without a spill of this wave or one placed before, no cell has anything to place.
  if (!ctx.has_spills() && std::ranges::all_of(workbook.sheets, [](const model::CowPtr<model::Sheet>& sheet) {
        return sheet->spill_areas.empty();
      })) {
    return;
  }
  for (const CellKey& cell : cells) {
    if (cell.sheet >= workbook.sheet_count()) continue;
    if (!ctx.has_spills() && workbook.sheet(cell.sheet)->spill_areas.empty()) continue;
    const CellRef anchor{cell.row, cell.col};
    const Value* spill = ctx.spill(cell);
    const model::Sheet& current = *workbook.sheet(cell.sheet);
    const auto old_it = current.spill_areas.find(anchor);
    // Copied out, since the entry is erased below and making the sheet writable may replace the
    // sheet the iterator points into.
    const std::optional<RangeRef> old_area =
        old_it == current.spill_areas.end() ? std::nullopt : std::optional<RangeRef>(old_it->second);
    if (!spill && !old_area) continue;  // nothing to write: the sheet stays shared

    model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[cell.sheet]);
    if (old_area) {
      erase_spilled_values(sheet, *old_area);
      sheet.spill_areas.erase(anchor);
    }
    std::optional<RangeRef> placed;
    if (spill) {
      const core::Array& array = spill->as_array();
      const RangeRef area{anchor, {saturating_end(cell.row, array.rows()), saturating_end(cell.col, array.cols())}};
      if (placement_blocked(sheet, anchor, area)) {
        (void)sheet.cells.set_value(cell.row, cell.col, Value::error(CellError::Spill));
      } else {
        write_spill(sheet, anchor, area, array);
        placed = area;
      }
    }
    std::optional<RangeRef> affected;
    if (placed && old_area) {
      // One rectangle covers both what vanished and what appeared; it may include cells of
      // neither, as 3x1 and 1x3 from one anchor give 3x3.
      affected = bounding(*placed, *old_area);
    } else if (placed) {
      affected = placed;
    } else {
      affected = old_area;
    }
    if (affected) graph.dependents_of_range(cell.sheet, *affected, seeds);
    // Growing from 3 rows to 5 frees nothing; shrinking from 5 to 3, or being refused, reports the
    // whole old area.
    if (old_area && !(placed && inside(*old_area, *placed))) freed.push_back(Area::from_range(cell.sheet, *old_area));
  }
}

void seed_blocked_anchors(const CalcGraph& graph, const model::Workbook& workbook,
                          std::span<const Area> freed, std::vector<CellKey>& seeds) {
  std::map<std::size_t, core::CellRef> corners;  // per sheet: largest row and column freed
  for (const Area& area : freed) {
    auto [it, fresh] = corners.try_emplace(area.sheet, core::CellRef{area.end_row, area.end_col});
    // Corners merge by their maxima: (5, 2) and (3, 7) become (5, 7). This may pick anchors no
    // freed cell concerns, which are then merely computed again.
    if (!fresh) it->second = {std::max(it->second.row, area.end_row), std::max(it->second.col, area.end_col)};
  }
  // One pass over the formulas, not one per freed area: a paste may free many cells.
  for (const auto& [sheet_pos, corner] : corners) {
    const model::Sheet* sheet = workbook.sheet(sheet_pos);
    if (sheet == nullptr) continue;
    for (const CellKey& key : graph.deps.formula_cells()) {
      // A spill reaches only down and right, so an anchor past the corner in either direction
      // cannot have been blocked by the freed cells.
      if (key.sheet == sheet_pos && key.row <= corner.row && key.col <= corner.col &&
          shows_spill_error(sheet->value_if_any(key.row, key.col))) {
        seeds.push_back(key);
      }
    }
  }
}

}  // namespace tabulon::calc::detail
