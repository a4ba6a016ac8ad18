// Recalculation runs: the whole workbook after structural changes, or only what an edit can
// affect; each run evaluates in waves, iterates cycles when the workbook allows it, writes
// the results and places dynamic-array spills. With TABULON_PROFILE set in the environment
// each run writes its timing lines to standard error.
//
//   CalcGraph graph;                                   // one per document
//   recalc_all(graph, workbook);                        // after opening or a structural edit
//   recalc_from_cells(graph, workbook, {{CellKey{0, 0, 0}}});   // after typing into A1
#pragma once

#include <optional>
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
/// As above, taking the list over: a block write's millions of cells are then not copied.
void recalc_from_cells(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey>&& changed);
/// What a structural edit did to a workbook's grid, for `recalc_after_grid_change`.
struct GridChange {
  /// After the edit: areas whose cells moved, appeared or went; the formulas in them and
  /// every formula reading them are recomputed.
  std::vector<Area> moved;
  /// After the edit: areas whose readers are recomputed (a sheet that appeared).
  std::vector<Area> read_after;
  /// Before the edit, by the old sheet positions: areas whose readers are recomputed (a
  /// sheet deleted or moved, which 3-D spans may have lost).
  std::vector<Area> read_before;
  /// Each old sheet's new position, nothing for a deleted sheet; empty when the sheet list
  /// kept its order and length.
  std::vector<std::optional<std::size_t>> sheet_after;
  /// After the edit: further formulas to recompute (those naming a sheet's new name).
  std::vector<CellKey> touched;
  /// The rewritten formulas differ only in the names they give sheets (a rename): their
  /// values stand, and of their readers only those showing formula text recompute.
  bool names_only = false;
  /// Cells only moved or went inside `moved` (a sort, removed duplicates); no formula
  /// outside them was rewritten.
  bool moves_only = false;
};

/// Brings the graph, which matches `before`, up to date for `after` and recomputes what a
/// structural edit can have changed: the formulas it rewrote (a different formula object at
/// the same place), the areas and readers `change` names, and their dependents; not the
/// rest of the workbook.
void recalc_after_grid_change(CalcGraph& graph, const model::Workbook& before, model::Workbook& after,
                              const GridChange& change);
/// Evaluates the cells and then, wave by wave, the formulas that changed spills affect.
void run_recalc(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey> cells);

}  // namespace tabulon::calc
