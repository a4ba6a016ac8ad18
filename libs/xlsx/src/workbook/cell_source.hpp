// The one place the package writer reads a sheet's stored cells, so a different cell-store
// reading interface changes only this file.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>

#include "tabulon/model/cell.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::xlsx::detail {

/// A stored cell seen in place, valid while the sheet is unchanged: its shown value and style,
/// and its formula and runs as the store holds them. A member of a formula group holds the
/// group's shared formula, unshifted (`model::formula_for_cell` makes the member's own).
struct StoredCellView {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::Value value;
  std::uint32_t style = 0;
  const model::FormulaPtr* formula = nullptr;  ///< null without a formula
  const model::RichTextPtr* rich = nullptr;    ///< null for a plain or no text

  /// A copy of the cell, for readers that want one.
  [[nodiscard]] model::Cell cell() const {
    return {value, formula ? *formula : nullptr, style, rich ? *rich : nullptr};
  }
};

/// The stored cells of a sheet in row-major order, read one at a time, in place: a shared
/// formula is not taken hold of for each member, which from threads writing side by side
/// would all count on the one formula.
class StoredCells {
 public:
  /// Those of the rows [first_row, last_row].
  StoredCells(const model::Sheet& sheet, std::uint32_t first_row, std::uint32_t last_row)
      : slots_(sheet.cells.bands()), first_row_(first_row), last_row_(last_row) {
    auto slot_of = [&](std::uint32_t index) {
      auto by_index = [](const model::BandSlot& slot, std::uint32_t wanted) { return slot.index < wanted; };
      return static_cast<std::size_t>(std::lower_bound(slots_.begin(), slots_.end(), index, by_index) - slots_.begin());
    };
    slot_ = slot_of(first_row / model::kBandRows);
    slot_end_ = first_row > last_row ? slot_ : slot_of(last_row / model::kBandRows + 1);
    enter_slot();
    settle();
  }

  [[nodiscard]] bool done() const noexcept { return slot_ >= slot_end_; }
  /// The current cell; precondition !done().
  [[nodiscard]] const StoredCellView& current() const noexcept { return view_; }
  void next() {
    ++col_;
    settle();
  }

 private:
  void enter_slot() noexcept {
    rows_left_ = 0;
    if (slot_ >= slot_end_) return;
    const model::BandSlot& slot = slots_[slot_];
    columns_ = slot.band->columns();
    base_ = slot.index * model::kBandRows;
    const std::uint32_t first = std::max(first_row_, base_) - base_;
    const std::uint32_t last = std::min(last_row_, base_ + model::kBandRows - 1) - base_;
    model::RowMask any = 0;
    for (const model::BandColumn& column : columns_) any |= column.inputs->stored();
    rows_left_ = any & model::rows_between(first, last);
    col_ = 0;
  }

  // Moves to the next stored cell at or after the current place, row-major, and reads it.
  void settle() {
    while (slot_ < slot_end_) {
      while (rows_left_ != 0) {
        const auto offset = static_cast<std::uint32_t>(std::countr_zero(rows_left_));
        for (; col_ < columns_.size(); ++col_) {
          if ((columns_[col_].inputs->stored() >> offset) & 1) {
            load(offset);
            return;
          }
        }
        rows_left_ &= rows_left_ - 1;
        col_ = 0;
      }
      ++slot_;
      enter_slot();
    }
  }

  void load(std::uint32_t offset) {
    const model::BandColumn& column = columns_[col_];
    const model::ColumnInputs& in = *column.inputs;
    view_.row = base_ + offset;
    view_.col = column.col;
    view_.value = column.value_at(offset);
    view_.style = in.styles.empty() ? 0 : in.style_at(offset);
    view_.formula = column.stored_formula(offset);
    view_.rich = view_.formula == nullptr && ((in.rich >> offset) & 1) ? &in.rich_data[model::rank(in.rich, offset)]
                                                                        : nullptr;
  }

  std::span<const model::BandSlot> slots_;
  std::uint32_t first_row_, last_row_;
  std::size_t slot_ = 0, slot_end_ = 0;
  std::span<const model::BandColumn> columns_;  // of the band being walked
  std::uint32_t base_ = 0;                      // its first row
  std::size_t col_ = 0;
  model::RowMask rows_left_ = 0;  // rows of the band still to walk, the current one included
  StoredCellView view_;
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
