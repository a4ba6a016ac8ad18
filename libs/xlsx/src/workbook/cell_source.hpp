// The one place the package writer reads a sheet's stored cells, so a different cell-store
// reading interface changes only this file.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>

#include "tabulon/model/cell.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::xlsx::detail {

/// The stored cells of a sheet in row-major order, read one at a time. A member of a
/// formula group holds the group's shared formula, unshifted (`model::formula_for_cell`
/// makes the member's own).
class StoredCells {
 public:
  /// Those of the rows [first_row, last_row].
  StoredCells(const model::Sheet& sheet, std::uint32_t first_row, std::uint32_t last_row)
      : range_(sheet.cells.iter_range_stored({{first_row, 0}, {last_row, core::kLastCol}})), it_(range_.begin()) {
    load();
  }

  [[nodiscard]] bool done() const noexcept { return !entry_; }
  /// The current cell; precondition !done().
  [[nodiscard]] const model::CellEntry& current() const noexcept { return *entry_; }
  void next() {
    ++it_;
    load();
  }

 private:
  // The walk hands out copies, so the current one is kept rather than asked for again.
  void load() {
    if (it_ == std::default_sentinel)
      entry_.reset();
    else
      entry_.emplace(*it_);
  }

  model::CellRange range_;
  model::CellRangeIterator it_;
  std::optional<model::CellEntry> entry_;
};

/// The stored cell at a position (a copy sharing texts and formulas), or nothing.
[[nodiscard]] inline std::optional<model::Cell> stored_cell(const model::Sheet& sheet,
                                                            std::uint32_t row, std::uint32_t col) {
  return sheet.cells.get(row, col);
}

/// The bounds of the stored cells (style-only cells too), or nothing for an empty sheet.
[[nodiscard]] inline std::optional<core::RangeRef> stored_bounds(const model::Sheet& sheet) noexcept {
  return sheet.cells.used_range();
}

/// Calls `visit(row, col, formula)` for every stored formula as stored (a group member's
/// is its group's shared formula), band by band: rows ascending, columns within a band.
template <class Visit>
void for_each_stored_formula(const model::Sheet& sheet, Visit&& visit) {
  for (const model::BandSlot& slot : sheet.cells.bands()) {
    const std::uint32_t base = slot.index * model::kBandRows;
    for (const model::BandColumn& column : slot.band->columns()) {
      const model::ColumnInputs& in = *column.inputs;
      std::size_t k = 0;
      for (model::RowMask left = in.formulas; left != 0; left &= left - 1, ++k)
        visit(base + static_cast<std::uint32_t>(std::countr_zero(left)), column.col, in.formula_data[k]);
    }
  }
}

/// The number of stored cells.
[[nodiscard]] inline std::size_t stored_count(const model::Sheet& sheet) noexcept {
  return sheet.cells.size();
}

}  // namespace tabulon::xlsx::detail
