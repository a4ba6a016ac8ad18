// A copy of each stored cell of one row between two columns, for commands that write rows
// back elsewhere (removing duplicates compacts the kept rows upward).
//
//   std::vector<std::optional<model::Cell>> cells = next_row_cell_copy(sheet, 4, 0, 3);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tabulon/model/sheet.hpp"

namespace tabulon::engine {

/// For each column from `first_col` to `last_col`: a copy of the cell stored at (row, column)
/// (texts and formulas shared), or nothing.
[[nodiscard]] std::vector<std::optional<model::Cell>> next_row_cell_copy(const model::Sheet& sheet, std::uint32_t row,
                                                                         std::uint32_t first_col,
                                                                         std::uint32_t last_col);

}  // namespace tabulon::engine
