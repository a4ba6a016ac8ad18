// A formula typed or pasted beside formulas of the same relative form joins them as a group,
// as a fill would have made them, so a column built cell by cell is kept, read and
// recalculated as one formula.
//
//   content->formula = joined_formula(sheet, row, col, content->formula);
#pragma once

#include <cstdint>

#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine {

/// The formula to store at (row, col) for `typed`: the group of a neighbouring cell (above,
/// below, left, right) when its shared formula moved to this cell prints as `typed` and keeps
/// its references on the sheet; a new group written for this cell when a neighbour's plain
/// formula moved here prints so (later cells beside it join it); `typed` itself otherwise.
[[nodiscard]] model::FormulaPtr joined_formula(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                               const model::FormulaPtr& typed);

}  // namespace tabulon::engine
