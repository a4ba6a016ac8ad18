// A band: the stored cells of 64 consecutive rows, shared between snapshots.
//
//   const Band& band = *store.bands()[0].band;
//   for (const BandRow& row : band.rows())
//     for (std::size_t i = 0; i < row.size(); ++i) use(row.row, row.col_at(i), row.cell_at(i));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tabulon/model/cell.hpp"
#include "tabulon/model/cow_ptr.hpp"

namespace tabulon::model {

/// Rows per band; band number of a row = row / kBandRows.
inline constexpr std::uint32_t kBandRows = 64;

/// The stored cells of one row, ascending by column. Never empty inside a band.
struct BandRow {
  std::uint32_t row = 0;            ///< absolute zero-based row
  std::vector<std::uint16_t> cols;  ///< ascending; columns fit 14 bits
  std::vector<Cell> cells;          ///< cells[i] sits in column cols[i]

  std::size_t size() const noexcept { return cols.size(); }
  std::uint32_t col_at(std::size_t i) const noexcept { return cols[i]; }
  const Cell& cell_at(std::size_t i) const noexcept { return cells[i]; }
  /// Index of the first stored column at or after `col`.
  std::size_t lower_bound(std::uint32_t col) const noexcept;
  /// The cell in `col`, or null.
  const Cell* find(std::uint32_t col) const noexcept;
};

/// The rows of one band that hold cells, ascending. Held through `CowPtr<Band>`;
/// a band reachable from two stores is changed only after `band_make_mut` copied it.
class Band {
 public:
  std::span<const BandRow> rows() const noexcept { return rows_; }
  bool empty() const noexcept { return rows_.empty(); }

  /// The row's cells, or null when the row holds none.
  const BandRow* find_row(std::uint32_t row) const noexcept;
  /// The cell, or null.
  const Cell* find(std::uint32_t row, std::uint32_t col) const noexcept;
  /// Index of the first stored row at or after `row`.
  std::size_t lower_bound(std::uint32_t row) const noexcept;

  /// The cell for changing in place, or null.
  Cell* find_mut(std::uint32_t row, std::uint32_t col) noexcept;
  /// Stores the cell, replacing any; true when the position was empty.
  bool put(std::uint32_t row, std::uint32_t col, Cell cell);
  /// Takes the cell out, dropping its row when that empties it.
  std::optional<Cell> take(std::uint32_t row, std::uint32_t col);
  /// Moves out the cells in rows [first_row, last_row] and columns [first_col, last_col],
  /// row-major, appending (row, col, cell) to `out`; drops rows left empty.
  template <class Out>
  void take_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                 std::uint32_t last_col, Out&& out);
  /// Whether any cell lies in the rectangle.
  bool any_in_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                   std::uint32_t last_col) const noexcept;

 private:
  std::vector<BandRow> rows_;
};

template <class Out>
void Band::take_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                     std::uint32_t last_col, Out&& out) {
  std::size_t r = lower_bound(first_row);
  while (r < rows_.size() && rows_[r].row <= last_row) {
    BandRow& line = rows_[r];
    const std::size_t lo = line.lower_bound(first_col);
    std::size_t hi = lo;
    while (hi < line.size() && line.cols[hi] <= last_col) ++hi;
    for (std::size_t i = lo; i < hi; ++i) out(line.row, std::uint32_t{line.cols[i]}, std::move(line.cells[i]));
    const auto lo_d = static_cast<std::ptrdiff_t>(lo);
    const auto hi_d = static_cast<std::ptrdiff_t>(hi);
    line.cols.erase(line.cols.begin() + lo_d, line.cols.begin() + hi_d);
    line.cells.erase(line.cells.begin() + lo_d, line.cells.begin() + hi_d);
    if (line.cols.empty()) {
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(r));
    } else {
      ++r;
    }
  }
}

/// The band for changing: copied first when another store shares it (the cells'
/// texts, arrays and formulas stay shared), else the band itself.
inline Band& band_make_mut(CowPtr<Band>& band) { return band.make_mut(); }

}  // namespace tabulon::model
