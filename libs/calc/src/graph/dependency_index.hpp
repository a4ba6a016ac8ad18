// The tables behind DependencyIndex, shared by the files that implement it.
//
//   formulas         CellKey -> FormulaEntry              every formula cell the index knows
//   cell_dependents  CellKey -> set of CellKey            single cells read, and their readers
//   column_ranges    (sheet, col) -> IntervalIndex        ranges up to 64 columns, one per column
//   wide_ranges      sheet -> IntervalIndex               ranges of 65 columns or more
//   volatile_cells   set of CellKey                       formulas recalculated on every run
//   dirty_columns    set of (sheet, col)                  column indexes changed since the flush
//   dirty_sheets     set of sheet                         wide indexes changed since the flush
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "dense_table.hpp"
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

struct DependencyIndex::Impl {
  DenseTable<FormulaRecord, CellTraits<FormulaRecord, record_cell>> formulas;
  DenseTable<CellDependents, CellTraits<CellDependents, dependents_key>> cell_dependents;
  DenseTable<ColumnIndex, MapTraits<ColumnIndex, ColumnKey>> column_ranges;
  DenseTable<WideIndex, MapTraits<WideIndex, std::size_t>> wide_ranges;
  CellSet volatile_cells;
  DenseTable<ColumnKey, SetTraits<ColumnKey>> dirty_columns;
  DenseTable<std::size_t, SetTraits<std::size_t>> dirty_sheets;
  SplitPrecedents scratch;  // reused by every add and remove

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
  void flush();
  void rebuild(const model::Workbook& workbook);
};

}  // namespace tabulon::calc
