// The one place the package writer reads a sheet's stored cells, so a different cell-store
// reading interface changes only this file.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

#include "tabulon/model/cell.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::xlsx::detail {

/// The stored cells of a sheet in row-major order, read one at a time.
class StoredCells {
 public:
  explicit StoredCells(const model::Sheet& sheet)
      : range_(sheet.cells.iter()), it_(range_.begin()) {}

  [[nodiscard]] bool done() const noexcept { return it_ == std::default_sentinel; }
  /// The current cell; precondition !done().
  [[nodiscard]] model::CellEntry current() const noexcept { return *it_; }
  void next() noexcept { ++it_; }

 private:
  model::CellRange range_;
  model::CellRangeIterator it_;
};

/// The stored cell at a position, or null.
[[nodiscard]] inline const model::Cell* stored_cell(const model::Sheet& sheet, std::uint32_t row,
                                                    std::uint32_t col) noexcept {
  return sheet.cells.get(row, col);
}

/// The bounds of the stored cells (style-only cells too), or nothing for an empty sheet.
[[nodiscard]] inline std::optional<core::RangeRef> stored_bounds(const model::Sheet& sheet) noexcept {
  return sheet.cells.used_range();
}

/// The number of stored cells.
[[nodiscard]] inline std::size_t stored_count(const model::Sheet& sheet) noexcept {
  return sheet.cells.size();
}

}  // namespace tabulon::xlsx::detail
