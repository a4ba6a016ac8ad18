// The edit context a command body works on inside `Engine::commit_edit`.
//
//   engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
//     model::sheet_make_mut(txn.workbook.sheets[0]).put_value(0, 0, core::Value::number(1));
//     txn.changed.push_back({0, 0, 0});
//     return JsonValue::object();
//   });
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/engine/selection.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// A cell written by a body: sheet index, row, column. The recalculation's own cell key, so
/// the millions of cells of a fill reach it without a copy.
using ChangedCell = calc::CellKey;

/// Cells written after the body: writes them into the workbook given and lists them.
using LateWrite = std::function<void(model::Workbook&, std::vector<ChangedCell>&)>;

/// A row whose height is to be fitted: sheet index, row.
struct RowKey {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  friend auto operator<=>(const RowKey&, const RowKey&) = default;
};

/// Changed cells up to which the rows of every changed cell are fitted.
inline constexpr std::size_t kMaxCellsForRowFit = 200'000;

/// Where a structural edit moved cells, so that the commit recalculates what it touched:
/// the formulas it rewrote, the formulas in and reading these areas, and their dependents.
struct GridChange {
  /// A rectangle of one sheet.
  struct Area {
    std::size_t sheet = 0;
    core::RangeRef area;
  };
  std::vector<Area> moved;        ///< after the edit: cells moved, appeared or went here
  std::vector<Area> read_after;   ///< after the edit: areas whose readers recalculate
  std::vector<Area> read_before;  ///< before the edit, by old sheet positions: the same
  /// Each old sheet's new position, nothing for a deleted one; empty when the sheet list
  /// kept its order and length.
  std::vector<std::optional<std::size_t>> sheet_after;
  /// The rewritten formulas differ only in the names they give sheets (a rename): their
  /// values stand.
  bool names_only = false;
  /// Cells only moved or went inside `moved` (a sort, removed duplicates): no formula appears
  /// that the snapshot lacked, so a workbook without formulas has nothing to recompute.
  bool moves_only = false;
};

struct Txn {
  /// The working copy: a clone of the snapshot whose sheets stay shared until written
  /// through `model::sheet_make_mut`.
  model::Workbook workbook;
  std::vector<ChangedCell> changed;  ///< every cell the body wrote
  std::vector<RowKey> rows;          ///< further rows to fit
  Selection selection;               ///< becomes the document's selection
  /// The change reaches beyond the listed cells: no array check, and a full recalculation
  /// unless `grid_change` says what moved.
  bool structural = false;
  /// The body shifts cells: no cell-by-cell protection check.
  bool skip_protection_check = false;
  /// Set by edits that say where cells moved (structural ones, sorts, removed duplicates):
  /// the formulas in and reading those areas recalculate, not the whole workbook.
  std::optional<GridChange> grid_change;
  /// The written cells' dependents are recalculated before the edit returns, even under
  /// manual calculation or with recalculation in the background: the command reads its
  /// answer from them.
  bool recalc_dependents = false;
  /// A write of many cells that no check or hook can refuse or react to, left by the body:
  /// with recalculation in the background the thread that recalculates runs it first, so the
  /// window keeps drawing meanwhile; otherwise it runs right after the body.
  LateWrite late_write;
};

}  // namespace tabulon::engine
