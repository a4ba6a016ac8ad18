// A sheet's cells: sparse, ordered by row then column, in shared 64-row bands.
//
//   CellStore store;
//   store.set(0, 1, Cell{core::Value::number(2)});       // B1
//   for (auto [row, col, cell] : store.iter_range(core::RangeRef::whole_sheet())) use(cell);
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/band.hpp"

namespace tabulon::model {

/// One band of a store: its band number and the shared band.
struct BandSlot {
  std::uint32_t index = 0;
  CowPtr<Band> band;
};

/// A stored cell met by a walk: its position and a copy of the cell (texts and
/// formulas shared).
struct CellEntry {
  std::uint32_t row;
  std::uint32_t col;
  Cell cell;
};

/// The plain numbers of one column inside one band, met by `CellStore::read_runs`.
struct NumberRun {
  std::uint32_t col = 0;
  std::uint32_t base_row = 0;       ///< the band's first row
  RowMask rows = 0;                 ///< rows (from base_row) holding the numbers
  std::span<const double> numbers;  ///< one per bit of `rows`, ascending
};

/// A stored cell other than a plain number or a style alone, met by `CellStore::read_runs`.
struct OtherCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool formula = false;  ///< `value` is then the formula's last result
  core::Value value;
};

/// A stored formula as the store keeps it, for readers that evaluate a group's shared tree
/// in place: the cell shows `formula` with relative references moved by (dr, dc).
struct StoredFormula {
  FormulaPtr formula;     ///< null when the cell holds no formula
  std::int32_t dr = 0;    ///< the cell's row minus the group's anchor row; 0 outside a group
  std::int32_t dc = 0;
};

/// A stored formula seen without taking a hold on it: valid while the store is unchanged.
struct StoredFormulaView {
  const FormulaPtr* formula = nullptr;  ///< the cell's own pointer; null without a formula
  std::int32_t dr = 0;
  std::int32_t dc = 0;
};

/// New shown values for rows of one column of one band, for writers that write a band at a
/// time: `values[offset]` for each row offset of `rows`, borrowed.
struct ColumnValues {
  std::uint32_t col = 0;
  RowMask rows = 0;
  std::array<const core::Value*, kBandRows> values{};
};

/// The formulas of one column within one band, for readers that visit many of its rows.
struct BandFormulas {
  RowMask rows = 0;                  ///< row offsets holding a formula
  const FormulaPtr* data = nullptr;  ///< one per bit of `rows`, in row order
  /// The formula object every row of `rows` stores (a group's), or null when they store several.
  const FormulaPtr* only = nullptr;

  /// The formula stored at a row offset of `rows`, as `BandColumn::stored_formula`.
  const FormulaPtr* at(std::uint32_t offset) const noexcept { return only ? only : data + rank(rows, offset); }
};

class CellStore;

/// A row of a move of rows that takes no cell (`CellStore::move_rows`).
inline constexpr std::uint32_t kNoSource = 0xFFFFFFFFu;

/// How a formula moved by `CellStore::move_rows` is stored at its new row: given the formula
/// stored at the old place (a group's shared one too), the old row, the new row and the column.
using MoveFormula = std::function<FormulaPtr(const FormulaPtr&, std::uint32_t, std::uint32_t, std::uint32_t)>;

/// Forward walk over the stored cells of a rectangle, row-major; yields CellEntry.
class CellRangeIterator {
 public:
  using value_type = CellEntry;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::input_iterator_tag;

  CellRangeIterator() = default;
  /// `as_stored`: group members keep their group's shared formula (see `iter_range_stored`).
  CellRangeIterator(const CellStore& store, core::RangeRef range, bool as_stored = false) noexcept;

  CellEntry operator*() const noexcept;
  CellRangeIterator& operator++() noexcept;
  void operator++(int) noexcept { ++*this; }
  friend bool operator==(const CellRangeIterator& it, std::default_sentinel_t) noexcept {
    return it.slot_ >= it.slot_end_;
  }

 private:
  void enter_slot() noexcept;
  void settle() noexcept;

  std::span<const BandSlot> slots_;
  core::RangeRef range_{};
  std::size_t slot_ = 0, slot_end_ = 0;
  std::span<const BandColumn> columns_;  // of the band being walked
  std::size_t col_lo_ = 0, col_hi_ = 0, col_ = 0;
  RowMask rows_left_ = 0;  // rows of the band still to walk, the current one included
  bool as_stored_ = false;
};

/// The cells of a rectangle, for range-for.
struct CellRange {
  const CellStore* store;
  core::RangeRef range;
  bool as_stored = false;
  CellRangeIterator begin() const noexcept { return {*store, range, as_stored}; }
  std::default_sentinel_t end() const noexcept { return {}; }
};

/// Sparse cell storage. Invariants: no blank cell is stored, no empty row or band is
/// kept, `size()` counts the stored cells, and a band shared with another store is
/// never changed in place (writes go through `band_make_mut`).
class CellStore {
 public:
  // Reading: never copies a band.
  /// A copy of the cell at the position (texts and formulas shared), or nothing.
  std::optional<Cell> get(std::uint32_t row, std::uint32_t col) const;
  /// The value stored at the position (a formula's last result); Empty when none is.
  core::Value value_at(std::uint32_t row, std::uint32_t col) const;
  /// As `value_at`, but nothing unless a cell with content is stored there.
  std::optional<core::Value> content_at(std::uint32_t row, std::uint32_t col) const;
  /// The formula stored there as stored (a group's shared formula with the cell's offset),
  /// without making the cell's own formula; hot paths only, everything else uses `get`.
  StoredFormula formula_at(std::uint32_t row, std::uint32_t col) const noexcept;
  /// The style of the cell stored there (0 too), or nothing.
  std::optional<std::uint32_t> style_at(std::uint32_t row, std::uint32_t col) const noexcept;
  /// A cell (even a style alone) is stored there.
  bool holds(std::uint32_t row, std::uint32_t col) const noexcept;
  /// A cell with content (a value other than Empty, or a formula) is stored there.
  bool contains(std::uint32_t row, std::uint32_t col) const noexcept;
  /// The stored cells inside the (normalised) range, row-major.
  CellRange iter_range(core::RangeRef range) const noexcept { return {this, range}; }
  /// As `iter_range`, but a group member's formula is its group's shared one, unshifted:
  /// for readers that look only at values, styles or whether a formula is there.
  CellRange iter_range_stored(core::RangeRef range) const noexcept { return {this, range, true}; }
  /// Every stored cell, row-major.
  CellRange iter() const noexcept { return {this, core::RangeRef::whole_sheet()}; }
  /// The cells of one row between two columns inclusive, ascending.
  CellRange iter_row_span(std::uint32_t row, std::uint32_t first_col,
                          std::uint32_t last_col) const noexcept {
    return {this, {{row, first_col}, {row, last_col}}};
  }
  /// Reads the stored cells of the (normalised) range band by band: each column's plain
  /// numbers as one run, then the band's other cells row-major. Each visitor returns false
  /// to stop the walk; the result says whether it ran to the end.
  template <class Numbers, class Others>
  bool read_runs(core::RangeRef range, Numbers&& numbers, Others&& others) const;
  /// The smallest range covering every stored cell (style-only cells too); nothing when empty.
  std::optional<core::RangeRef> used_range() const noexcept;
  /// Every position where the two stores differ; bands they share are skipped.
  std::vector<core::CellRef> changed_cells(const CellStore& other) const;
  /// Every position whose formula was added, removed or replaced between the two stores,
  /// in no particular order; results are not compared, and shared bands and blocks are skipped.
  std::vector<core::CellRef> changed_formulas(const CellStore& other) const;

  /// Number of stored cells.
  std::size_t size() const noexcept { return len_; }
  /// The same cells at the same places; bands both stores share are not looked into.
  friend bool operator==(const CellStore& a, const CellStore& b);
  bool empty() const noexcept { return len_ == 0; }
  /// The bands, ascending by band number.
  std::span<const BandSlot> bands() const noexcept { return bands_; }
  /// The band holding `row`, or null.
  const Band* band_of(std::uint32_t row) const noexcept;

  // Writing: copies at most the bands written, and only while they are shared.
  /// Stores the cell; a blank cell removes whatever is there instead.
  void set(std::uint32_t row, std::uint32_t col, Cell cell);
  /// Stores the cell as `set` does, at memory speed while cells arrive in row-major order
  /// (the file readers' bulk path); out of order it falls back to `set`. Taken as it is
  /// moved in: readers hand over a cell a call, where each copy of one shows.
  void append(std::uint32_t row, std::uint32_t col, Cell&& cell);
  /// Gives back the room `append` set aside in the last band for rows that never came: for a
  /// store that is kept (say in the edit history) once the appending is done.
  void fit_appended();
  /// Moves every band of `later` to the end of this store when all of them come after its
  /// last band (a sheet read in pieces, joined); false, and nothing moved, otherwise.
  bool append_bands(CellStore&& later);
  /// Moves every band from band number `first_band` on into a store of its own, returned: the
  /// two parts can be written side by side, each on its own thread, and joined back with
  /// `append_bands`.
  CellStore take_bands_from(std::uint32_t first_band);
  /// Stores `to` in place of the formula `from` wherever column `col` stores it in the bands
  /// of rows [first_row, last_row] (the results stay): a store being built joins a run of
  /// formulas to another's group. Returns how many cells took it.
  std::size_t replace_formula(std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row, const Formula* from,
                              const FormulaPtr& to);
  /// Writes the (normalised) rectangle row-major: `make(row, col, style)`, given the style
  /// of the cell stored there if one is, returns the cell to store (a blank one removes it)
  /// or nothing to leave the position alone. One band lookup and copy per band.
  template <class Make>
  void write_rect(core::RangeRef rect, Make&& make);
  /// Stores a copy of `cell` (which has content) at every position of the (normalised)
  /// rectangle, each keeping the style of a cell stored there: `write_rect` with a maker
  /// giving that cell everywhere, a band column at a time with no cell made one by one.
  void fill_rect(core::RangeRef rect, const Cell& cell);
  /// Restyles the (normalised) rectangle column by column inside each band, never touching
  /// values or formulas: `style_for(row, col, old)` is asked for every stored cell (`old` its
  /// style) and, when `empty_too`, for every empty position (`old` nothing), and returns the
  /// new style, or nothing to leave the position alone. An empty position given a style other
  /// than 0 becomes a style-only cell; a style-only cell given style 0 is removed. Only the
  /// bands and column blocks whose styles change are copied. True when anything changed.
  template <class StyleFor>
  bool restyle_rect(core::RangeRef rect, bool empty_too, StyleFor&& style_for);
  /// Whether `restyle_rect` with these arguments would change anything; stops at the first
  /// change, so `style_for` may not be asked for every position.
  template <class StyleFor>
  bool restyle_would_change(core::RangeRef rect, bool empty_too, StyleFor&& style_for) const;
  /// Replaces the shown value of a stored cell: a formula's result (only the band's
  /// result block is copied), else the constant. False, copying nothing, when none is stored.
  bool set_value(std::uint32_t row, std::uint32_t col, core::Value value);
  /// Whether any of the cells of the band `band_index`, given column by column (columns
  /// ascending and each once), stores content showing other than its value.
  bool band_shows_other(std::uint32_t band_index, std::span<const ColumnValues> columns) const;
  /// `set_value` for each cell of the band `band_index` (given as for `band_shows_other`)
  /// storing content that shows other than its value: the band is copied only when a value
  /// differs, and a column's results are written at once.
  void set_band_values(std::uint32_t band_index, std::span<const ColumnValues> columns);
  /// Reads the cells of column `col` in rows first..first + out.size() - 1 into `out`, one per
  /// row (kind None where nothing is stored): one walk down the column's blocks.
  void read_moved(std::uint32_t col, std::uint32_t first, std::span<MovedCell> out) const;
  /// Rewrites rows first..first + sources.size() - 1 of columns first_col..last_col from the
  /// store `from` (another one, say a snapshot of this), a band at a time: row `first + t`
  /// takes the cells row `first + sources[t]` of `from` holds, or none for kNoSource. Styles
  /// go with the cells; a formula is stored as `move_formula` gives it, keeping its result.
  void move_rows(const CellStore& from, std::uint32_t first, std::span<const std::uint32_t> sources,
                 std::uint32_t first_col, std::uint32_t last_col, const MoveFormula& move_formula);
  /// Removes and returns the cell, or nothing.
  std::optional<Cell> remove(std::uint32_t row, std::uint32_t col);
  /// Removes every cell inside the (normalised) range, returned row-major.
  std::vector<PlacedCell> take_range(core::RangeRef range);

  /// Moves every cell at or below `row` by `delta` rows; cells pushed off the sheet are dropped.
  /// By whole bands (a multiple of 64 rows) the bands below the one `row` cuts keep their
  /// blocks shared, and bands without formula groups are not copied at all.
  void shift_rows_from(std::uint32_t row, std::int64_t delta);
  /// Moves every cell at or right of `col` by `delta` columns; cells pushed off are dropped.
  /// Each band's columns are renumbered, their blocks still shared.
  void shift_cols_from(std::uint32_t col, std::int64_t delta);
  /// Moves the cells of columns a..b (either order) at or below `row` by `delta` rows.
  void shift_rows_in_cols(std::uint32_t col_a, std::uint32_t col_b, std::uint32_t row,
                          std::int64_t delta);
  /// Moves the cells of rows a..b (either order) at or right of `col` by `delta` columns.
  void shift_cols_in_rows(std::uint32_t row_a, std::uint32_t row_b, std::uint32_t col,
                          std::int64_t delta);

 private:
  std::size_t slot_lower_bound(std::uint32_t band_index) const noexcept;
  // The new styles of one column of a band, gathered before the band is written.
  struct ColumnRestyle {
    std::uint32_t col = 0;
    RowMask rows = 0;
    std::array<std::uint32_t, kBandRows> styles{};
  };
  // Gathers the restyled columns of one band (`band` null when none is stored there) into
  // `out`; with `first_only`, stops after the first column that changes.
  template <class StyleFor>
  static void gather_restyle(const Band* band, std::uint32_t base, RowMask rows, std::uint32_t first_col,
                             std::uint32_t last_col, bool empty_too, StyleFor& style_for, bool first_only,
                             std::vector<ColumnRestyle>& out);
  // Calls `visit(band_index, slot, has_band, rows, first_col, last_col)` for each band the
  // clamped rectangle reaches (every band when `empty_too`, else the stored ones) until it
  // returns false; `slot` is where the band is or would go.
  template <class Visit>
  void for_restyle_bands(core::RangeRef rect, bool empty_too, Visit&& visit) const;
  // The halves of `move_rows` for `width` columns from `first_col`: a row's cells side by
  // side in `cells`, so that taking a row in any order reads one stretch of memory.
  void read_moved_rows(std::uint32_t first_col, std::uint32_t width, std::uint32_t first,
                       std::span<MovedCell> cells) const;
  void write_moved_rows(std::uint32_t first_col, std::uint32_t width, std::uint32_t first,
                        std::span<const std::uint32_t> sources, std::span<const MovedCell> cells,
                        const MoveFormula& move_formula);
  void drop_slot_if_empty(std::size_t slot);
  void shift(core::RangeRef moved, std::int64_t row_delta, std::int64_t col_delta);
  void shift_bands_from(std::uint32_t row, std::int64_t bands);

  std::vector<BandSlot> bands_;
  std::size_t len_ = 0;
};

/// Reads the cells of a store visited band by band (a list of cells in key order) with one
/// band lookup per band, for the loops that walk millions of cells of a fill or a wave. The
/// store must not change while a cursor reads it.
class CellCursor {
 public:
  explicit CellCursor(const CellStore& store) noexcept : store_(&store) {}
  /// As `CellStore::formula_at`.
  StoredFormula formula_at(std::uint32_t row, std::uint32_t col) noexcept;
  /// As `formula_at`, without a hold on the formula: lists of millions of cells of one group
  /// then pass no count of holders back and forth.
  StoredFormulaView formula_view_at(std::uint32_t row, std::uint32_t col) noexcept;
  /// The formulas of column `col` in the band holding `row` (none without a band or column
  /// there); looks at each of them once, so callers keep it for the rows they visit.
  BandFormulas band_formulas(std::uint32_t row, std::uint32_t col) noexcept;
  /// As `CellStore::contains`.
  bool contains(std::uint32_t row, std::uint32_t col) noexcept;
  /// As `CellStore::content_at`.
  std::optional<core::Value> content_at(std::uint32_t row, std::uint32_t col);

 private:
  const Band* band(std::uint32_t row) noexcept;
  // The band's column, remembered for the band's few last columns asked: a list of a
  // block's cells row by row turns between the same columns.
  const BandColumn* column(std::uint32_t row, std::uint32_t col) noexcept;

  static constexpr std::size_t kCachedColumns = 4;
  struct CachedColumn {
    std::uint32_t col = 0;
    const BandColumn* column = nullptr;
  };
  const CellStore* store_;
  const Band* band_ = nullptr;
  std::uint32_t index_ = 0;
  bool looked_up_ = false;
  std::array<CachedColumn, kCachedColumns> columns_{};
  std::size_t column_count_ = 0;  // columns cached for the band, up to kCachedColumns
  std::size_t next_column_ = 0;   // the entry replaced next
};

template <class Make>
void CellStore::write_rect(core::RangeRef rect, Make&& make) {
  rect = rect.normalized();
  if (rect.start.row > core::kLastRow || rect.start.col > core::kLastCol) return;
  rect.end = {std::min(rect.end.row, core::kLastRow), std::min(rect.end.col, core::kLastCol)};
  // The cells of one band are made row-major, then written a column at a time: a column the
  // write covers is built anew instead of taking its cells one by one.
  struct ColumnWrite {
    const BandColumn* stored = nullptr;  // the column as it was, or null
    RowMask rows = 0;
    std::vector<Cell> cells;
  };
  const std::size_t width = std::size_t{rect.end.col} - rect.start.col + 1;
  std::vector<ColumnWrite> writes(width);
  for (std::uint32_t index = rect.start.row / kBandRows; index <= rect.end.row / kBandRows; ++index) {
    const std::uint32_t base = index * kBandRows;
    const std::uint32_t first = std::max(rect.start.row, base);
    const std::uint32_t last = std::min(rect.end.row, base + (kBandRows - 1));
    std::size_t slot = slot_lower_bound(index);
    const bool has_band = slot < bands_.size() && bands_[slot].index == index;
    const std::span<const BandColumn> columns = has_band ? bands_[slot].band->columns() : std::span<const BandColumn>();
    std::size_t next = has_band ? bands_[slot].band->lower_bound(rect.start.col) : 0;
    for (std::size_t c = 0; c < width; ++c) {
      const std::size_t col = rect.start.col + c;
      const bool stored_here = next < columns.size() && columns[next].col == col;
      writes[c].stored = stored_here ? &columns[next++] : nullptr;
      writes[c].rows = 0;
      writes[c].cells.clear();
    }
    bool any = false;
    for (std::uint32_t row = first; row <= last; ++row) {
      const std::uint32_t offset = row - base;
      for (std::size_t c = 0; c < width; ++c) {
        ColumnWrite& write = writes[c];
        std::optional<std::uint32_t> style;
        if (write.stored != nullptr && ((write.stored->inputs->stored() >> offset) & 1) != 0) {
          style = write.stored->inputs->style_at(offset);
        }
        std::optional<Cell> cell = make(row, static_cast<std::uint32_t>(rect.start.col + c), style);
        if (!cell) continue;
        // A blank cell removes what is stored; where nothing is, it changes nothing.
        if (cell->is_blank() && !style) continue;
        write.rows |= RowMask{1} << offset;
        write.cells.push_back(*std::move(cell));
        any = true;
      }
      if (row == core::kLastRow) break;
    }
    if (!any) continue;
    if (!has_band) bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(slot), BandSlot{index, CowPtr<Band>()});
    Band& band = band_make_mut(bands_[slot].band);
    for (std::size_t c = 0; c < width; ++c) {
      if (writes[c].rows == 0) continue;
      len_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(len_) +
                                      band.write_column(static_cast<std::uint32_t>(rect.start.col + c), writes[c].rows,
                                                        writes[c].cells));
    }
    drop_slot_if_empty(slot);
  }
}

template <class StyleFor>
void CellStore::gather_restyle(const Band* band, std::uint32_t base, RowMask rows, std::uint32_t first_col,
                               std::uint32_t last_col, bool empty_too, StyleFor& style_for, bool first_only,
                               std::vector<ColumnRestyle>& out) {
  const std::span<const BandColumn> columns = band ? band->columns() : std::span<const BandColumn>();
  std::size_t next = band ? band->lower_bound(first_col) : 0;
  ColumnRestyle change;
  std::array<std::uint32_t, kBandRows> old{};
  const auto restyle_one = [&](std::uint32_t col, const BandColumn* column) {
    const RowMask stored = column ? column->inputs->stored() & rows : 0;
    const RowMask visit = empty_too ? rows : stored;
    if (visit == 0) return false;
    if (stored != 0) {
      old.fill(0);
      for (const StyleRun& run : column->inputs->styles) {
        std::fill(old.begin() + run.first, old.begin() + run.last + 1, run.style);
      }
    }
    change.col = col;
    change.rows = 0;
    for (RowMask left = visit; left != 0; left &= left - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      const bool is_stored = ((stored >> offset) & 1) != 0;
      const std::optional<std::uint32_t> now = style_for(
          base + offset, col, is_stored ? std::optional<std::uint32_t>(old[offset]) : std::nullopt);
      if (!now || (is_stored ? *now == old[offset] : *now == 0)) continue;
      change.rows |= RowMask{1} << offset;
      change.styles[offset] = *now;
    }
    if (change.rows == 0) return false;
    out.push_back(change);
    return first_only;
  };
  if (!empty_too) {
    for (; next < columns.size() && columns[next].col <= last_col; ++next) {
      if (restyle_one(columns[next].col, &columns[next])) return;
    }
    return;
  }
  for (std::uint64_t col = first_col; col <= last_col; ++col) {
    const BandColumn* column = nullptr;
    if (next < columns.size() && columns[next].col == col) column = &columns[next++];
    if (restyle_one(static_cast<std::uint32_t>(col), column)) return;
  }
}

template <class Visit>
void CellStore::for_restyle_bands(core::RangeRef rect, bool empty_too, Visit&& visit) const {
  rect = rect.normalized();
  if (rect.start.row > core::kLastRow || rect.start.col > core::kLastCol) return;
  rect.end = {std::min(rect.end.row, core::kLastRow), std::min(rect.end.col, core::kLastCol)};
  const std::uint32_t last_band = rect.end.row / kBandRows;
  for (std::uint32_t index = rect.start.row / kBandRows; index <= last_band; ++index) {
    const std::size_t slot = slot_lower_bound(index);
    const bool has_band = slot < bands_.size() && bands_[slot].index == index;
    if (!has_band && !empty_too) {
      // Straight on to the next stored band.
      if (slot == bands_.size() || bands_[slot].index > last_band) return;
      index = bands_[slot].index - 1;
      continue;
    }
    const std::uint32_t base = index * kBandRows;
    const RowMask rows = rows_between(std::max(rect.start.row, base) - base, std::min(rect.end.row, base + kBandRows - 1) - base);
    if (!visit(index, slot, has_band, rows, rect.start.col, rect.end.col)) return;
  }
}

template <class StyleFor>
bool CellStore::restyle_rect(core::RangeRef rect, bool empty_too, StyleFor&& style_for) {
  bool changed = false;
  std::vector<ColumnRestyle> changes;
  for_restyle_bands(rect, empty_too, [&](std::uint32_t index, std::size_t slot, bool has_band, RowMask rows,
                                         std::uint32_t first_col, std::uint32_t last_col) {
    changes.clear();
    gather_restyle(has_band ? bands_[slot].band.get() : nullptr, index * kBandRows, rows, first_col, last_col,
                   empty_too, style_for, false, changes);
    if (changes.empty()) return true;
    changed = true;
    if (!has_band) bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(slot), BandSlot{index, CowPtr<Band>()});
    Band& band = band_make_mut(bands_[slot].band);
    for (const ColumnRestyle& change : changes) {
      len_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(len_) +
                                      band.restyle_column(change.col, change.rows, change.styles));
    }
    drop_slot_if_empty(slot);
    return true;
  });
  return changed;
}

template <class StyleFor>
bool CellStore::restyle_would_change(core::RangeRef rect, bool empty_too, StyleFor&& style_for) const {
  bool changed = false;
  std::vector<ColumnRestyle> changes;
  for_restyle_bands(rect, empty_too, [&](std::uint32_t index, std::size_t slot, bool has_band, RowMask rows,
                                         std::uint32_t first_col, std::uint32_t last_col) {
    gather_restyle(has_band ? bands_[slot].band.get() : nullptr, index * kBandRows, rows, first_col, last_col,
                   empty_too, style_for, true, changes);
    changed = !changes.empty();
    return !changed;
  });
  return changed;
}

template <class Numbers, class Others>
bool CellStore::read_runs(core::RangeRef range, Numbers&& numbers, Others&& others) const {
  if (range.start.row > range.end.row || range.start.col > range.end.col) return true;
  std::vector<OtherCell> pending;
  // A short read (a row of a formula) finds its band at its own index, as a sheet filled
  // from the top keeps them, without a search.
  auto slot = bands_.begin() + static_cast<std::ptrdiff_t>(slot_lower_bound(range.start.row / kBandRows));
  for (; slot != bands_.end() && slot->index <= range.end.row / kBandRows; ++slot) {
    const std::uint32_t base = slot->index * kBandRows;
    const std::uint32_t first = std::max(range.start.row, base) - base;
    const RowMask rows = rows_between(first, std::min(range.end.row, base + kBandRows - 1) - base);
    const auto columns = slot->band->columns();
    pending.clear();
    for (std::size_t c = slot->band->lower_bound(range.start.col); c < columns.size() && columns[c].col <= range.end.col; ++c) {
      const BandColumn& column = columns[c];
      const ColumnInputs& in = *column.inputs;
      // The rows are one interval, so the numbers in them are one stretch of the block.
      if (const RowMask hit = in.numbers & rows) {
        const std::span<const double> run(in.number_data.data() + rank(in.numbers, first),
                                          count_rows(hit));
        if (!numbers(NumberRun{column.col, base, hit, run})) return false;
      }
      for (RowMask left = (in.stored() & ~(in.numbers | in.styled)) & rows; left != 0; left &= left - 1) {
        const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
        const bool formula = ((in.formulas >> offset) & 1) != 0;
        pending.push_back({base + offset, column.col, formula, column.value_at(offset)});
      }
    }
    if (columns.size() > 1) {
      std::stable_sort(pending.begin(), pending.end(),
                       [](const OtherCell& a, const OtherCell& b) { return a.row < b.row; });
    }
    for (OtherCell& cell : pending) {
      if (!others(std::move(cell))) return false;
    }
  }
  return true;
}

}  // namespace tabulon::model
