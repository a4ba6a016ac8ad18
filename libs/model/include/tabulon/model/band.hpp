// A band: the stored cells of 64 consecutive rows, shared between snapshots, kept
// column by column in typed blocks.
//
//   const Band& band = *store.bands()[0].band;
//   for (const BandColumn& column : band.columns())
//     for (double x : column.inputs->numbers) use(column.col, x);
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tabulon/model/cell.hpp"
#include "tabulon/model/cow_ptr.hpp"

namespace tabulon::model {

/// Rows per band; band number of a row = row / kBandRows.
inline constexpr std::uint32_t kBandRows = 64;

/// A row mask of one band: bit i stands for the band's row i.
using RowMask = std::uint64_t;

/// The rows below `offset` (0..64).
constexpr RowMask rows_below(std::uint32_t offset) noexcept {
  return offset >= 64 ? ~RowMask{0} : (RowMask{1} << offset) - 1;
}
/// The rows first..last of a band, both within 0..63.
constexpr RowMask rows_between(std::uint32_t first, std::uint32_t last) noexcept {
  return rows_below(last + 1) & ~rows_below(first);
}
/// Number of rows in the mask. Counted in registers: built for the baseline instruction
/// set, std::popcount becomes a library call on every rank.
constexpr std::size_t count_rows(RowMask mask) noexcept {
  mask -= (mask >> 1) & 0x5555555555555555ULL;
  mask = (mask & 0x3333333333333333ULL) + ((mask >> 2) & 0x3333333333333333ULL);
  mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<std::size_t>((mask * 0x0101010101010101ULL) >> 56);
}
/// Position of the row's entry in a block packed by the mask (ranks the rows below).
constexpr std::size_t rank(RowMask mask, std::uint32_t offset) noexcept {
  return count_rows(mask & rows_below(offset));
}

/// A taken-out cell with the position it had.
struct PlacedCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  Cell cell;
};

/// A value for the cell at (row, col).
struct PlacedValue {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::Value value;
};

/// Consecutive rows of a column sharing one non-default style.
struct StyleRun {
  std::uint8_t first = 0;  ///< band row offsets, inclusive
  std::uint8_t last = 0;
  std::uint32_t style = 0;
  friend bool operator==(const StyleRun&, const StyleRun&) = default;
};

/// What one column stores in a band apart from formula results: each kind's rows as a
/// mask and its payloads packed in row order. Kinds are disjoint; a row in no mask
/// holds nothing. Styles are runs over stored rows.
struct ColumnInputs {
  RowMask numbers = 0;
  RowMask bools = 0;
  RowMask trues = 0;     ///< the subset of `bools` holding TRUE
  RowMask errors = 0;
  RowMask others = 0;    ///< texts and arrays
  RowMask formulas = 0;
  RowMask styled = 0;    ///< a style alone, no content
  RowMask rich = 0;      ///< the subset of `others` whose texts are in runs
  std::vector<double> number_data;
  std::vector<core::CellError::Code> error_data;
  std::vector<core::Value> other_data;
  std::vector<FormulaPtr> formula_data;
  std::vector<RichTextPtr> rich_data;  ///< one per bit of `rich`
  std::vector<StyleRun> styles;

  RowMask stored() const noexcept { return numbers | bools | errors | others | formulas | styled; }
  /// The style at the row offset: its run's, else 0.
  std::uint32_t style_at(std::uint32_t offset) const noexcept;
};

/// A column's formula results, kept apart from the inputs so a recalculation copies only
/// these: a number per formula row in row order, and the results that are neither number nor Empty
/// (their rows in `others`, their slot in `numbers` holding 0) packed in row order.
/// Empty results, as of formulas not yet calculated, take no slot: their rows are `empties`.
struct ColumnResults {
  std::vector<double> numbers;
  RowMask empties = 0;
  RowMask others = 0;
  std::vector<core::Value> other_values;
};

/// One stored column of a band. Inputs and results are shared between copies of the
/// band and copied on write separately; `results` is null while the column holds no formula.
struct BandColumn {
  std::uint32_t col = 0;
  CowPtr<ColumnInputs> inputs;
  std::shared_ptr<ColumnResults> results;

  /// The cell at the row offset of the band starting at `base_row`; nothing when none is
  /// stored there. A group member comes with its own formula (see `formula_for_cell`).
  std::optional<Cell> cell_at(std::uint32_t offset, std::uint32_t base_row) const;
  /// The formula stored at the row offset as stored (a group's shared one too), or null.
  const FormulaPtr* stored_formula(std::uint32_t offset) const noexcept;
  /// The value shown at the row offset (a formula's result); Empty when nothing is stored.
  core::Value value_at(std::uint32_t offset) const;
  /// The result of the formula at the row offset (the row must hold a formula).
  core::Value result_at(std::uint32_t offset) const noexcept;
};

/// A stored cell as a move of rows reads it: plain numbers and logicals by value, every other
/// content by where it is stored (`column` of the band it was read from, which must stay
/// alive and unchanged until the move is written). 16 bytes, so a column of a million rows
/// is read into one array and taken from it in any order.
struct MovedCell {
  enum Kind : std::uint8_t { None, Number, False, True, StyleOnly, Stored };
  union Payload {
    double number;
    const BandColumn* column;
  };
  Payload payload{};
  std::uint32_t style = 0;
  Kind kind = None;
  std::uint8_t offset = 0;  ///< the row offset in `column` (Stored)
};
static_assert(sizeof(MovedCell) == 16, "a moved cell is a quarter of a cache line");

/// The group formulas of one move of cells, each moved once: the old formula (held, so its
/// address stays its key) and the same formula with its anchor moved.
using MovedGroups = std::unordered_map<const Formula*, std::pair<FormulaPtr, FormulaPtr>>;

/// The columns of one band that hold cells, ascending. Held through `CowPtr<Band>`;
/// a band reachable from two stores is changed only after `band_make_mut` copied it,
/// and then only the blocks written are copied.
class Band {
 public:
  std::span<const BandColumn> columns() const noexcept { return columns_; }
  bool empty() const noexcept { return columns_.empty(); }
  /// Rows of the band (offsets) holding a cell in any column.
  RowMask stored_rows() const noexcept;

  /// Index of the first stored column at or after `col`.
  std::size_t lower_bound(std::uint32_t col) const noexcept;
  /// The column, or null.
  const BandColumn* find_column(std::uint32_t col) const noexcept;
  /// The cell, or nothing.
  std::optional<Cell> find(std::uint32_t row, std::uint32_t col) const;
  /// Whether a cell (even a style alone) is stored there.
  bool holds(std::uint32_t row, std::uint32_t col) const noexcept;

  /// Stores the cell, replacing any; true when the position was empty. `cell` is not blank.
  bool put(std::uint32_t row, std::uint32_t col, Cell cell);
  /// Stores the cell below every cell of its column, at the end of its blocks; false,
  /// leaving `cell` alone, when the column holds a cell at or below the row.
  bool append(std::uint32_t row, std::uint32_t col, Cell& cell);
  /// Gives back the room `append` made in the blocks for rows that never came; called once
  /// the rows appended have moved on past the band.
  void fit_blocks();
  /// Replaces the shown value of a stored cell: a formula's result, else the constant
  /// (Empty leaves a style alone; the cell must not become blank). False when none is stored.
  bool set_value(std::uint32_t row, std::uint32_t col, core::Value value);
  /// Replaces the results of the formula rows `rows` of the column at position `at` of
  /// `columns()`, as `set_value` does without looking the column up, given their results by
  /// row offset (`by_offset[offset]` for each row of `rows`, copied); a column
  /// whose every formula is given one gets a new results block made in one pass.
  void set_results(std::size_t at, RowMask rows, const core::Value* const* by_offset);
  /// Gives rows of one column new styles: each row of `rows` takes `styles[offset]`. A stored
  /// cell keeps its content; an empty row becomes a style-only cell (none for style 0), and a
  /// style-only cell given style 0 is removed. Returns the cells added less those removed.
  std::ptrdiff_t restyle_column(std::uint32_t col, RowMask rows, const std::array<std::uint32_t, kBandRows>& styles);
  /// Writes cells into rows of one column: `cells` holds one cell per bit of `rows`, in row
  /// order, a blank one removing what is there. A column that keeps no other cell is built
  /// anew in one pass. Returns the cells added less those removed; `cells` is left moved from.
  std::ptrdiff_t write_column(std::uint32_t col, RowMask rows, std::span<Cell> cells);
  /// Writes copies of `cell` (which has content) into rows of one column, each keeping the
  /// style of a cell stored there. A column that keeps no other cell is built anew with each
  /// block made whole at once. Returns the cells added.
  std::ptrdiff_t fill_column(std::uint32_t col, RowMask rows, const Cell& cell);
  /// Puts a column built elsewhere in place of the one stored at its column number (a column
  /// storing nothing removes it). Returns the cells added less those removed.
  std::ptrdiff_t replace_column(BandColumn column);
  /// Stores `to` in place of the formula `from` wherever column `col` stores it (its results
  /// stay); returns how many rows took it.
  std::size_t replace_formula(std::uint32_t col, const Formula* from, const FormulaPtr& to);
  /// Takes the cell out, dropping its column when that empties it.
  std::optional<Cell> take(std::uint32_t row, std::uint32_t col);
  /// Moves out the cells in rows [first_row, last_row] (both in this band) and columns
  /// [first_col, last_col], appending them row-major to `out`; drops columns left empty.
  void take_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                 std::uint32_t last_col, std::vector<PlacedCell>& out);
  /// Moves the columns at or right of `from_col` by `col_delta` columns, their blocks still
  /// shared, and the anchors of the group formulas in them by (row_delta, col_delta), for a
  /// band that moves whole by `row_delta` rows; columns moved off the sheet are dropped and
  /// their stored cells counted in `dropped`. False, nothing changed, when a moved column
  /// would reach a column that stays or an anchor would leave the sheet.
  bool move_columns_from(std::uint32_t from_col, std::int64_t row_delta, std::int64_t col_delta,
                         MovedGroups& groups, std::size_t& dropped);
  /// Whether any cell lies in the rectangle (rows in this band).
  bool any_in_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                   std::uint32_t last_col) const noexcept;

 private:
  std::vector<BandColumn> columns_;
  std::uint32_t append_cursor_ = 0;  // the column `append` wrote last: a hint, never trusted
};

/// Makes a band column anew from cells given in ascending row order, each block sized once.
class ColumnBuilder {
 public:
  /// `numbers`: how many of the cells will be plain numbers (a hint for the block's size).
  ColumnBuilder(std::uint32_t col, std::size_t numbers);
  void add_number(std::uint32_t offset, double x, std::uint32_t style);
  void add_logical(std::uint32_t offset, bool x, std::uint32_t style);
  void add_style_only(std::uint32_t offset, std::uint32_t style);
  void add_formula(std::uint32_t offset, FormulaPtr formula, core::Value result, std::uint32_t style);
  /// Adds the content `column` stores at `from` (not a formula's) with the style given.
  void add_stored_value(std::uint32_t offset, const BandColumn& column, std::uint32_t from, std::uint32_t style);
  /// The column made; the builder is spent.
  BandColumn finish() &&;

 private:
  void add_style(std::uint32_t offset, std::uint32_t style);
  BandColumn column_;
  ColumnInputs* in_;
};

/// The band for changing: copied first when another store shares it (the column blocks,
/// texts, arrays and formulas stay shared until written), else the band itself.
inline Band& band_make_mut(CowPtr<Band>& band) { return band.make_mut(); }

}  // namespace tabulon::model
