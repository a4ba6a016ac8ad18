// The one place the engine reaches the calculation engine: a document's recalculation
// state and the three entry points the engine uses.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/engine/txn.hpp"

namespace tabulon::engine {

/// A document's recalculation state; commands that inspect it reach the graph here.
struct RecalcState {
  calc::CalcGraph graph;
};

[[nodiscard]] RecalcStatePtr make_recalc_state();
/// Rebuilds the graph from every formula and evaluates everything.
void recalc_full(RecalcState& state, model::Workbook& workbook);
/// Re-evaluates the written cells and their dependents; the list is taken over.
void recalc_changed(RecalcState& state, model::Workbook& workbook, std::vector<ChangedCell>&& changed);
/// Whether recalculating after the edit that wrote `changed` into `after` can evaluate no
/// formula: the graph, which matches the snapshot before it, holds none and no written cell
/// holds one. Looked at only for a few cells; more: false.
[[nodiscard]] bool edit_reaches_no_formula(const RecalcState& state, const model::Workbook& after,
                                           std::span<const ChangedCell> changed);
/// Recalculates what a structural edit touched; the graph matches `before`.
void recalc_grid_change(RecalcState& state, const model::Workbook& before, model::Workbook& after,
                        const GridChange& change);
/// Rebuilds the graph to match a restored snapshot, evaluating nothing.
void rebuild_graph(RecalcState& state, const model::Workbook& workbook);
/// Brings the graph, which matches `before`, up to date for `after` (undo and redo).
void patch_graph(RecalcState& state, const model::Workbook& before, const model::Workbook& after);

}  // namespace tabulon::engine
