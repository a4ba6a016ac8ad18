// A rectangle's rows put together band by band, for passes that meet every row of a large
// block once (a pivot source and its cache): no cell is looked up by position and no cell
// list is sorted, each value goes straight to its row's slot.
//
//   for_each_row_in_bands(sheet.cells, range, {}, counts, [&](std::uint32_t row, std::span<const Value* const> values) {
//     ...;  return true;  // false stops
//   });
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "tabulon/model/cell_store.hpp"

namespace tabulon::model {

/// Where the value shown at a band column's row offset is kept when it is boxed (a text or
/// an array, stored or a formula's result); null for one kept unboxed or nothing.
inline const core::Value* boxed_value_at(const BandColumn& column, std::uint32_t offset) noexcept {
  const ColumnInputs& in = *column.inputs;
  const RowMask bit = RowMask{1} << offset;
  if (in.formulas & bit) {
    const ColumnResults& results = *column.results;
    if ((results.empties & bit) || !(results.others & bit)) return nullptr;
    return &results.other_values[rank(results.others, offset)];
  }
  return (in.others & bit) ? &in.other_data[rank(in.others, offset)] : nullptr;
}

/// Calls `visit(row, values)` for each row of the (normalised) `range` holding a value that
/// `counts(value)` accepts, in row order, and returns false when `visit` stopped the walk.
/// `*values[k]` is the shown value of the range's k-th column (a formula's result), Empty where
/// nothing is stored; a column whose `wanted[k]` is false is read only to find the rows, its
/// values left Empty (an empty `wanted` wants every column). A boxed value is pointed at where
/// the store keeps it, never copied, so that walks side by side over cells that share one
/// text do not all count references to it; the others point at copies that live until
/// `visit` returns.
template <class Counts, class Visit>
bool for_each_row_in_bands(const CellStore& store, core::RangeRef range, const std::vector<bool>& wanted,
                           Counts&& counts, Visit&& visit) {
  if (range.start.row > range.end.row || range.start.col > range.end.col) return true;
  static const core::Value kNothing;
  const std::size_t width = std::size_t{range.end.col} - range.start.col + 1;
  std::vector<core::Value> made(std::size_t{kBandRows} * width);
  std::vector<const core::Value*> values(std::size_t{kBandRows} * width, &kNothing);
  const std::span<const BandSlot> bands = store.bands();
  auto slot = std::lower_bound(bands.begin(), bands.end(), range.start.row / kBandRows,
                               [](const BandSlot& s, std::uint32_t index) { return s.index < index; });
  for (; slot != bands.end() && slot->index <= range.end.row / kBandRows; ++slot) {
    const std::uint32_t base = slot->index * kBandRows;
    const std::uint32_t first = std::max(range.start.row, base) - base;
    const RowMask rows = rows_between(first, std::min(range.end.row, base + kBandRows - 1) - base);
    RowMask filled = 0;
    const auto columns = slot->band->columns();
    for (std::size_t c = slot->band->lower_bound(range.start.col); c < columns.size() && columns[c].col <= range.end.col;
         ++c) {
      const BandColumn& column = columns[c];
      const ColumnInputs& in = *column.inputs;
      const std::size_t k = column.col - range.start.col;
      const bool keep = wanted.empty() || wanted[k];
      const RowMask numbers = in.numbers & rows;
      if (keep) {
        std::size_t at = rank(in.numbers, first);
        for (RowMask left = numbers; left != 0; left &= left - 1) {
          const std::size_t cell = static_cast<std::size_t>(std::countr_zero(left)) * width + k;
          made[cell] = core::Value::number(in.number_data[at++]);
          values[cell] = &made[cell];
        }
      }
      filled |= numbers;
      for (RowMask left = (in.stored() & ~(in.numbers | in.styled)) & rows; left != 0; left &= left - 1) {
        const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
        const std::size_t cell = std::size_t{offset} * width + k;
        const core::Value* value = boxed_value_at(column, offset);
        if (value == nullptr) {
          made[cell] = column.value_at(offset);
          value = &made[cell];
        }
        if (!counts(*value)) {
          made[cell] = core::Value();
          continue;
        }
        filled |= RowMask{1} << offset;
        if (keep) values[cell] = value;
      }
    }
    for (RowMask left = filled; left != 0; left &= left - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      const std::size_t at = std::size_t{offset} * width;
      const bool go_on = visit(base + offset, std::span<const core::Value* const>(values.data() + at, width));
      std::fill_n(values.begin() + static_cast<std::ptrdiff_t>(at), width, &kNothing);
      std::fill_n(made.begin() + static_cast<std::ptrdiff_t>(at), width, core::Value());
      if (!go_on) return false;
    }
  }
  return true;
}

}  // namespace tabulon::model
