// Recalculation runs: the whole workbook after structural changes, or only what an edit can
// affect; each run evaluates in waves, iterates cycles when the workbook allows it, writes
// the results and places dynamic-array spills. With TABULON_PROFILE set in the environment
// each run writes its timing lines to standard error.
//
//   CalcGraph graph;                                   // one per document
//   recalc_all(graph, workbook);                        // after opening or a structural edit
//   recalc_from_cells(graph, workbook, {{CellKey{0, 0, 0}}});   // after typing into A1
#pragma once

#include <span>
#include <vector>

#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {

/// A run stops after this many waves even when changed spills ask for more.
inline constexpr int kMaxWaves = 8;
/// Cells above and to the left of an edit searched for spills it may have unblocked.
inline constexpr std::uint32_t kSpillWindow = 64;

/// Rebuilds the graph, clears every spill and recomputes every formula that parses.
void recalc_all(CalcGraph& graph, model::Workbook& workbook);
/// Brings the graph up to date for the cells an edit wrote (any order, duplicates allowed)
/// and recomputes what depends on them; in manual mode only the edited formulas.
void recalc_from_cells(CalcGraph& graph, model::Workbook& workbook, std::span<const CellKey> changed);
/// Evaluates the cells and then, wave by wave, the formulas that changed spills affect.
void run_recalc(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey> cells);

}  // namespace tabulon::calc
