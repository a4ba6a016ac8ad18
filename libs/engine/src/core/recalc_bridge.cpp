#include "core/recalc_bridge.hpp"

#include <vector>

#include "tabulon/calc/recalc.hpp"

namespace tabulon::engine {

RecalcStatePtr make_recalc_state() { return RecalcStatePtr(new RecalcState{}); }

void RecalcStateDeleter::operator()(RecalcState* state) const noexcept { delete state; }

void recalc_full(RecalcState& state, model::Workbook& workbook) { calc::recalc_all(state.graph, workbook); }

void recalc_changed(RecalcState& state, model::Workbook& workbook, std::vector<ChangedCell>&& changed) {
  calc::recalc_from_cells(state.graph, workbook, std::move(changed));
}

void recalc_grid_change(RecalcState& state, const model::Workbook& before, model::Workbook& after,
                        const GridChange& change) {
  const auto areas = [](const std::vector<GridChange::Area>& list) {
    std::vector<calc::Area> out;
    out.reserve(list.size());
    for (const GridChange::Area& a : list) out.push_back(calc::Area::from_range(a.sheet, a.area.normalized()));
    return out;
  };
  calc::GridChange grid{areas(change.moved),   areas(change.read_after), areas(change.read_before),
                        change.sheet_after,     {},                       change.names_only};
  calc::recalc_after_grid_change(state.graph, before, after, grid);
}

void rebuild_graph(RecalcState& state, const model::Workbook& workbook) {
  calc::rebuild_dependency_graph(state.graph, workbook);
}

void patch_graph(RecalcState& state, const model::Workbook& before, const model::Workbook& after) {
  calc::patch_dependency_graph(state.graph, before, after);
}

}  // namespace tabulon::engine
