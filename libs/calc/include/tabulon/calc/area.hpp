// An area: one rectangle of cells on one sheet, the unit in which references travel through
// the evaluator, the dependency scan and the dependency graph.
//
//   Area a = Area::from_range(1, *core::RangeRef::parse_a1("B2:C5"));   // Sheet 2, B2:C5
//   a.cell_count();                                                        // 8
//   a.contains(3, 2);                                                      // true (C4)
#pragma once

#include <cstddef>
#include <cstdint>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::calc {

/// One rectangle on one sheet; every producer keeps start <= end on both axes.
struct Area {
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;  ///< inclusive
  std::uint32_t end_col = 0;  ///< inclusive
  std::size_t sheet = 0;      ///< position in the workbook's sheet list

  /// The area of a (normalised) range on a sheet.
  static Area from_range(std::size_t sheet, const core::RangeRef& range) noexcept {
    return {range.start.row, range.start.col, range.end.row, range.end.col, sheet};
  }
  /// The rectangle without the sheet.
  core::RangeRef range() const noexcept { return {{start_row, start_col}, {end_row, end_col}}; }

  std::uint64_t rows() const noexcept { return std::uint64_t{end_row} - start_row + 1; }
  std::uint64_t cols() const noexcept { return std::uint64_t{end_col} - start_col + 1; }
  std::uint64_t cell_count() const noexcept { return rows() * cols(); }
  bool is_single_cell() const noexcept { return start_row == end_row && start_col == end_col; }
  bool contains(std::uint32_t row, std::uint32_t col) const noexcept {
    return row >= start_row && row <= end_row && col >= start_col && col <= end_col;
  }

  friend bool operator==(const Area&, const Area&) = default;
};

}  // namespace tabulon::calc
