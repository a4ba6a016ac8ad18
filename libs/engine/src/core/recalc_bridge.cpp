#include "core/recalc_bridge.hpp"

#include <vector>

#include "tabulon/calc/recalc.hpp"

namespace tabulon::engine {

RecalcStatePtr make_recalc_state() { return RecalcStatePtr(new RecalcState{}); }

void RecalcStateDeleter::operator()(RecalcState* state) const noexcept { delete state; }

void recalc_full(RecalcState& state, model::Workbook& workbook) { calc::recalc_all(state.graph, workbook); }

void recalc_changed(RecalcState& state, model::Workbook& workbook, std::span<const ChangedCell> changed) {
  calc::recalc_from_cells(state.graph, workbook, changed);
}

void rebuild_graph(RecalcState& state, const model::Workbook& workbook) {
  calc::rebuild_dependency_graph(state.graph, workbook);
}

void patch_graph(RecalcState& state, const model::Workbook& before, const model::Workbook& after) {
  calc::patch_dependency_graph(state.graph, before, after);
}

}  // namespace tabulon::engine
