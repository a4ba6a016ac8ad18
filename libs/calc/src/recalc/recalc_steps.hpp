// Steps of a recalculation run shared between its source files.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "tabulon/calc/area.hpp"
#include "tabulon/calc/dependency_graph.hpp"
#include "recalc_context.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc::detail {

/// A cell cursor per sheet, made on first use: for lists of cells in key order.
class SheetCursors {
 public:
  explicit SheetCursors(const model::Workbook& workbook) : workbook_(workbook) {}
  /// The sheet's cursor; null when there is no such sheet.
  model::CellCursor* of(std::size_t sheet) {
    if (sheet >= workbook_.sheet_count()) return nullptr;
    if (cursors_.size() <= sheet) cursors_.resize(sheet + 1);
    if (!cursors_[sheet]) cursors_[sheet].emplace(workbook_.sheet(sheet)->cells);
    return &*cursors_[sheet];
  }
  /// To be called when the sheet is written: its cursor may point into bands replaced.
  void forget(std::size_t sheet) {
    if (sheet < cursors_.size()) cursors_[sheet].reset();
  }

 private:
  const model::Workbook& workbook_;
  std::vector<std::optional<model::CellCursor>> cursors_;
};

/// The formula cells of a wave with what keeps their trees alive: each formula object once
/// for a run of cells sharing it (a group's members), and a tree parsed only now.
struct WaveFormulas {
  FormulaList cells;
  std::vector<model::FormulaPtr> formulas;
  std::vector<model::SharedExpr> parsed_now;
};

/// The formula cells of the list (in key order without a repeat) that can be computed, as a
/// wave lists them; the list is borrowed by the result.
[[nodiscard]] WaveFormulas wave_formulas(const model::Workbook& workbook, const std::vector<CellKey>& cells,
                                         unsigned threads);

/// What a run knows of the order of the list it is given.
enum class ListOrder : std::uint8_t {
  Unknown,
  Ascending,  ///< in key order without a repeat
  Remember,   ///< all the index's formula cells: the order found is kept for the next full run
  /// As Remember, the cells known to be in key order without a repeat (not looked at again).
  RememberAscending,
  /// All the index's formula cells in key order without a repeat, the formulas found
  /// unchanged since the last full run: the wave that run kept is taken when the list given
  /// is empty, else the wave made of the list is kept.
  Kept,
};

/// `run_recalc`, told what is known of the list's order. `stretches`: the group rectangles
/// the list is made of, as `DependencyIndex::formula_cells` gave them for an index matching
/// the workbook (empty: not known).
void run_recalc_listed(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey> cells, ListOrder order,
                       std::span<const GroupStretch> stretches = {});

/// Whether a stored value is the #SPILL! error a blocked spill shows.
[[nodiscard]] inline bool shows_spill_error(const std::optional<core::Value>& v) {
  return v && v->is_error() && v->as_error() == core::CellError::Spill;
}

/// Appends the formula cells showing #SPILL! above and to the left of the far corner of what
/// was freed on their sheet (emptied cells, spills taken away): anchors it may have unblocked.
void seed_blocked_anchors(const CalcGraph& graph, const model::Workbook& workbook,
                          std::span<const Area> freed, std::vector<CellKey>& seeds);

/// Removes the spilled values inside the area, row by row.
void erase_spilled_values(model::Sheet& sheet, const core::RangeRef& area);

/// Places the spills of the wave's cells (in order): old areas cleared, new ones written or
/// refused with #SPILL!. Appends the formulas reading changed areas to `seeds` and the areas
/// given up to `freed`.
void place_spills(CalcGraph& graph, model::Workbook& workbook, const std::vector<CellKey>& cells,
                  const RecalcContext& ctx, std::vector<CellKey>& seeds, std::vector<Area>& freed);

}  // namespace tabulon::calc::detail
