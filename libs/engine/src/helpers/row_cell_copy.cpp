/*
 * Lays one row's stored cells out in a vector by column offset, so gaps between them stay empty.
 */
#include "helpers/row_cell_copy.hpp"

namespace tabulon::engine {

std::vector<std::optional<model::Cell>> next_row_cell_copy(const model::Sheet& sheet, std::uint32_t row,
                                                           std::uint32_t first_col, std::uint32_t last_col) {
  std::vector<std::optional<model::Cell>> out;
  if (first_col > last_col) return out;
  // Both ends are included: columns 2 to 4 give three slots.
  out.resize(std::size_t{last_col} - first_col + 1);
  for (const model::CellEntry& e : sheet.cells.iter_row_span(row, first_col, last_col)) out[e.col - first_col] = e.cell;
  return out;
}

}  // namespace tabulon::engine
