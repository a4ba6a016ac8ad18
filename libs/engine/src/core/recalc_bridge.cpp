#include "core/recalc_bridge.hpp"

#include <algorithm>
#include <vector>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/engine/circular.hpp"

namespace tabulon::engine {

RecalcStatePtr make_recalc_state() { return RecalcStatePtr(new RecalcState{}); }

void RecalcStateDeleter::operator()(RecalcState* state) const noexcept { delete state; }

std::optional<std::pair<std::size_t, core::CellRef>> first_circular_cell(const Document& document) {
  if (!document.calc || document.calc->graph.circular_cells.empty()) return std::nullopt;
  const calc::CellKey& key = document.calc->graph.circular_cells.front();
  return std::pair{key.sheet, core::CellRef{key.row, key.col}};
}

void recalc_full(RecalcState& state, model::Workbook& workbook) { calc::recalc_all(state.graph, workbook); }

void recalc_changed(RecalcState& state, model::Workbook& workbook, std::vector<ChangedCell>&& changed) {
  calc::recalc_from_cells(state.graph, workbook, std::move(changed));
}

bool edit_reaches_no_formula(const RecalcState& state, const model::Workbook& after,
                             std::span<const ChangedCell> changed) {
  constexpr std::size_t kMostCellsLooked = 64;
  if (changed.size() > kMostCellsLooked || state.graph.deps.formula_count() != 0) return false;
  return std::ranges::none_of(changed, [&](const ChangedCell& cell) {
    const model::Sheet* sheet = after.sheet(cell.sheet);
    return sheet == nullptr || sheet->cells.formula_at(cell.row, cell.col).formula != nullptr;
  });
}

namespace {

// Whether only moving cells leaves every value as it was: the graph, which matches the
// snapshot, holds no formula, so neither side has one, and the moved sheets keep no spills.
bool moves_change_nothing(const RecalcState& state, const model::Workbook& after, const GridChange& change) {
  if (!change.moves_only || state.graph.deps.formula_count() != 0) return false;
  return std::ranges::all_of(change.moved, [&](const GridChange::Area& area) {
    const model::Sheet* sheet = after.sheet(area.sheet);
    return sheet == nullptr || (sheet->spill_areas.empty() && sheet->spilled_values.empty());
  });
}

}  // namespace

void recalc_grid_change(RecalcState& state, const model::Workbook& before, model::Workbook& after,
                        const GridChange& change) {
  if (moves_change_nothing(state, after, change)) {
    // Reads of large areas stop at the stored cells' bounds, which the move may have shifted.
    std::vector<std::optional<core::RangeRef>>& bounds = state.graph.stored_bounds;
    if (bounds.size() != after.sheet_count()) return;
    for (const GridChange::Area& area : change.moved) {
      if (area.sheet < bounds.size()) bounds[area.sheet] = after.sheet(area.sheet)->cells.used_range();
    }
    return;
  }
  const auto areas = [](const std::vector<GridChange::Area>& list) {
    std::vector<calc::Area> out;
    out.reserve(list.size());
    for (const GridChange::Area& a : list) out.push_back(calc::Area::from_range(a.sheet, a.area.normalized()));
    return out;
  };
  calc::GridChange grid{areas(change.moved),   areas(change.read_after), areas(change.read_before),
                        change.sheet_after,     {},                       change.names_only,
                        change.moves_only};
  calc::recalc_after_grid_change(state.graph, before, after, grid);
}

void rebuild_graph(RecalcState& state, const model::Workbook& workbook) {
  calc::rebuild_dependency_graph(state.graph, workbook);
}

void patch_graph(RecalcState& state, const model::Workbook& before, const model::Workbook& after) {
  calc::patch_dependency_graph(state.graph, before, after);
}

}  // namespace tabulon::engine
