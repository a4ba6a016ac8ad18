// Steps of a recalculation run shared between its source files.
#pragma once

#include <vector>

#include "tabulon/calc/area.hpp"
#include "tabulon/calc/dependency_graph.hpp"
#include "recalc_context.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc::detail {

/// Removes the spilled values inside the area, row by row.
void erase_spilled_values(model::Sheet& sheet, const core::RangeRef& area);

/// Places the spills of the wave's cells (in order): old areas cleared, new ones written or
/// refused with #SPILL!. Appends the formulas reading changed areas to `seeds` and the areas
/// given up to `freed`.
void place_spills(CalcGraph& graph, model::Workbook& workbook, const std::vector<CellKey>& cells,
                  const RecalcContext& ctx, std::vector<CellKey>& seeds, std::vector<Area>& freed);

}  // namespace tabulon::calc::detail
