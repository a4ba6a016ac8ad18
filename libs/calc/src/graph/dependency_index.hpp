// The tables behind DependencyIndex, shared by the files that implement it.
//
//   formulas         CellKey -> FormulaEntry              every formula cell the index knows
//   cell_dependents  CellKey -> set of CellKey            single cells read, and their readers
//   column_ranges    (sheet, col) -> IntervalIndex        ranges up to 64 columns, one per column
//   wide_ranges      sheet -> IntervalIndex               ranges of 65 columns or more
//   volatile_cells   set of CellKey                       formulas recalculated on every run
//   dirty_columns    set of (sheet, col)                  column indexes changed since the flush
//   dirty_sheets     set of sheet                         wide indexes changed since the flush
//   groups           id -> GroupRecord                    formula groups recorded once
//   group_members    sheet -> IntervalIndex               each group's member rectangles
//   group_reads      sheet -> IntervalIndex               where a group's areas reach, per rectangle
//
// A group record stands for every member of its rectangles that is not a hole; a cell is a
// live group member or a record of `formulas` (or neither), never both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "dense_table.hpp"
#include "dependency_scan.hpp"
#include "interval_index.hpp"
#include "tabulon/calc/dependency_graph.hpp"

namespace tabulon::calc {

struct ColumnKey {
  std::size_t sheet = 0;
  std::uint32_t col = 0;
  friend bool operator==(const ColumnKey&, const ColumnKey&) = default;
};

}  // namespace tabulon::calc

template <>
struct std::hash<tabulon::calc::ColumnKey> {
  std::size_t operator()(const tabulon::calc::ColumnKey& key) const noexcept {
    return std::hash<tabulon::calc::CellKey>{}({key.sheet, 0, key.col});
  }
};

namespace tabulon::calc {

/// The hash of a cell in the index's tables: each run of eight rows of one column gets one
/// well-mixed home and its cells sit side by side from there, so walking down a column
/// (the usual shape of chains and filled formulas) touches one cache line of slots per
/// eight cells instead of one per cell.
inline std::uint64_t cell_hash(const CellKey& key) noexcept {
  const std::uint64_t run = std::hash<CellKey>{}({key.sheet, key.row >> 3, key.col});
  return run << 3 | (key.row & 7);
}

/// Traits of a table keyed by cells; `Get` picks the key out of an item.
template <class Item, const CellKey& (*Get)(const Item&)>
struct CellTraits {
  using Key = CellKey;
  static const Key& key(const Item& item) noexcept { return Get(item); }
  static std::uint64_t hash(const Key& key) noexcept { return cell_hash(key); }
};

inline const CellKey& itself(const CellKey& key) noexcept { return key; }
inline const CellKey& record_cell(const FormulaRecord& record) noexcept { return record.cell; }

using CellSet = DenseTable<CellKey, CellTraits<CellKey, itself>>;

struct CellDependents {
  CellKey key;
  CellSet value;
};
inline const CellKey& dependents_key(const CellDependents& item) noexcept { return item.key; }
struct ColumnIndex {
  ColumnKey key;
  IntervalIndex<ColumnRangeEntry> value;
};
struct WideIndex {
  std::size_t key = 0;
  IntervalIndex<WideRangeEntry> value;
};

/// One column piece of a range precedent: rows start_row..end_row of one column.
struct ColumnPiece {
  std::size_t sheet = 0;
  std::uint32_t col = 0;
  std::uint32_t start_row = 0;
  std::uint32_t end_row = 0;
  friend auto operator<=>(const ColumnPiece&, const ColumnPiece&) = default;
};

/// A precedent list split the way the index stores it, each list sorted without duplicates.
struct SplitPrecedents {
  std::vector<CellKey> cells;
  std::vector<ColumnPiece> columns;
  std::vector<Area> wide;
};

/// Splits precedents into single cells, column pieces (areas under 65 columns wide) and
/// wide rectangles; reuses `out`'s storage.
void split_precedents(const std::vector<Area>& precedents, SplitPrecedents& out);

/// A formula group recorded once: its scan at the anchor and its members, rectangles less
/// the holes left by members edited out of it.
struct GroupRecord {
  model::FormulaPtr formula;     ///< held so its address stays this group's key
  std::size_t sheet = 0;
  core::CellRef anchor;
  GroupScan scan;                ///< exact, not volatile
  std::vector<std::uint32_t> indexed;  ///< the scan's areas without repeats
  std::vector<core::RangeRef> rects;
  CellSet holes;
  std::uint64_t live = 0;        ///< members not holes; 0: the slot is free
};

/// Most rectangles and distinct areas a group record keeps; members past them are
/// recorded one by one.
inline constexpr std::size_t kMaxGroupRects = 256;
inline constexpr std::size_t kMaxGroupAreas = 256;

struct GroupKey {
  const model::Formula* formula = nullptr;
  std::size_t sheet = 0;
  friend bool operator==(const GroupKey&, const GroupKey&) = default;
};
struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const noexcept {
    return std::hash<const void*>()(k.formula) ^ (k.sheet * 0x9E3779B97F4A7C15ULL);
  }
};
struct GroupId {
  GroupKey key;
  std::uint32_t value = 0;
};
struct GroupIdTraits {
  using Key = GroupKey;
  static const Key& key(const GroupId& item) noexcept { return item.key; }
  static std::uint64_t hash(const Key& key) noexcept { return GroupKeyHash{}(key); }
};
struct GroupSpans {
  std::size_t key = 0;
  IntervalIndex<GroupSpanEntry> value;
};

/// A group's members of one edit or rebuild, gathered as runs down each column while they
/// arrive in key order (as a rebuild and a block write give them), so a fill of millions of
/// cells is a few runs, never a list of its cells; cells in any other order are listed.
class GroupMembers {
 public:
  void add(const CellKey& cell);
  /// Adds the cells of rows [first_row, last_row] of one column, none of them added before;
  /// runs may come in any order (a rebuild gives them band by band, column by column), and
  /// each continues the column's last run where it starts right below it.
  void add_run(std::size_t sheet, std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row);
  [[nodiscard]] bool empty() const noexcept { return runs_.empty() && cells_.empty() && column_runs_.empty(); }
  /// Every member cell, in key order.
  [[nodiscard]] std::vector<CellKey> cells() const;
  /// The members as rectangles: runs down each column joined across neighbouring columns
  /// with the same rows.
  [[nodiscard]] std::vector<core::RangeRef> rectangles() const;

 private:
  std::size_t sheet_ = 0;
  std::vector<core::RangeRef> runs_;      // while in order: one column each
  std::vector<std::uint32_t> row_runs_;   // runs ending at the current row, by column
  std::vector<std::uint32_t> above_;      // runs ending at the row above, by column
  std::size_t next_above_ = 0;
  std::vector<CellKey> cells_;            // once the order broke: every cell added one by one
  std::vector<core::RangeRef> column_runs_;  // by add_run: one column each
  std::unordered_map<std::uint32_t, std::uint32_t> open_column_runs_;  // column -> its last run

  [[nodiscard]] std::vector<CellKey> run_cells() const;
};

struct DependencyIndex::Impl {
  DenseTable<FormulaRecord, CellTraits<FormulaRecord, record_cell>> formulas;
  DenseTable<CellDependents, CellTraits<CellDependents, dependents_key>> cell_dependents;
  DenseTable<ColumnIndex, MapTraits<ColumnIndex, ColumnKey>> column_ranges;
  DenseTable<WideIndex, MapTraits<WideIndex, std::size_t>> wide_ranges;
  CellSet volatile_cells;
  DenseTable<ColumnKey, SetTraits<ColumnKey>> dirty_columns;
  DenseTable<std::size_t, SetTraits<std::size_t>> dirty_sheets;
  SplitPrecedents scratch;  // reused by every add and remove
  std::vector<GroupRecord> groups;
  std::vector<std::uint32_t> free_groups;
  DenseTable<GroupId, GroupIdTraits> group_ids;
  DenseTable<GroupSpans, MapTraits<GroupSpans, std::size_t>> group_members;
  DenseTable<GroupSpans, MapTraits<GroupSpans, std::size_t>> group_reads;
  DenseTable<std::size_t, SetTraits<std::size_t>> dirty_member_sheets;
  DenseTable<std::size_t, SetTraits<std::size_t>> dirty_read_sheets;
  std::uint64_t group_member_count = 0;

  /// Records the edges of a formula cell that has no record yet and returns its record;
  /// its column pieces and wide rectangles go to the sinks as (key, entry).
  template <class ColumnSink, class WideSink>
  FormulaRecord record(CellKey cell, std::vector<Area> precedents, bool is_volatile,
                       ColumnSink&& to_column, WideSink&& to_wide) {
    split_precedents(precedents, scratch);
    for (const CellKey& p : scratch.cells) {
      cell_dependents.find_or_insert(p, [&] { return CellDependents{p, {}}; }).value.insert(cell);
    }
    for (const ColumnPiece& piece : scratch.columns) {
      to_column(ColumnKey{piece.sheet, piece.col},
                ColumnRangeEntry{piece.start_row, piece.end_row, cell});
    }
    for (const Area& a : scratch.wide) {
      to_wide(a.sheet, WideRangeEntry{a.start_row, a.end_row, a.start_col, a.end_col, cell});
    }
    if (is_volatile) volatile_cells.insert(cell);
    return {cell, {std::move(precedents), is_volatile}};
  }

  void add(CellKey cell, std::vector<Area> precedents, bool is_volatile);
  void remove(CellKey cell);
  /// The group holding the cell as a live member, or null.
  const GroupRecord* group_of(const CellKey& cell) const;
  /// Records `members` (none recorded now, all within the group's reach) as members of the
  /// group of `formula` on `sheet`; returns the cells it could not take.
  std::vector<CellKey> add_group_members(const model::FormulaPtr& formula, std::size_t sheet,
                                         const GroupScan& scan, const GroupMembers& members);
  /// Calls visit(cell) for every member of group entry `e` whose moved area `area` meets rows
  /// [r0, r1] and columns [c0, c1], but members inside `skip` when given.
  template <class Visit>
  void group_readers(const GroupSpanEntry& e, std::uint32_t r0, std::uint32_t r1, std::uint32_t c0,
                     std::uint32_t c1, const core::RangeRef* skip, Visit&& visit) const;
  /// Appends the group members whose moved areas meet the rectangle, but those inside `skip`
  /// (on `sheet`) when given.
  void group_dependents(std::size_t sheet, std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1,
                        std::vector<CellKey>& out, const core::RangeRef* skip = nullptr) const;
  /// Makes a live group member a hole of its group; anything else: no change.
  void leave_group(const CellKey& cell);
  void drop_group(std::uint32_t id);
  void index_rect(std::uint32_t id, std::uint32_t rect_idx, bool insert);
  void flush();
  void rebuild(DependencyIndex& index, const model::Workbook& workbook, unsigned threads,
               std::vector<FormulaBlock>* blocks, std::vector<std::optional<core::RangeRef>>* used);
};

/// Records formula cells of one edit or rebuild, each formula group's members together as
/// one record where its scan allows; the rest one by one. Live while the scanned workbook
/// keeps its formulas.
class FormulaBatch {
 public:
  /// `fresh`: the index has no record of any cell added.
  FormulaBatch(DependencyIndex& index, SheetList sheets, bool fresh = false)
      : index_(index.impl_mut()), sheets_(sheets), fresh_(fresh) {}
  /// Takes the cell storing `stored`, whose tree (its group's one too) is `tree`, into its
  /// group's record; else gives its scan for the caller to record.
  [[nodiscard]] std::optional<ScannedFormula> add(const CellKey& cell, const model::StoredFormulaView& stored,
                                                  const formula::Expr& tree);
  /// Takes rows [first_row, last_row] of column `col`, each storing the group formula
  /// `formula` with tree `tree`, into the group's record as one run; false, taking none,
  /// when the record cannot hold all of them (the caller then adds them one by one).
  /// Only for a fresh batch.
  [[nodiscard]] bool add_run(std::size_t sheet, std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row,
                             const model::FormulaPtr& formula, const formula::Expr& tree);
  /// Records the group members gathered so far.
  void finish();

 private:
  struct Pending {
    model::FormulaPtr formula;
    std::size_t sheet = 0;
    GroupScan scan;
    model::GroupReach reach;
    bool recordable = false;
    GroupMembers members;
  };
  // The pending record of the group formula on the sheet, made on first use.
  Pending& pending_for(const model::FormulaPtr& formula, std::size_t sheet, const formula::Expr& tree);

  DependencyIndex::Impl& index_;
  SheetList sheets_;
  bool fresh_;
  GroupScans scans_;
  std::unordered_map<GroupKey, Pending, GroupKeyHash> pending_;
  Pending* last_ = nullptr;  // into pending_, whose nodes never move
};

/// Records every sheet's stored-cell bounds in `graph.stored_bounds`.
void record_stored_bounds(CalcGraph& graph, const model::Workbook& workbook);

/// A rectangle of written cells.
struct WrittenBlock {
  std::size_t sheet;
  core::RangeRef area;
};

/// The written cells as rectangles: block writes list their cells row by row, so runs of
/// whole rows of one width join into one block; any other order gives smaller blocks.
[[nodiscard]] std::vector<WrittenBlock> written_blocks(std::span<const CellKey> changed);

/// The dirty closure of an edit given in parts: `direct`, the changed cells that have a
/// record (in the order met); `blocks`, every changed cell as rectangles; `more`, further
/// cells to start from. The same set as `dirty_closure` over all of them. `in_order`: the
/// caller knows `direct` to be in key order without repeats.
[[nodiscard]] std::vector<CellKey> dirty_closure_of(const CalcGraph& graph, std::vector<CellKey> direct,
                                                    std::span<const WrittenBlock> blocks,
                                                    std::span<const CellKey> more, bool in_order = false);

}  // namespace tabulon::calc
