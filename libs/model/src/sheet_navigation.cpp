// The current region, jumps to the edge of the data and growing ranges over merges. Each
// reads the band masks of the cell store and the spilled values, so a walk costs in
// proportion to the bands and stored cells it meets, never to the rows it crosses.
#include <algorithm>
#include <bit>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "tabulon/model/sheet.hpp"

namespace tabulon::model {
namespace {

using core::CellRef;
using core::RangeRef;

// Rows of a band column holding a value or a formula (a style alone does not count).
RowMask content_rows(const BandColumn& column) noexcept {
  const ColumnInputs& in = *column.inputs;
  return in.stored() & ~in.styled;
}

// Rows of a band column whose value is not Empty: constants, and formulas whose result is
// not Empty.
RowMask filled_rows(const BandColumn& column) noexcept {
  const ColumnInputs& in = *column.inputs;
  RowMask rows = in.numbers | in.bools | in.errors | in.others;
  if (in.formulas != 0) rows |= in.formulas & ~(column.results ? column.results->empties : RowMask{0});
  return rows;
}

RowMask formula_rows(const BandColumn& column) noexcept { return column.inputs->formulas; }

bool spilled_here(const Sheet& sheet, std::uint32_t row, std::uint32_t col, bool filled_only) {
  if (sheet.spilled_values.empty()) return false;
  const auto it = sheet.spilled_values.find({row, col});
  if (it == sheet.spilled_values.end()) return false;
  return !filled_only || !it->second.is_empty();
}

// ---- current region ------------------------------------------------------------------

bool row_has_content(const Sheet& sheet, std::uint32_t row, std::uint32_t c0, std::uint32_t c1) {
  if (const Band* band = sheet.cells.band_of(row)) {
    const RowMask bit = RowMask{1} << (row % kBandRows);
    const auto columns = band->columns();
    for (std::size_t i = band->lower_bound(c0); i < columns.size() && columns[i].col <= c1; ++i) {
      if (content_rows(columns[i]) & bit) return true;
    }
  }
  if (sheet.spilled_values.empty()) return false;
  const auto it = sheet.spilled_values.lower_bound({row, c0});
  return it != sheet.spilled_values.end() && it->first.row == row && it->first.col <= c1;
}

bool col_has_content(const Sheet& sheet, std::uint32_t col, std::uint32_t r0, std::uint32_t r1) {
  const auto slots = sheet.cells.bands();
  auto slot = std::lower_bound(slots.begin(), slots.end(), r0 / kBandRows,
                               [](const BandSlot& s, std::uint32_t wanted) { return s.index < wanted; });
  for (; slot != slots.end() && slot->index <= r1 / kBandRows; ++slot) {
    const BandColumn* column = slot->band->find_column(col);
    if (column == nullptr) continue;
    const std::uint32_t base = slot->index * kBandRows;
    const std::uint32_t first = std::max(r0, base) - base;
    const std::uint32_t last = std::min(r1, base + kBandRows - 1) - base;
    if (content_rows(*column) & rows_between(first, last)) return true;
  }
  for (const auto& [anchor, area] : sheet.spill_areas) {
    if (col < area.start.col || col > area.end.col) continue;
    const std::uint32_t from = std::max(r0, area.start.row);
    const std::uint32_t to = std::min(r1, area.end.row);
    for (std::uint64_t r = from; r <= to; ++r) {
      if (spilled_here(sheet, static_cast<std::uint32_t>(r), col, false)) return true;
    }
  }
  return false;
}

// ---- data edges ----------------------------------------------------------------------

bool filled_at(const Sheet& sheet, CellRef at) {
  if (const Band* band = sheet.cells.band_of(at.row)) {
    if (const BandColumn* column = band->find_column(at.col)) {
      const RowMask bit = RowMask{1} << (at.row % kBandRows);
      if (filled_rows(*column) & bit) return true;
      if (formula_rows(*column) & bit) return false;  // a formula never shows a spilled value
    }
  }
  return spilled_here(sheet, at.row, at.col, true);
}

// One column read band by band: the filled rows of each band, spilled values included.
class ColumnScan {
 public:
  ColumnScan(const Sheet& sheet, std::uint32_t col) : sheet_(sheet), col_(col) {
    for (const auto& [anchor, area] : sheet.spill_areas) {
      if (col >= area.start.col && col <= area.end.col) spills_.push_back({area.start.row, area.end.row});
    }
    std::sort(spills_.begin(), spills_.end());
  }

  // The first row from `from` towards `limit` (both included; `down` says which way)
  // whose filled state is `want`; none when there is no such row.
  std::optional<std::uint32_t> find(std::uint32_t from, std::uint32_t limit, bool down, bool want) const {
    std::int64_t row = from;
    while (down ? row <= limit : row >= limit) {
      const auto r = static_cast<std::uint32_t>(row);
      const std::uint32_t band = r / kBandRows;
      const std::uint32_t base = band * kBandRows;
      const std::uint32_t lo = down ? r - base : (std::max(limit, base) - base);
      const std::uint32_t hi = down ? std::min<std::uint64_t>(limit, base + kBandRows - 1) - base : r - base;
      const RowMask window = rows_between(lo, hi);
      const RowMask mask = band_mask(band);
      if (const RowMask hit = (want ? mask : ~mask) & window) {
        return base + static_cast<std::uint32_t>(down ? std::countr_zero(hit) : 63 - std::countl_zero(hit));
      }
      if (want) {
        // Jump to the next band that can hold a filled row.
        const std::optional<std::uint32_t> next = next_band(band, down);
        if (!next) return std::nullopt;
        row = down ? std::int64_t{*next} * kBandRows : std::int64_t{*next} * kBandRows + kBandRows - 1;
      } else {
        row = down ? std::int64_t{base} + kBandRows : std::int64_t{base} - 1;
      }
    }
    return std::nullopt;
  }

 private:
  RowMask band_mask(std::uint32_t band) const {
    const std::uint32_t base = band * kBandRows;
    RowMask mask = 0;
    RowMask formulas = 0;
    if (const Band* stored = sheet_.cells.band_of(base)) {
      if (const BandColumn* column = stored->find_column(col_)) {
        mask = filled_rows(*column);
        formulas = formula_rows(*column);
      }
    }
    for (const auto& [first, last] : spills_) {
      if (last < base || first > base + kBandRows - 1) continue;
      const std::uint32_t from = std::max(first, base);
      const std::uint32_t to = std::min(last, base + kBandRows - 1);
      for (std::uint32_t r = from; r <= to; ++r) {
        const RowMask bit = RowMask{1} << (r - base);
        if ((formulas & bit) == 0 && spilled_here(sheet_, r, col_, true)) mask |= bit;
      }
    }
    return mask;
  }

  // The next band number after (or before) `band` that holds a stored band or a spill of
  // this column.
  std::optional<std::uint32_t> next_band(std::uint32_t band, bool down) const {
    std::optional<std::uint32_t> best;
    const auto take = [&](std::uint32_t candidate) {
      if (!best || (down ? candidate < *best : candidate > *best)) best = candidate;
    };
    const auto slots = sheet_.cells.bands();
    const auto by_index = [](const BandSlot& s, std::uint32_t wanted) { return s.index < wanted; };
    if (down) {
      const auto slot = std::lower_bound(slots.begin(), slots.end(), band + 1, by_index);
      if (slot != slots.end()) take(slot->index);
    } else if (band > 0) {
      const auto slot = std::lower_bound(slots.begin(), slots.end(), band, by_index);
      if (slot != slots.begin()) take(std::prev(slot)->index);
    }
    for (const auto& [first, last] : spills_) {
      const std::uint32_t lo = first / kBandRows;
      const std::uint32_t hi = last / kBandRows;
      if (down && hi > band) take(std::max(lo, band + 1));
      if (!down && lo < band) take(std::min(hi, band - 1));
    }
    return best;
  }

  const Sheet& sheet_;
  std::uint32_t col_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spills_;  // row spans of spills over the column
};

std::int64_t sign(std::int64_t v) noexcept { return (v > 0) - (v < 0); }

CellRef edge_towards(CellRef at, std::int64_t dr, std::int64_t dc) noexcept {
  if (dr != 0) at.row = dr > 0 ? core::kLastRow : 0;
  if (dc != 0) at.col = dc > 0 ? core::kLastCol : 0;
  return at;
}

bool beyond_used(CellRef at, const RangeRef& used, std::int64_t dr, std::int64_t dc) noexcept {
  return (dr > 0 && at.row > used.end.row) || (dr < 0 && at.row < used.start.row) ||
         (dc > 0 && at.col > used.end.col) || (dc < 0 && at.col < used.start.col);
}

CellRef vertical_edge(const Sheet& sheet, CellRef start, CellRef next, bool down) {
  const ColumnScan scan(sheet, start.col);
  if (filled_at(sheet, start) && filled_at(sheet, next)) {
    const std::optional<std::uint32_t> gap = scan.find(next.row, down ? core::kLastRow : 0, down, false);
    if (!gap) return {down ? core::kLastRow : 0, start.col};
    return {down ? *gap - 1 : *gap + 1, start.col};
  }
  const std::optional<RangeRef> used = sheet.used_range();
  const CellRef edge{down ? core::kLastRow : 0, start.col};
  if (!used || beyond_used(next, *used, down ? 1 : -1, 0)) return edge;
  const std::optional<std::uint32_t> hit = scan.find(next.row, down ? used->end.row : used->start.row, down, true);
  return hit ? CellRef{*hit, start.col} : edge;
}

}  // namespace

RangeRef Sheet::current_region(std::uint32_t row, std::uint32_t col) const {
  row = std::min(row, core::kLastRow);
  col = std::min(col, core::kLastCol);
  std::uint32_t top = row, bottom = row, left = col, right = col;
  for (;;) {
    const auto before = std::tuple(top, bottom, left, right);
    const std::uint32_t c0 = left == 0 ? 0 : left - 1;
    const std::uint32_t c1 = std::min(right + 1, core::kLastCol);
    while (top > 0 && row_has_content(*this, top - 1, c0, c1)) --top;
    while (bottom < core::kLastRow && row_has_content(*this, bottom + 1, c0, c1)) ++bottom;
    const std::uint32_t r0 = top == 0 ? 0 : top - 1;
    const std::uint32_t r1 = std::min(bottom + 1, core::kLastRow);
    while (left > 0 && col_has_content(*this, left - 1, r0, r1)) --left;
    while (right < core::kLastCol && col_has_content(*this, right + 1, r0, r1)) ++right;
    if (before == std::tuple(top, bottom, left, right)) break;
  }
  return RangeRef::from_corners({top, left}, {bottom, right});
}

CellRef Sheet::data_edge_from(std::uint32_t row, std::uint32_t col, std::int64_t row_step,
                              std::int64_t col_step) const {
  const CellRef start{std::min(row, core::kLastRow), std::min(col, core::kLastCol)};
  const std::int64_t dr = sign(row_step);
  const std::int64_t dc = sign(col_step);
  const std::optional<CellRef> next = start.offset(dr, dc);
  if ((dr == 0 && dc == 0) || !next) return start;
  if (dc == 0) return vertical_edge(*this, start, *next, dr > 0);

  // Along a row (or a diagonal): at most 16,384 steps, each one look-up.
  if (filled_at(*this, start) && filled_at(*this, *next)) {
    CellRef at = *next;
    for (std::optional<CellRef> following = at.offset(dr, dc); following && filled_at(*this, *following);
         following = at.offset(dr, dc)) {
      at = *following;
    }
    return at;
  }
  const std::optional<RangeRef> used = used_range();
  if (!used) return edge_towards(start, dr, dc);
  CellRef at = *next;
  for (;;) {
    if (filled_at(*this, at)) return at;
    if (beyond_used(at, *used, dr, dc)) return edge_towards(start, dr, dc);
    const std::optional<CellRef> following = at.offset(dr, dc);
    if (!following) return at;
    at = *following;
  }
}

void expand_selection_to_merges(std::vector<RangeRef>& ranges, const Sheet& sheet) {
  if (sheet.merges.empty()) return;
  for (RangeRef& range : ranges) {
    for (bool grew = true; grew;) {
      grew = false;
      for (const RangeRef& merge : sheet.merges) {
        if (!RangeRef::intersect(range, merge)) continue;
        const RangeRef wider{{std::min(range.start.row, merge.start.row), std::min(range.start.col, merge.start.col)},
                             {std::max(range.end.row, merge.end.row), std::max(range.end.col, merge.end.col)}};
        if (wider != range) {
          range = wider;
          grew = true;
        }
      }
    }
  }
}

}  // namespace tabulon::model
