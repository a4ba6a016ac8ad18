// The recalculation context's private records: the per-formula slot, the key table that
// finds a slot by cell, and the signal that hands a cell to the nearest evaluation driver.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "recalc_context.hpp"

namespace tabulon::calc {

/// A formula cell moves Pending -> InProgress -> Done; a cycle leaves it InProgress while
/// it is met again.
enum class SlotState : std::uint8_t { Pending, InProgress, Done };

struct RecalcContext::Slot {
  core::Value value;  // the result once Done (an array result's first element)
  SlotState state = SlotState::Pending;
  bool cycle_cell = false;      // found on a cycle (iteration on)
  bool cycle_affected = false;  // its last evaluation met a cycle (iteration on)
  bool out_of_time = false;     // not computed: the recalculation's time ran out first
  std::uint32_t driver_mark = 0;  // serial of the driver whose work stack holds it
};

/// Finds a formula cell's slot by position: per sheet a table of columns, per column the
/// slots of its rows, dense when the rows are close together and sorted otherwise. Cells of
/// a column are looked up one after another during a wave, so a dense column reads like an
/// array.
class RecalcContext::KeyTable {
 public:
  /// `layout`: what the list's maker already knows of its order (nothing by default).
  explicit KeyTable(std::span<const CellKey> cells, FormulaList::Layout layout = {});

  std::optional<std::uint32_t> find(const CellKey& key) const noexcept {
    if (key.sheet >= sheets_.size()) return std::nullopt;
    const std::vector<std::uint32_t>& cols = sheets_[key.sheet];
    if (key.col >= cols.size() || cols[key.col] == kNone) return std::nullopt;
    const Column& column = columns_[cols[key.col]];
    if (key.row < column.first_row) return std::nullopt;
    if (column.stride != 0) {
      const std::uint32_t at = key.row - column.first_row;
      if (at >= column.count) return std::nullopt;
      return column.first_slot + at * column.stride;
    }
    if (column.dense) {
      const std::size_t at = key.row - column.first_row;
      if (at >= column.slots.size() || column.slots[at] == kNone) return std::nullopt;
      return column.slots[at];
    }
    const auto it = std::lower_bound(column.rows.begin(), column.rows.end(), key.row);
    if (it == column.rows.end() || *it != key.row) return std::nullopt;
    return column.slots[static_cast<std::size_t>(it - column.rows.begin())];
  }
  /// Whether any formula cell of the table lies inside the range.
  bool any_in(std::size_t sheet, const core::RangeRef& rect) const noexcept;
  /// Whether the formulas were handed over in key order (equal keys side by side).
  bool in_order() const noexcept { return in_order_; }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Builds the table of the block listed row by row that the list starts with and returns
  // its cells; 0, nothing built, when the list starts with none (or a short one).
  std::size_t leading_block(std::span<const CellKey> cells);
  // The columns of the cells from `from` on, looked at cell by cell (in key order unless
  // `in_order` is false, then `from` is 0); false when a cell falls in a column made before.
  bool fill_columns(std::span<const CellKey> formulas, bool in_order, std::uint32_t from);
  // The table of a block `width` cells wide listed row by row from `first`.
  void fill_block(const CellKey& first, std::uint32_t width, std::size_t height);
  struct Column {
    std::uint32_t first_row = 0;
    // A column of consecutive rows whose slots step evenly (a filled block listed row by
    // row) is its first slot and the step: it needs no table of its own.
    std::uint32_t stride = 0;
    std::uint32_t first_slot = 0;
    std::uint32_t count = 0;
    bool dense = false;
    std::vector<std::uint32_t> rows;   // sparse: ascending rows
    std::vector<std::uint32_t> slots;  // dense: by row - first_row; sparse: beside rows
  };
  std::vector<std::vector<std::uint32_t>> sheets_;  // sheet -> column -> index into columns_
  std::vector<Column> columns_;
  bool in_order_ = false;
};

template <class Fn>
void RecalcContext::for_each_result(Fn&& fn) const {
  for (std::uint32_t idx = 0; idx < slots_.size(); ++idx) {
    if (slots_[idx].state == SlotState::Done) fn(formulas_.cell(idx), slots_[idx].value);
  }
}

inline const core::Value* RecalcContext::result_at(std::uint32_t idx) const noexcept {
  return slots_[idx].state == SlotState::Done ? &slots_[idx].value : nullptr;
}

namespace detail {

/// Thrown when on-demand evaluation nests too deep for the native stack: the nearest
/// driver abandons the evaluation under way, computes this slot first and retries. Never
/// leaves the calculation engine.
struct Suspend {
  std::uint32_t idx;
};

/// Thrown on a worker of a parallel level when its formula reads a cell not computed yet
/// or draws a random number: the formula is left to the serial part of the wave.
struct Deferred {};

}  // namespace detail

}  // namespace tabulon::calc
