// The dependency graph of a document: which formula cells read which cells, so that a
// recalculation after an edit touches only the formulas the edit can affect; plus the state
// that survives from one recalculation to the next (random generator, circular cells).
//
//   CalcGraph graph;                                  // random state from the system
//   rebuild_dependency_graph(graph, workbook);
//   std::vector<CellKey> todo = dirty_closure(graph, std::vector<CellKey>{{0, 4, 0}});
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tabulon/calc/area.hpp"
#include "tabulon/calc/eval_budget.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {

/// One cell of a workbook: sheet position, zero-based row and column. Ordered by sheet,
/// then row, then column, which is also the evaluation order of a recalculation.
struct CellKey {
  std::size_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;

  friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

/// A band column storing formulas, as a rebuild met it: its place and a reference that keeps
/// its block shared (blocks are copied on write while shared).
struct FormulaBlock {
  std::size_t sheet = 0;
  std::uint32_t band = 0;
  std::uint32_t col = 0;
  std::shared_ptr<const model::ColumnInputs> inputs;
};

/// A stretch [begin, end) of a formula-cell list that is one rectangle of a formula group,
/// without a hole, listed row by row: every cell of it stores `formula` (held by the index,
/// valid while it is unchanged).
struct GroupStretch {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t sheet = 0;
  core::RangeRef rect;
  const model::FormulaPtr* formula = nullptr;
};

/// What one formula cell reads, as the dependency scan found it.
struct FormulaEntry {
  std::vector<Area> precedents;  ///< unsplit, in scan order
  bool is_volatile = false;
};

/// One formula cell of the index with its entry.
struct FormulaRecord {
  CellKey cell;
  FormulaEntry entry;
};

/// Sizes of one interval index (the ranges read from one column, or the wide ranges of
/// one sheet): sorted entries, how many of them are marked removed, and how many entries
/// wait in the small pending set for the next bulk rebuild.
struct IntervalIndexStats {
  std::size_t entries = 0;
  std::size_t removed = 0;
  std::size_t pending = 0;
};

/// Areas at least this many columns wide are indexed whole per sheet; narrower ones get
/// one row interval per column.
inline constexpr std::uint32_t kWideRangeColumns = 65;
/// Rectangle questions over more cells than this scan the exact-cell table once instead
/// of probing cell by cell.
inline constexpr std::uint64_t kProbeCellLimit = 4096;
/// An interval index is rebuilt at a flush when more entries than this are pending, or
/// when more than max(this, half its entries) are marked removed.
inline constexpr std::size_t kIntervalRebuildSlack = 32;

class FormulaBatch;

/// The dependency index. Exact single-cell precedents are edges; ranges up to 64 columns
/// wide are row intervals per column, wider ones rectangles per sheet, so no range ever
/// becomes one edge per cell. A formula group whose areas move with its members is one
/// record for all of them: its areas at the anchor and its member rectangles. Keys are positions: rebuild after cells or sheets move.
class DependencyIndex {
 public:
  DependencyIndex();
  ~DependencyIndex();
  DependencyIndex(const DependencyIndex& other);
  DependencyIndex& operator=(const DependencyIndex& other);
  DependencyIndex(DependencyIndex&&) noexcept;
  DependencyIndex& operator=(DependencyIndex&&) noexcept;

  /// Replaces the whole index from every formula of the workbook; formulas that do not
  /// parse get no record. Leaves the index flushed. `threads` as `EvalBudget::threads`
  /// (0: one per hardware thread) may look at a long sheet's cells at once. `blocks`, when
  /// given, receives every band column storing formulas, in sheet, band and column order:
  /// the rebuild looks at each of them anyway, on the workers. `used`, when given, receives
  /// each sheet's used range (`CellStore::used_range`), found in the same look at the bands.
  void rebuild(const model::Workbook& workbook, unsigned threads = 1, std::vector<FormulaBlock>* blocks = nullptr,
               std::vector<std::optional<core::RangeRef>>* used = nullptr);
  /// Empties every table.
  void clear();
  /// After a rewrite that replaced formula objects but kept every formula group whole and
  /// every formula's reads (a sheet renamed): points each group record at the formula its
  /// members now share, so the index matches the workbook again without a rebuild. False,
  /// the index untouched, when some group's members no longer share one group formula.
  [[nodiscard]] bool follow_rewritten_groups(const model::Workbook& workbook);

  /// Records one formula cell, replacing any earlier record of the same cell.
  void add_formula_cell(CellKey cell, std::vector<Area> precedents, bool is_volatile);
  /// Removes a formula cell's record and every edge it owns; no record: no change.
  void remove_formula_cell(CellKey cell);
  /// Brings the interval indexes changed since the last flush up to date. Queries are
  /// right before a flush too, only slower.
  void flush_interval_indexes();

  /// Appends every formula cell that reads the cell: exact-cell readers, then column-range
  /// readers, then wide-range readers. A formula reading it in several ways appears once
  /// per way.
  void dependents_of(std::size_t sheet, std::uint32_t row, std::uint32_t col,
                     std::vector<CellKey>& out) const;
  /// Appends every formula cell that reads any cell of the rectangle; duplicates as above.
  void dependents_of_range(std::size_t sheet, const core::RangeRef& rect,
                           std::vector<CellKey>& out) const;
  /// As above, leaving out the formula group members inside `listed` (a chain's links,
  /// which the caller holds already: a chain of a million reads itself a million times).
  void dependents_of_range(std::size_t sheet, const core::RangeRef& rect, std::vector<CellKey>& out,
                           const core::RangeRef& listed) const;
  /// A copy of the cell's recorded precedents; empty for a cell without a record.
  [[nodiscard]] std::vector<Area> precedents_of(CellKey cell) const;

  /// Fills `out` (its storage reused) with what the cell's record says, a group member's
  /// areas moved to it; false, `out` untouched, for a cell without a record.
  bool read_entry(CellKey cell, FormulaEntry& out) const;
  /// Whether the cell has a record, of its own or as a member of a formula group.
  [[nodiscard]] bool has_formula(CellKey cell) const;
  /// For a member of a formula group whose members each read the member just above (a
  /// chain filled down), the last row of its rectangle below it: every member from the
  /// cell down to there depends on the cell. Nothing for any other cell.
  [[nodiscard]] std::optional<std::uint32_t> chain_below(CellKey cell) const;
  /// Whether one of a formula group's rectangles holds every cell of the area as a member,
  /// recorded with a tree that parses (a block filled with the group, no member edited out);
  /// false too for members of one group lying in several of its rectangles.
  [[nodiscard]] bool group_covers(std::size_t sheet, const core::RangeRef& area) const;
  /// Number of formula cells recorded, group members included.
  [[nodiscard]] std::size_t formula_count() const;
  /// Every formula cell recorded; in key order where the groups' rectangles cover whole rows
  /// of their own, as a read file's pieces do. `threads` as `EvalBudget::threads` may share
  /// out the setting up of a long list. `in_order`, when given, tells whether the list is
  /// known to be in key order without a repeat (false: not known). `stretches`, when given,
  /// receives the stretches of the list that are whole group rectangles, in list order.
  [[nodiscard]] std::vector<CellKey> formula_cells(unsigned threads = 1, bool* in_order = nullptr,
                                                   std::vector<GroupStretch>* stretches = nullptr) const;
  /// Number of formula groups recorded once for all their members.
  [[nodiscard]] std::size_t group_count() const;
  /// The formula cells whose formula is volatile, in no particular order.
  [[nodiscard]] std::span<const CellKey> volatile_cells() const;
  /// A number that changes whenever the index may have changed (any change, copy, move or
  /// clear), never shared with another index of the process: what was learnt from an index
  /// of one revision holds while its revision stays.
  [[nodiscard]] std::uint64_t revision() const noexcept { return revision_; }

  // Inspection (tracing commands, tests, benchmarks).
  /// Number of exact (precedent cell, formula cell) edges.
  [[nodiscard]] std::size_t cell_edge_count() const;
  /// Number of (sheet, column) interval indexes.
  [[nodiscard]] std::size_t column_index_count() const;
  /// The interval index of ranges read from one column, when there is one.
  [[nodiscard]] std::optional<IntervalIndexStats> column_index_stats(std::size_t sheet,
                                                                     std::uint32_t col) const;
  /// The interval index of wide ranges read from one sheet, when there is one.
  [[nodiscard]] std::optional<IntervalIndexStats> wide_index_stats(std::size_t sheet) const;
  /// Number of interval indexes changed since the last flush.
  [[nodiscard]] std::size_t unflushed_index_count() const;

 private:
  friend class FormulaBatch;
  struct Impl;
  /// The tables; a moved-from index has none and reads as empty.
  const Impl& impl() const noexcept;
  /// The tables for changing, made anew after a move.
  Impl& impl_mut();
  void readers_of_range(std::size_t sheet, const core::RangeRef& rect, std::vector<CellKey>& out,
                        const core::RangeRef* listed) const;

  std::unique_ptr<Impl> impl_;
  std::uint64_t revision_;
};

/// The state value a new graph uses when the seed it is given is 0, which would stall the
/// generator.
inline constexpr std::uint64_t kFallbackRngState = 0x9E3779B97F4A7C15ULL;

/// 64 bits from the system's random source (mixed with the clock when it has none).
[[nodiscard]] std::uint64_t system_random_seed() noexcept;

class RangeCache;
struct KeptStructure;

/// The recalculation state of one document.
struct CalcGraph {
  /// An empty graph whose random state comes from the system's random source, so random
  /// numbers differ from one session to the next.
  CalcGraph();
  /// An empty graph with a fixed random state (0 is replaced by kFallbackRngState).
  explicit CalcGraph(std::uint64_t seed);

  /// When set, NOW and TODAY read this date-time serial instead of the clock.
  std::optional<double> fixed_now;
  /// What each formula of a recalculation may spend, and the flag that cancels one.
  EvalBudget budget;
  /// Cells where the last recalculation wave met a circular reference (iteration off),
  /// in the order met.
  std::vector<CellKey> circular_cells;
  DependencyIndex deps;
  /// State of the random generator behind RAND and its relatives; never 0.
  std::uint64_t rng_state = kFallbackRngState;
  /// Number of formula results computed by the last recalculation wave.
  std::size_t last_formula_count = 0;
  /// Formulas the last recalculation left uncomputed, giving #CALC!, because its time
  /// (`EvalBudget::max_recalc_time`) ran out.
  std::size_t last_out_of_time_count = 0;
  /// Large ranges recalculations read, with their indexes, kept while their cells stay
  /// unchanged; made by the first recalculation.
  std::shared_ptr<RangeCache> range_cache;
  /// Each sheet's stored-cell bounds as the last rebuild, patch or recalculation left them;
  /// empty when not known. Reads of large areas stop at these bounds, so an edit that moves
  /// them reaches every such reader.
  std::vector<std::optional<core::RangeRef>> stored_bounds;
  /// What the last full recalculations learnt of the workbook's formulas and the order of
  /// their evaluation, kept while the formulas and the index stay as they were; never
  /// changed once made, so copies of the graph may share it.
  std::shared_ptr<const KeptStructure> kept;

  /// Sets the random state (0 is replaced by kFallbackRngState).
  void reseed(std::uint64_t seed) noexcept;

  /// See DependencyIndex::dependents_of.
  void dependents_of(std::size_t sheet, std::uint32_t row, std::uint32_t col,
                     std::vector<CellKey>& out) const {
    deps.dependents_of(sheet, row, col, out);
  }
  /// See DependencyIndex::dependents_of_range.
  void dependents_of_range(std::size_t sheet, const core::RangeRef& rect,
                           std::vector<CellKey>& out) const {
    deps.dependents_of_range(sheet, rect, out);
  }
  /// See DependencyIndex::precedents_of.
  [[nodiscard]] std::vector<Area> precedents_of(CellKey cell) const {
    return deps.precedents_of(cell);
  }
};

/// Replaces the graph's dependency index from the workbook's formulas; the random state,
/// circular cells, fixed time and formula count are left alone.
/// `blocks` as `DependencyIndex::rebuild` gives them.
void rebuild_dependency_graph(CalcGraph& graph, const model::Workbook& workbook,
                              std::vector<FormulaBlock>* blocks = nullptr);
/// Brings a graph that matches `before` up to date for `after`, rescanning only the cells
/// whose formulas differ (shared bands and blocks are not looked at); rebuilds it when
/// the sheet list differs.
void patch_dependency_graph(CalcGraph& graph, const model::Workbook& before, const model::Workbook& after);
/// See DependencyIndex::add_formula_cell.
void add_formula_cell(DependencyIndex& index, CellKey cell, std::vector<Area> precedents,
                      bool is_volatile);
/// See DependencyIndex::remove_formula_cell.
void remove_formula_cell(DependencyIndex& index, CellKey cell);
/// See DependencyIndex::flush_interval_indexes.
void flush_interval_indexes(DependencyIndex& index);

/// dirty: a formula cell whose value may be stale. The dirty closure of an edit: the
/// changed cells that are formulas, every formula reading a changed cell, every volatile
/// formula, and everything reading those, transitively; each once, in no particular order.
[[nodiscard]] std::vector<CellKey> dirty_closure(const CalcGraph& graph,
                                                 std::span<const CellKey> changed);

}  // namespace tabulon::calc

template <>
struct std::hash<tabulon::calc::CellKey> {
  std::size_t operator()(const tabulon::calc::CellKey& key) const noexcept {
    std::uint64_t h =
        (std::uint64_t{key.row} << 32 | key.col) ^ (key.sheet * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};
