/*
 * Stores a sheet's cells in a list of bands, sorted by index, where each band covers 64
 * consecutive rows and keeps its columns in ascending order. A read finds the band, then the
 * column, then tests the row's bit in that column's masks. Bands can be shared between stores, so
 * writers obtain a writable one through band_make_mut, and comparisons skip a band both stores
 * hold. Writers also keep len_ in step with the number of stored cells and take emptied bands out
 * of the list. Shifts move whole bands or columns where they can, while move_rows works through a
 * buffer.
 */
#include "tabulon/model/cell_store.hpp"

#include "tabulon/model/formula.hpp"
#include "tabulon/core/pieces.hpp"

#include <array>
#include <algorithm>
#include <bit>
#include <limits>

namespace tabulon::model {

using core::CellRef;
using core::RangeRef;

namespace {

constexpr bool on_sheet(std::uint32_t row, std::uint32_t col) noexcept {
  return row <= core::kLastRow && col <= core::kLastCol;
}

}  // namespace

namespace {

// Shared input and result blocks prove equality at once. Otherwise the rows are compared cell by
// cell, because equal cells may sit in separate blocks. The base row is passed along since what a
// stored formula shows depends on its position.
bool same_columns(const BandColumn& a, const BandColumn& b, std::uint32_t base_row) {
  if (a.col != b.col) return false;
  if (a.inputs.get() == b.inputs.get() && a.results == b.results) return true;
  for (std::uint32_t offset = 0; offset < kBandRows; ++offset) {
    if (a.cell_at(offset, base_row) != b.cell_at(offset, base_row)) return false;
  }
  return true;
}

}  // namespace

// Bands and columns are sorted in both stores, so entries at the same place can be paired
// directly, and one extra or missing band or column makes the stores unequal.
bool operator==(const CellStore& a, const CellStore& b) {
  if (a.len_ != b.len_ || a.bands_.size() != b.bands_.size()) return false;
  for (std::size_t i = 0; i < a.bands_.size(); ++i) {
    const BandSlot& x = a.bands_[i];
    const BandSlot& y = b.bands_[i];
    if (x.index != y.index) return false;
    if (x.band.get() == y.band.get()) continue;
    const std::span<const BandColumn> xs = x.band->columns();
    const std::span<const BandColumn> ys = y.band->columns();
    if (xs.size() != ys.size()) return false;
    for (std::size_t c = 0; c < xs.size(); ++c) {
      if (!same_columns(xs[c], ys[c], x.index * kBandRows)) return false;
    }
  }
  return true;
}

// ---- reading ---------------------------------------------------------------

std::size_t CellStore::slot_lower_bound(std::uint32_t band_index) const noexcept {
  // Bands from the sheet's top down without a gap sit at their own index: no search.
  if (band_index < bands_.size() && bands_[band_index].index == band_index) return band_index;
  // A gap above a band puts its slot below its index. With bands 0, 2 and 5, a search for 2 finds
  // index 5 in slot 2 and so gets here, which gives slot 1. The result may also be the end or a
  // band with a higher index, so a caller looking for this exact band must check both.
  return static_cast<std::size_t>(
      std::lower_bound(bands_.begin(), bands_.end(), band_index,
                       [](const BandSlot& slot, std::uint32_t wanted) { return slot.index < wanted; }) -
      bands_.begin());
}

// Null means that no band covers the row. The pointer is borrowed from the store's list, so it
// must not be kept across a write.
const Band* CellStore::band_of(std::uint32_t row) const noexcept {
  const std::uint32_t index = row / kBandRows;
  const std::size_t slot = slot_lower_bound(index);
  return (slot < bands_.size() && bands_[slot].index == index) ? bands_[slot].band.get() : nullptr;
}

std::optional<Cell> CellStore::get(std::uint32_t row, std::uint32_t col) const {
  const Band* band = band_of(row);
  return band ? band->find(row, col) : std::nullopt;
}

namespace {

// The cell's stored formula object with the cell's offset from its group's anchor.
struct FoundFormula {
  // Points at the pointer inside the column's block, so a lookup copies nothing. It is null when
  // the cell has no formula.
  const FormulaPtr* stored = nullptr;
  std::int32_t dr = 0;
  std::int32_t dc = 0;
};

// A formula with an anchor serves a group of cells, each told apart by its distance from that
// anchor. With the anchor at row 10, column 3, the cell at row 12, column 3 gets dr 2 and dc 0. A
// formula without an anchor gets 0, 0.
FoundFormula formula_in_column(const BandColumn* column, std::uint32_t row, std::uint32_t col) noexcept {
  const FormulaPtr* stored = column ? column->stored_formula(row % kBandRows) : nullptr;
  if (stored == nullptr) return {};
  const Formula& formula = **stored;
  if (!formula.anchor) return {stored, 0, 0};
  // Widened to signed 64 bits first, so a cell above or left of its anchor comes out as a plain
  // negative offset.
  return {stored, static_cast<std::int32_t>(std::int64_t{row} - formula.anchor->row),
          static_cast<std::int32_t>(std::int64_t{col} - formula.anchor->col)};
}

FoundFormula find_formula(const Band* band, std::uint32_t row, std::uint32_t col) noexcept {
  return formula_in_column(band ? band->find_column(col) : nullptr, row, col);
}

StoredFormula formula_in(const Band* band, std::uint32_t row, std::uint32_t col) noexcept {
  const FoundFormula found = find_formula(band, row, col);
  if (found.stored == nullptr) return {};
  return {*found.stored, found.dr, found.dc};
}

bool column_contains(const BandColumn* column, std::uint32_t row) noexcept {
  if (column == nullptr) return false;
  const RowMask bit = RowMask{1} << (row % kBandRows);
  // A cell that has only a style is stored but holds no content, so its bit is masked out.
  return ((column->inputs->stored() & ~column->inputs->styled) & bit) != 0;
}

bool contains_in(const Band* band, std::uint32_t row, std::uint32_t col) noexcept {
  return column_contains(band ? band->find_column(col) : nullptr, row);
}

}  // namespace

StoredFormula CellStore::formula_at(std::uint32_t row, std::uint32_t col) const noexcept {
  return formula_in(band_of(row), row, col);
}

// A missing band or column reads as an empty value, just like a formula whose result is empty.
// content_at tells the two apart.
core::Value CellStore::value_at(std::uint32_t row, std::uint32_t col) const {
  const Band* band = band_of(row);
  const BandColumn* column = band ? band->find_column(col) : nullptr;
  return column ? column->value_at(row % kBandRows) : core::Value();
}

// No value means the cell is not stored, which is different from a stored cell with style 0.
std::optional<std::uint32_t> CellStore::style_at(std::uint32_t row, std::uint32_t col) const noexcept {
  const Band* band = band_of(row);
  const BandColumn* column = band ? band->find_column(col) : nullptr;
  const std::uint32_t offset = row % kBandRows;
  if (column == nullptr || ((column->inputs->stored() >> offset) & 1) == 0) return std::nullopt;
  return column->inputs->style_at(offset);
}

bool CellStore::holds(std::uint32_t row, std::uint32_t col) const noexcept {
  const Band* band = band_of(row);
  return band != nullptr && band->holds(row, col);
}

namespace {

// The content shown at the cell, read from its band (null: no band there).
std::optional<core::Value> content_of(const BandColumn* column, std::uint32_t row) {
  if (column == nullptr) return std::nullopt;
  const std::uint32_t offset = row % kBandRows;
  if ((((column->inputs->stored() & ~column->inputs->styled) >> offset) & 1) == 0) return std::nullopt;
  return column->value_at(offset);
}

std::optional<core::Value> content_in(const Band* band, std::uint32_t row, std::uint32_t col) {
  return content_of(band ? band->find_column(col) : nullptr, row);
}

}  // namespace

std::optional<core::Value> CellStore::content_at(std::uint32_t row, std::uint32_t col) const {
  return content_in(band_of(row), row, col);
}

// Remembers the last band looked up, a missing one included, so reading nearby rows costs one
// search. Going to another band forgets the cached columns, which belong to the old one. The store
// must not be written while the cursor is in use, because the cached pointers are not checked
// again.
const Band* CellCursor::band(std::uint32_t row) noexcept {
  const std::uint32_t index = row / kBandRows;
  if (!looked_up_ || index != index_) {
    band_ = store_->band_of(row);
    index_ = index;
    looked_up_ = true;
    column_count_ = 0;
  }
  return band_;
}

// The cache fills its places in order and then overwrites them in turn from next_column_. A
// missing column is cached as null, so asking for it again needs no search. next_column_ survives
// a change of band, which affects just the place that is reused first.
const BandColumn* CellCursor::column(std::uint32_t row, std::uint32_t col) noexcept {
  const Band* b = band(row);
  if (b == nullptr) return nullptr;
  for (std::size_t i = 0; i < column_count_; ++i) {
    if (columns_[i].col == col) return columns_[i].column;
  }
  const BandColumn* found = b->find_column(col);
  if (column_count_ < kCachedColumns) {
    columns_[column_count_++] = {col, found};
  } else {
    columns_[next_column_] = {col, found};
    next_column_ = (next_column_ + 1) % kCachedColumns;
  }
  return found;
}

std::optional<core::Value> CellCursor::content_at(std::uint32_t row, std::uint32_t col) {
  return content_of(column(row, col), row);
}

StoredFormula CellCursor::formula_at(std::uint32_t row, std::uint32_t col) noexcept {
  const FoundFormula found = formula_in_column(column(row, col), row, col);
  if (found.stored == nullptr) return {};
  return {*found.stored, found.dr, found.dc};
}

// Hands out the address of the column's own formula pointer, so the view is good only as long as
// that formula block stays in place.
StoredFormulaView CellCursor::formula_view_at(std::uint32_t row, std::uint32_t col) noexcept {
  const FoundFormula found = formula_in_column(column(row, col), row, col);
  if (found.stored == nullptr) return {};
  return {found.stored, found.dr, found.dc};
}

BandFormulas CellCursor::band_formulas(std::uint32_t row, std::uint32_t col) noexcept {
  const BandColumn* found = column(row, col);
  if (found == nullptr || found->inputs->formulas == 0) return {};
  const ColumnInputs& in = *found->inputs;
  // `only` starts at the first formula and is cleared when another object turns up, so it stays
  // set exactly when one formula object serves the column's whole stretch in this band.
  BandFormulas out{in.formulas, in.formula_data.data(), in.formula_data.data()};
  for (const FormulaPtr& formula : in.formula_data) {
    if (formula != *out.only) {
      out.only = nullptr;
      // Leaving the loop is required: `only` is null now, and the next comparison would
      // dereference it.
      break;
    }
  }
  return out;
}

bool CellCursor::contains(std::uint32_t row, std::uint32_t col) noexcept { return column_contains(column(row, col), row); }

bool CellStore::contains(std::uint32_t row, std::uint32_t col) const noexcept {
  return contains_in(band_of(row), row, col);
}

// Cells with only a style count as used. The result relies on listed bands not being empty, since
// an empty one would have no first column and no lowest row. Rows come from the first and last
// band alone, but columns need a look at each band.
std::optional<RangeRef> CellStore::used_range() const noexcept {
  if (bands_.empty()) return std::nullopt;
  std::uint32_t first_col = core::kLastCol;
  std::uint32_t last_col = 0;
  for (const BandSlot& slot : bands_) {
    first_col = std::min<std::uint32_t>(first_col, slot.band->columns().front().col);
    last_col = std::max<std::uint32_t>(last_col, slot.band->columns().back().col);
  }
  const std::uint32_t first_row =
      bands_.front().index * kBandRows + static_cast<std::uint32_t>(std::countr_zero(bands_.front().band->stored_rows()));
  // 63 minus the leading zeros is the highest stored row: a band storing rows 3 and 10 has 53
  // leading zeros, which gives offset 10.
  const std::uint32_t last_row =
      bands_.back().index * kBandRows + 63u - static_cast<std::uint32_t>(std::countl_zero(bands_.back().band->stored_rows()));
  return RangeRef{{first_row, first_col}, {last_row, last_col}};
}

namespace {

// Whether the two columns show the same cell at the row offset. One stored formula
// object shows the same at one position, so only differing ones are compared as shown.
bool same_cell(const BandColumn& x, const BandColumn& y, std::uint32_t offset, std::uint32_t base) {
  const FormulaPtr* fx = x.stored_formula(offset);
  const FormulaPtr* fy = y.stored_formula(offset);
  if (fx != nullptr && fy != nullptr && *fx == *fy) {
    return x.result_at(offset) == y.result_at(offset) && x.inputs->style_at(offset) == y.inputs->style_at(offset);
  }
  const std::optional<Cell> here = x.cell_at(offset, base);
  const std::optional<Cell> there = y.cell_at(offset, base);
  // The offset comes from the union of both columns' rows, so one side may be missing here, and
  // that counts as a difference.
  return here && there && *here == *there;
}

// Positions where two versions of one band differ; blocks still shared are skipped.
void band_changes(std::uint32_t base, const Band& a, const Band& b, std::vector<CellRef>& changed) {
  const std::size_t start = changed.size();
  const auto columns_a = a.columns();
  const auto columns_b = b.columns();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < columns_a.size() || j < columns_b.size()) {
    // The two sorted column lists are merged. A column found on one side alone has all its stored
    // cells reported, and a column on both sides is compared row by row.
    if (j == columns_b.size() || (i < columns_a.size() && columns_a[i].col < columns_b[j].col)) {
      // Clearing the lowest set bit on each pass visits the stored rows in ascending order: a mask
      // of 1010 gives offsets 1 and then 3.
      for (RowMask left = columns_a[i].inputs->stored(); left != 0; left &= left - 1) {
        changed.push_back({base + static_cast<std::uint32_t>(std::countr_zero(left)), columns_a[i].col});
      }
      ++i;
      continue;
    }
    if (i == columns_a.size() || columns_b[j].col < columns_a[i].col) {
      for (RowMask left = columns_b[j].inputs->stored(); left != 0; left &= left - 1) {
        changed.push_back({base + static_cast<std::uint32_t>(std::countr_zero(left)), columns_b[j].col});
      }
      ++j;
      continue;
    }
    const BandColumn& x = columns_a[i++];
    const BandColumn& y = columns_b[j++];
    if (x.inputs.get() == y.inputs.get() && x.results == y.results) continue;
    for (RowMask left = x.inputs->stored() | y.inputs->stored(); left != 0; left &= left - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      if (!same_cell(x, y, offset, base)) changed.push_back({base + offset, x.col});
    }
  }
  // Columns were visited from left to right, so a stable sort by row alone leaves the cells of a
  // row in column order. `start` keeps the positions of earlier bands out of the sort.
  std::stable_sort(changed.begin() + static_cast<std::ptrdiff_t>(start), changed.end(),
                   [](const CellRef& p, const CellRef& q) { return p.row < q.row; });
}

}  // namespace

// Walks both band lists in index order, so the result runs row by row down the sheet. A band found
// in one store alone is compared with an empty one, which reports all its cells. Changes of style
// or formula result count too.
std::vector<CellRef> CellStore::changed_cells(const CellStore& other) const {
  std::vector<CellRef> changed;
  static const Band kNoBand;
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < bands_.size() || b < other.bands_.size()) {
    const Band* band_a = &kNoBand;
    const Band* band_b = &kNoBand;
    std::uint32_t index = 0;
    if (b == other.bands_.size() || (a < bands_.size() && bands_[a].index < other.bands_[b].index)) {
      index = bands_[a].index;
      band_a = bands_[a++].band.get();
    } else if (a == bands_.size() || other.bands_[b].index < bands_[a].index) {
      index = other.bands_[b].index;
      band_b = other.bands_[b++].band.get();
    } else {
      index = bands_[a].index;
      band_a = bands_[a++].band.get();
      band_b = other.bands_[b++].band.get();
      if (band_a == band_b) continue;  // still shared: nothing in it changed
    }
    band_changes(index * kBandRows, *band_a, *band_b, changed);
  }
  return changed;
}

// Reports where a formula was added, removed or replaced and ignores constants, styles and
// results. Formulas are compared by address, so an equal formula held in another object counts as
// changed. Within a band the positions go column by column, not in the row order changed_cells
// gives.
std::vector<CellRef> CellStore::changed_formulas(const CellStore& other) const {
  std::vector<CellRef> changed;
  const auto all_formulas = [&changed](std::uint32_t base, const Band& band) {
    for (const BandColumn& column : band.columns()) {
      for (RowMask left = column.inputs->formulas; left != 0; left &= left - 1) {
        changed.push_back({base + static_cast<std::uint32_t>(std::countr_zero(left)), column.col});
      }
    }
  };
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < bands_.size() || b < other.bands_.size()) {
    if (b == other.bands_.size() || (a < bands_.size() && bands_[a].index < other.bands_[b].index)) {
      all_formulas(bands_[a].index * kBandRows, *bands_[a].band);
      ++a;
      continue;
    }
    if (a == bands_.size() || other.bands_[b].index < bands_[a].index) {
      all_formulas(other.bands_[b].index * kBandRows, *other.bands_[b].band);
      ++b;
      continue;
    }
    const std::uint32_t base = bands_[a].index * kBandRows;
    const Band& x = *bands_[a++].band;
    const Band& y = *other.bands_[b++].band;
    if (&x == &y) continue;
    for (const BandColumn& column : x.columns()) {
      const BandColumn* there = y.find_column(column.col);
      if (there != nullptr && there->inputs.get() == column.inputs.get()) continue;
      const ColumnInputs& in = *column.inputs;
      for (RowMask left = in.formulas; left != 0; left &= left - 1) {
        const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
        const ColumnInputs* other_in = there ? there->inputs.get() : nullptr;
        // The other side's bit is tested first, because rank gives a meaningful place only for a
        // row that has a formula. With formulas in rows 2, 5 and 9, row 5 has rank 1 and so the
        // second entry.
        const bool same = other_in != nullptr && ((other_in->formulas >> offset) & 1) != 0 &&
                          other_in->formula_data[rank(other_in->formulas, offset)] ==
                              in.formula_data[rank(in.formulas, offset)];
        if (!same) changed.push_back({base + offset, column.col});
      }
    }
    for (const BandColumn& column : y.columns()) {
      const BandColumn* there = x.find_column(column.col);
      if (there != nullptr && there->inputs.get() == column.inputs.get()) continue;
      // Rows with a formula on both sides were settled by the loop above, so just those without
      // one in x are added, and no position is reported twice.
      const RowMask only_here = column.inputs->formulas & ~(there ? there->inputs->formulas : RowMask{0});
      for (RowMask left = only_here; left != 0; left &= left - 1) {
        changed.push_back({base + static_cast<std::uint32_t>(std::countr_zero(left)), column.col});
      }
    }
  }
  return changed;
}

// ---- iteration -------------------------------------------------------------

CellRangeIterator::CellRangeIterator(const CellStore& store, RangeRef range, bool as_stored) noexcept
    : slots_(store.bands()), range_(range), as_stored_(as_stored) {
  const std::uint32_t first = range.start.row / kBandRows;
  const std::uint32_t last = range.end.row / kBandRows;
  auto by_index = [](const BandSlot& slot, std::uint32_t wanted) { return slot.index < wanted; };
  slot_ = static_cast<std::size_t>(
      std::lower_bound(slots_.begin(), slots_.end(), first, by_index) - slots_.begin());
  slot_end_ = static_cast<std::size_t>(
      std::lower_bound(slots_.begin(), slots_.end(), last + 1, by_index) - slots_.begin());
  // A range whose start lies past its end visits nothing; it is not turned round as fill_rect does
  // it.
  if (range.start.row > range.end.row || range.start.col > range.end.col) slot_ = slot_end_;
  enter_slot();
  settle();
}

// Sets up one band: the rows of the range inside it, the columns from col_lo_ up to but not
// including col_hi_, and in rows_left_ the rows where at least one of those columns stores a cell.
// Rows that are blank across the range are thus skipped without a look at their columns.
void CellRangeIterator::enter_slot() noexcept {
  rows_left_ = 0;
  if (slot_ >= slot_end_) return;
  const BandSlot& slot = slots_[slot_];
  const Band& band = *slot.band;
  columns_ = band.columns();
  const std::uint32_t base = slot.index * kBandRows;
  // The range is cut to the band and made relative to it: rows 70 to 200 in band 1, which spans 64
  // to 127, become offsets 6 to 63.
  const std::uint32_t first = std::max(range_.start.row, base) - base;
  const std::uint32_t last = std::min(range_.end.row, base + kBandRows - 1) - base;
  col_lo_ = band.lower_bound(range_.start.col);
  col_hi_ = col_lo_;
  RowMask any = 0;
  while (col_hi_ < columns_.size() && columns_[col_hi_].col <= range_.end.col) {
    any |= columns_[col_hi_++].inputs->stored();
  }
  rows_left_ = any & rows_between(first, last);
  col_ = col_lo_;
}

// Moves forward to the next cell inside the range, or to the end.
void CellRangeIterator::settle() noexcept {
  while (slot_ < slot_end_) {
    while (rows_left_ != 0) {
      const int offset = std::countr_zero(rows_left_);
      // The search goes on from col_ as it stands, so an increment just has to step over the
      // current column. When a row is used up, its bit is cleared and col_ returns to col_lo_,
      // which gives the order row by row, left to right.
      for (; col_ < col_hi_; ++col_) {
        if ((columns_[col_].inputs->stored() >> offset) & 1) return;
      }
      rows_left_ &= rows_left_ - 1;
      col_ = col_lo_;
    }
    ++slot_;
    enter_slot();
  }
}

// Must not be called at the end, where there is no current band or row. settle stops only at
// stored cells, so cell_at has a cell to give.
CellEntry CellRangeIterator::operator*() const noexcept {
  const auto offset = static_cast<std::uint32_t>(std::countr_zero(rows_left_));
  const BandColumn& column = columns_[col_];
  const std::uint32_t base = slots_[slot_].index * kBandRows;
  if (!as_stored_) return {base + offset, column.col, *column.cell_at(offset, base)};
  // The stored form hands out the formula object just as the column keeps it, without adjusting it
  // for the cell's distance from the anchor.
  Cell cell;
  cell.style = column.inputs->styles.empty() ? 0 : column.inputs->style_at(offset);
  cell.value = column.value_at(offset);
  if (const FormulaPtr* stored = column.stored_formula(offset)) {
    cell.formula = *stored;
  } else if ((column.inputs->rich >> offset) & 1) {
    cell.rich = column.inputs->rich_data[rank(column.inputs->rich, offset)];
  }
  return {base + offset, column.col, std::move(cell)};
}

CellRangeIterator& CellRangeIterator::operator++() noexcept {
  ++col_;
  settle();
  return *this;
}

// ---- writing ---------------------------------------------------------------

void CellStore::drop_slot_if_empty(std::size_t slot) {
  if (bands_[slot].band->empty()) bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(slot));
}

void CellStore::set(std::uint32_t row, std::uint32_t col, Cell cell) {
  if (!on_sheet(row, col)) return;  // positions off the sheet never enter the store
  // Blank cells are not kept, so writing one removes whatever was there.
  if (cell.is_blank()) {
    remove(row, col);
    return;
  }
  const std::uint32_t index = row / kBandRows;
  std::size_t slot = slot_lower_bound(index);
  // Inserting at the lower bound keeps the list sorted, which the searches and merges in this
  // class depend on.
  if (slot == bands_.size() || bands_[slot].index != index) {
    bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(slot), BandSlot{index, CowPtr<Band>()});
  }
  // Replacing a stored cell leaves the count alone; it grows when put reports a new one.
  if (band_make_mut(bands_[slot].band).put(row, col, std::move(cell))) ++len_;
}

void CellStore::fill_rect(core::RangeRef rect, const Cell& cell) {
  rect = rect.normalized();
  // A rectangle that starts off the sheet is dropped whole. Cutting back its end alone would leave
  // the end before the start.
  if (rect.start.row > core::kLastRow || rect.start.col > core::kLastCol) return;
  rect.end = {std::min(rect.end.row, core::kLastRow), std::min(rect.end.col, core::kLastCol)};
  for (std::uint32_t index = rect.start.row / kBandRows; index <= rect.end.row / kBandRows; ++index) {
    const std::uint32_t base = index * kBandRows;
    const RowMask rows = rows_between(std::max(rect.start.row, base) - base, std::min(rect.end.row, base + (kBandRows - 1)) - base);
    const std::size_t slot = slot_lower_bound(index);
    if (slot == bands_.size() || bands_[slot].index != index) {
      bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(slot), BandSlot{index, CowPtr<Band>()});
    }
    Band& band = band_make_mut(bands_[slot].band);
    for (std::uint32_t col = rect.start.col; col <= rect.end.col; ++col) {
      // fill_column reports the change in stored cells, which may be negative, so the sum is made
      // in signed arithmetic.
      len_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(len_) + band.fill_column(col, rows, cell));
    }
  }
}

// A quick path for cells that arrive in order: they go to the last band, or to a new one behind
// it. A cell that is out of order, blank, off the sheet or refused by the band goes through set
// instead, so the outcome is the same in either case.
void CellStore::append(std::uint32_t row, std::uint32_t col, Cell&& cell) {
  const std::uint32_t index = row / kBandRows;
  if (on_sheet(row, col) && !cell.is_blank() && (bands_.empty() || bands_.back().index <= index)) {
    if (bands_.empty() || bands_.back().index < index) {
      // The band left behind has its blocks fitted once, when a later band begins. A shared one is
      // left alone, as writing to it would mean copying it.
      if (!bands_.empty() && !bands_.back().band.is_shared()) band_make_mut(bands_.back().band).fit_blocks();
      bands_.push_back(BandSlot{index, CowPtr<Band>()});
    }
    // The cell is passed without a move, because set still needs it if the band declines.
    if (band_make_mut(bands_.back().band).append(row, col, cell)) {
      ++len_;
      return;
    }
  }
  set(row, col, std::move(cell));
}

// Belongs after the last append: append fits a band only when the next one starts, so the final
// band is still waiting for it.
void CellStore::fit_appended() {
  if (!bands_.empty() && !bands_.back().band.is_shared()) band_make_mut(bands_.back().band).fit_blocks();
}

// Joins two stores by their band lists without visiting cells. It refuses, with both stores
// unchanged, unless the later bands start after the last one here; both holding band 5 is enough
// to refuse, even if their rows do not collide. On success `later` ends up empty.
bool CellStore::append_bands(CellStore&& later) {
  if (later.bands_.empty()) return true;
  if (!bands_.empty() && bands_.back().index >= later.bands_.front().index) return false;
  bands_.insert(bands_.end(), std::make_move_iterator(later.bands_.begin()), std::make_move_iterator(later.bands_.end()));
  len_ += later.len_;
  later.bands_.clear();
  later.len_ = 0;
  return true;
}

// The argument is a band number, not a row: 2 takes the rows from 128 on. The result can be joined
// back with append_bands as long as no band has been added here at or past that point.
CellStore CellStore::take_bands_from(std::uint32_t first_band) {
  CellStore later;
  const auto from = bands_.begin() + static_cast<std::ptrdiff_t>(slot_lower_bound(first_band));
  // The cells are counted while the slots still own their bands, before the move below empties
  // them.
  for (auto slot = from; slot != bands_.end(); ++slot) {
    for (const BandColumn& column : slot->band->columns())
      later.len_ += static_cast<std::size_t>(std::popcount(column.inputs->stored()));
  }
  later.bands_.insert(later.bands_.end(), std::make_move_iterator(from), std::make_move_iterator(bands_.end()));
  bands_.erase(from, bands_.end());
  len_ -= later.len_;
  return later;
}

// Matches `from` by address, not by content. The rows only choose the bands to visit: rows 70 to
// 80 lead to band 1, and the call into the band carries no row limits.
std::size_t CellStore::replace_formula(std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row,
                                       const Formula* from, const FormulaPtr& to) {
  std::size_t replaced = 0;
  for (std::size_t slot = slot_lower_bound(first_row / kBandRows);
       slot < bands_.size() && bands_[slot].index <= last_row / kBandRows; ++slot) {
    const BandColumn* column = bands_[slot].band->find_column(col);
    if (column == nullptr || column->inputs->formulas == 0) continue;
    // Looked up in the band before it is made writable, so a band that does not use `from` stays
    // shared.
    if (std::ranges::none_of(column->inputs->formula_data, [&](const FormulaPtr& f) { return f.get() == from; }))
      continue;
    replaced += band_make_mut(bands_[slot].band).replace_formula(col, from, to);
  }
  return replaced;
}

// Changes a cell that is already there and returns false if there is none; it does not create
// cells.
bool CellStore::set_value(std::uint32_t row, std::uint32_t col, core::Value value) {
  const std::size_t slot = slot_lower_bound(row / kBandRows);
  if (slot == bands_.size() || bands_[slot].index != row / kBandRows || !bands_[slot].band->holds(row, col)) {
    return false;
  }
  if (value.is_empty()) {
    // A constant replaced by Empty may leave a blank cell, which is not stored.
    std::optional<Cell> cell = get(row, col);
    // get has a cell to return because holds succeeded above. A formula with an empty result is
    // not a blank cell, so it takes the usual path below.
    if (!cell->formula) {
      cell->value = core::Value();
      set(row, col, std::move(*cell));
      // Leaves at once, because set may have erased the band, and `slot` could then name another
      // one.
      return true;
    }
  }
  return band_make_mut(bands_[slot].band).set_value(row, col, std::move(value));
}

namespace {

// The rows of `rows` storing content whose shown value differs from `values[offset]`.
RowMask rows_showing_other(const BandColumn& column, RowMask rows, const core::Value* const* values) {
  const ColumnInputs& in = *column.inputs;
  // Values given for rows that store nothing, or just a style, are ignored.
  rows &= in.stored() & ~in.styled;
  RowMask differ = 0;
  if (const RowMask formula_rows = rows & in.formulas) {
    const ColumnResults& results = *column.results;
    // A formula's number sits at its rank among the column's formulas, counted on the way.
    std::size_t at = 0;
    for (RowMask left = in.formulas; left != 0; left &= left - 1, ++at) {
      // Picks out the lowest set bit: 1100 gives 0100. It is tested directly against the masks,
      // which use the same positions.
      const RowMask bit = left & -left;
      // The loop header still advances `at` for a skipped row. With formulas in rows 1, 4 and 6,
      // row 6 reads numbers[2] whether or not the first two were asked for.
      if ((formula_rows & bit) == 0) continue;
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      const core::Value& value = *values[offset];
      bool same = false;
      if (results.empties & bit) {
        same = value.is_empty();
      } else if (results.others & bit) {
        same = results.other_values[rank(results.others, offset)] == value;
      } else {
        // A formula listed in neither mask has a number as its result.
        same = value.is_number() && results.numbers[at] == value.as_number();
      }
      if (!same) differ |= bit;
    }
  }
  for (RowMask left = rows & ~in.formulas; left != 0; left &= left - 1) {
    const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
    if (column.value_at(offset) != *values[offset]) differ |= left & -left;
  }
  return differ;
}

}  // namespace

// Answers whether the given values differ from what the band shows, without making it writable,
// and stops at the first difference. Both column lists must ascend, because `at` only moves
// forward. Columns or bands that are not stored count as no difference.
bool CellStore::band_shows_other(std::uint32_t band_index, std::span<const ColumnValues> columns) const {
  const std::size_t slot = slot_lower_bound(band_index);
  if (slot == bands_.size() || bands_[slot].index != band_index) return false;
  const std::span<const BandColumn> stored = bands_[slot].band->columns();
  std::size_t at = 0;
  for (const ColumnValues& given : columns) {
    while (at < stored.size() && stored[at].col < given.col) ++at;
    if (at == stored.size()) return false;
    if (stored[at].col == given.col && rows_showing_other(stored[at], given.rows, given.values.data()) != 0) return true;
  }
  return false;
}

// Compares first and writes just what differs, so a band whose results are unchanged stays shared.
// Results go straight into the band, while changed constants wait for set_value. The given columns
// must ascend, and values for cells that are not stored are dropped.
void CellStore::set_band_values(std::uint32_t band_index, std::span<const ColumnValues> columns) {
  const std::size_t slot = slot_lower_bound(band_index);
  if (slot == bands_.size() || bands_[slot].index != band_index) return;
  Band* writable = nullptr;  // the band once copied for writing; a copy keeps the columns' positions
  // Constants that change may change kind or become blank: written by the general path,
  // which may move bands, once the band's results are written.
  std::vector<PlacedValue> constants;
  std::size_t at = 0;
  for (const ColumnValues& given : columns) {
    // Taken afresh for each column: once the band has been copied for writing, a span into the
    // shared one would no longer show the band being changed.
    const std::span<const BandColumn> stored = (writable ? *writable : *bands_[slot].band).columns();
    while (at < stored.size() && stored[at].col < given.col) ++at;
    if (at == stored.size()) break;
    if (stored[at].col != given.col) continue;
    const RowMask differ = rows_showing_other(stored[at], given.rows, given.values.data());
    if (differ == 0) continue;
    // Read out now, since making the band writable below may leave `stored` referring to the band
    // it was copied from.
    const RowMask formulas = stored[at].inputs->formulas;
    for (RowMask left = differ & ~formulas; left != 0; left &= left - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      constants.push_back({band_index * kBandRows + offset, given.col, *given.values[offset]});
    }
    if ((differ & formulas) == 0) continue;
    if (writable == nullptr) writable = &band_make_mut(bands_[slot].band);
    writable->set_results(at, differ & formulas, given.values.data());
  }
  for (PlacedValue& cell : constants) (void)set_value(cell.row, cell.col, std::move(cell.value));
}

std::optional<Cell> CellStore::remove(std::uint32_t row, std::uint32_t col) {
  // Tested first, so removing a cell that is not there neither copies a shared band nor lowers the
  // count.
  if (!holds(row, col)) return std::nullopt;
  const std::size_t slot = slot_lower_bound(row / kBandRows);
  std::optional<Cell> taken = band_make_mut(bands_[slot].band).take(row, col);
  drop_slot_if_empty(slot);
  --len_;
  return taken;
}

namespace {

// Cells of a move read side by side: 4 of 16 bytes fill one cache line per row.
constexpr std::uint32_t kMovedWidth = 4;

// Bands a thread of a long move writes at least (65,536 rows), and the most threads.
constexpr std::size_t kBandsPerPiece = 1024;

unsigned piece_count(std::size_t bands) { return core::pieces_for(bands, kBandsPerPiece); }

// One column of a band as a move reads it, walked row by row in ascending order.
struct MovedColumnReader {
  const BandColumn* column = nullptr;
  std::size_t number = 0;  // the next number's place in the block
  std::size_t run = 0;     // the style run at or after the last row read

  MovedColumnReader(const BandColumn* of, std::uint32_t first_offset) : column(of) {
    // Numbers are packed without gaps, so a start in mid-band must skip those of earlier rows:
    // numbers in rows 0, 3 and 8 with a start at row 5 give place 2.
    if (column != nullptr) number = rank(column->inputs->numbers, first_offset);
  }
  // Offsets must be asked for in ascending order without leaving out a row that holds a number,
  // because `number` and `run` only move forward. A missing column or a row that is not stored
  // gives a default cell.
  MovedCell at(std::uint32_t offset) {
    MovedCell cell;
    if (column == nullptr) return cell;
    const ColumnInputs& in = *column->inputs;
    const RowMask bit = RowMask{1} << offset;
    if ((in.stored() & bit) == 0) return cell;
    while (run < in.styles.size() && in.styles[run].last < offset) ++run;
    // A row between two runs has style 0. With runs over rows 2 to 4 and 9 to 12, row 6 stops at
    // the second run, which starts after it.
    cell.style = run < in.styles.size() && in.styles[run].first <= offset ? in.styles[run].style : 0;
    if (in.numbers & bit) {
      cell.kind = MovedCell::Number;
      cell.payload.number = in.number_data[number++];
    } else if (in.bools & bit) {
      cell.kind = (in.trues & bit) != 0 ? MovedCell::True : MovedCell::False;
    } else if (in.styled & bit) {
      cell.kind = MovedCell::StyleOnly;
    } else {
      // Formulas and other values that do not fit the short forms stay where they are. The cell
      // records their column and offset, so the source column must outlive the move.
      cell.kind = MovedCell::Stored;
      cell.payload.column = column;
      cell.offset = static_cast<std::uint8_t>(offset);
    }
    return cell;
  }
};

}  // namespace

// Fills `cells` row by row with `width` cells to a row, and the size of the span decides how many
// rows are read. `width` must not exceed kMovedWidth, since there are just that many readers. Each
// place is written, blank ones too, because move_rows uses the same buffer again for the next
// columns.
void CellStore::read_moved_rows(std::uint32_t first_col, std::uint32_t width, std::uint32_t first,
                                std::span<MovedCell> cells) const {
  const std::size_t count = cells.size() / width;
  if (count == 0) return;
  const std::uint64_t last = std::uint64_t{first} + count - 1;
  std::size_t done = 0;  // rows written so far
  std::array<MovedColumnReader, kMovedWidth> readers{MovedColumnReader(nullptr, 0), MovedColumnReader(nullptr, 0),
                                                     MovedColumnReader(nullptr, 0), MovedColumnReader(nullptr, 0)};
  for (std::size_t slot = slot_lower_bound(first / kBandRows);
       slot < bands_.size() && bands_[slot].index <= last / kBandRows; ++slot) {
    const std::uint32_t base = bands_[slot].index * kBandRows;
    const std::uint32_t lo = std::max(first, base);
    const auto hi = static_cast<std::uint32_t>(std::min<std::uint64_t>(last, base + kBandRows - 1));
    // Blanks the rows of missing bands before this one. Reading from row 10, band 0 leaves `done`
    // at 54; if band 1 is missing, rows 64 to 127 are blanked on reaching band 2.
    std::fill(cells.begin() + static_cast<std::ptrdiff_t>(done * width),
              cells.begin() + static_cast<std::ptrdiff_t>(std::size_t{lo - first} * width), MovedCell{});
    const Band& band = *bands_[slot].band;
    std::size_t next = band.lower_bound(first_col);
    for (std::uint32_t c = 0; c < width; ++c) {
      const BandColumn* column = nullptr;
      // `next` advances only on a match, so a missing column gets an empty reader and the next
      // stored one waits for its turn.
      if (next < band.columns().size() && band.columns()[next].col == first_col + c) column = &band.columns()[next++];
      readers[c] = MovedColumnReader(column, lo - base);
    }
    MovedCell* out = cells.data() + std::size_t{lo - first} * width;
    for (std::uint32_t row = lo; row <= hi; ++row) {
      for (std::uint32_t c = 0; c < width; ++c) *out++ = readers[c].at(row - base);
    }
    done = std::size_t{hi - first} + 1;
  }
  // Covers the rows after the last band found, or the whole span if there was none.
  std::fill(cells.begin() + static_cast<std::ptrdiff_t>(done * width), cells.end(), MovedCell{});
}

// Reads a single column. Rows past the end of the sheet come back as default cells, so `out` is
// filled completely wherever it starts.
void CellStore::read_moved(std::uint32_t col, std::uint32_t first, std::span<MovedCell> out) const {
  if (first > core::kLastRow || col > core::kLastCol) {
    std::ranges::fill(out, MovedCell{});
    return;
  }
  read_moved_rows(col, 1, first, out.first(std::min<std::size_t>(out.size(), core::kLastRow - first + 1)));
  if (out.size() > core::kLastRow - first + 1) std::fill(out.begin() + (core::kLastRow - first + 1), out.end(), MovedCell{});
}

void CellStore::write_moved_rows(std::uint32_t first_col, std::uint32_t width, std::uint32_t first,
                                 std::span<const std::uint32_t> sources, std::span<const MovedCell> cells,
                                 const MoveFormula& move_formula) {
  // Target row first + i receives the buffered row sources[i], and both count from `first`. With
  // first 100 and sources 2, 0, kNoSource, row 100 gets what was in row 102, row 101 gets row 100,
  // and row 102 is cleared. `sources` must not be empty, or the subtraction here would go wrong;
  // move_rows sees to that.
  const std::uint32_t last = first + static_cast<std::uint32_t>(sources.size()) - 1;
  const std::uint32_t first_band = first / kBandRows;
  const std::size_t band_count = last / kBandRows - first_band + 1;
  // Every band the rows reach is put in the list first, so that stretches of bands are
  // written side by side while the list stays as it is; those left empty go at the end.
  std::vector<BandSlot> listed;
  listed.reserve(bands_.size() + band_count);
  std::size_t slot = 0;
  for (; slot < bands_.size() && bands_[slot].index < first_band; ++slot) listed.push_back(std::move(bands_[slot]));
  const std::size_t start = listed.size();
  for (std::uint32_t index = first_band; index <= last / kBandRows; ++index) {
    if (slot < bands_.size() && bands_[slot].index == index) {
      listed.push_back(std::move(bands_[slot++]));
    } else {
      listed.push_back(BandSlot{index, CowPtr<Band>()});
    }
  }
  for (; slot < bands_.size(); ++slot) listed.push_back(std::move(bands_[slot]));
  bands_ = std::move(listed);

  const unsigned pieces = piece_count(band_count);
  // Each piece counts in a place of its own, because len_ is shared by them all. The counts are
  // signed, as a column may end up with fewer cells than before.
  std::vector<std::ptrdiff_t> added(pieces, 0);
  core::run_in_pieces(pieces, band_count, [&](unsigned piece, std::size_t from_band, std::size_t to_band) {
    // Entries are meaningful only at offsets set in `filled`; the others may be left over from an
    // earlier column or band.
    std::array<const MovedCell*, kBandRows> taken{};
    std::array<std::uint32_t, kBandRows> from_rows{};
    for (std::size_t i = from_band; i < to_band; ++i) {
      BandSlot& here = bands_[start + i];
      const std::uint32_t base = here.index * kBandRows;
      const std::uint32_t lo = std::max(first, base);
      const std::uint32_t hi = std::min(last, base + (kBandRows - 1));
      // The sources lie anywhere: fetch the next band's while this one is built.
      if (i + 1 < to_band) {
        for (std::uint64_t row = std::uint64_t{hi} + 1; row <= std::min<std::uint64_t>(std::uint64_t{hi} + kBandRows, last); ++row) {
          const std::uint32_t source = sources[row - first];
          if (source != kNoSource) __builtin_prefetch(&cells[std::size_t{source} * width]);
        }
      }
      const RowMask rows = rows_between(lo - base, hi - base);
      for (std::uint32_t c = 0; c < width; ++c) {
        const std::uint32_t col = first_col + c;
        // Looked up again for each column: writing one may move the others.
        const BandColumn* stored = here.band->find_column(col);
        // Rows of the band outside the target stretch must be carried over, since the column is
        // rebuilt whole. A move that starts at row 70 keeps offsets 0 to 5 of band 1.
        const RowMask kept = stored != nullptr ? stored->inputs->stored() & ~rows : 0;
        std::size_t numbers = stored != nullptr ? count_rows(stored->inputs->numbers & kept) : 0;
        RowMask filled = 0;
        for (RowMask left = rows; left != 0; left &= left - 1) {
          const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
          const std::uint32_t source = sources[base + offset - first];
          if (source == kNoSource) continue;
          const MovedCell& cell = cells[std::size_t{source} * width + c];
          if (cell.kind == MovedCell::None) continue;
          taken[offset] = &cell;
          from_rows[offset] = first + source;
          filled |= RowMask{1} << offset;
          numbers += cell.kind == MovedCell::Number ? 1 : 0;
        }
        // Nothing arrives and there is nothing to clear, so the column is left alone and a shared
        // band is not copied for it.
        if (filled == 0 && (stored == nullptr || (stored->inputs->stored() & rows) == 0)) continue;
        ColumnBuilder builder(col, numbers);
        // Kept rows lie outside `rows` and filled ones inside, so they cannot overlap, and the
        // builder receives them merged in ascending order.
        for (RowMask left = kept | filled; left != 0; left &= left - 1) {
          const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
          if ((kept >> offset) & 1) {
            const std::uint32_t style = stored->inputs->style_at(offset);
            if (const FormulaPtr* formula = stored->stored_formula(offset)) {
              builder.add_formula(offset, *formula, stored->result_at(offset), style);
            } else {
              builder.add_stored_value(offset, *stored, offset, style);
            }
            continue;
          }
          const MovedCell& cell = *taken[offset];
          switch (cell.kind) {
            case MovedCell::Number: builder.add_number(offset, cell.payload.number, cell.style); break;
            case MovedCell::False:
            case MovedCell::True: builder.add_logical(offset, cell.kind == MovedCell::True, cell.style); break;
            case MovedCell::StyleOnly: builder.add_style_only(offset, cell.style); break;
            case MovedCell::Stored: {
              const BandColumn& from = *cell.payload.column;
              if (const FormulaPtr* formula = from.stored_formula(cell.offset)) {
                // The formula passes through move_formula with its old row and its new place,
                // while its last result is taken over without a new calculation. With more than
                // one piece, move_formula runs on several threads at once and must allow for that.
                builder.add_formula(offset, move_formula(*formula, from_rows[offset], base + offset, col),
                                    from.result_at(cell.offset), cell.style);
              } else {
                builder.add_stored_value(offset, from, cell.offset, cell.style);
              }
              break;
            }
            case MovedCell::None: break;
          }
        }
        // The column is replaced only when the builder is done, because `stored` was read up to
        // this point and may not survive the change.
        added[piece] += band_make_mut(here.band).replace_column(std::move(builder).finish());
      }
    }
  });
  for (const std::ptrdiff_t count : added) len_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(len_) + count);
  const auto begin = bands_.begin() + static_cast<std::ptrdiff_t>(start);
  const auto end = begin + static_cast<std::ptrdiff_t>(band_count);
  // Only bands in the target stretch can have lost cells, so the search for empty ones stays
  // inside it.
  bands_.erase(std::remove_if(begin, end, [](const BandSlot& at) { return at.band->empty(); }), end);
}

// Works through the columns in groups of up to kMovedWidth, reading a whole group into the buffer
// before writing it. `from` must be a separate store, such as a copy, because buffered cells can
// point into its columns while this one is written. Each source other than kNoSource must be
// smaller than the number of rows moved, as it indexes the buffer.
void CellStore::move_rows(const CellStore& from, std::uint32_t first, std::span<const std::uint32_t> sources,
                          std::uint32_t first_col, std::uint32_t last_col, const MoveFormula& move_formula) {
  if (sources.empty() || first > core::kLastRow || first_col > core::kLastCol || first_col > last_col) return;
  last_col = std::min(last_col, core::kLastCol);
  sources = sources.first(std::min<std::size_t>(sources.size(), core::kLastRow - first + 1));
  const std::uint32_t widest = std::min(kMovedWidth, last_col - first_col + 1);
  // Each row's cells start a cache line, so a row taken at random costs one line.
  const unsigned pieces = piece_count(sources.size() / kBandRows);
  const std::size_t buffered = sources.size() * widest + kMovedWidth;
  std::vector<MovedCell> buffer;
  // Reserving first gives map_pages the final memory to work on, and the resize below then fills
  // it without allocating again.
  buffer.reserve(buffered);
  core::map_pages(buffer.data(), buffered * sizeof(MovedCell), pieces);
  buffer.resize(buffered);
  // The number of cells to skip to reach a multiple of 64 bytes: an address 16 bytes past one
  // gives 48 / 16 = 3. The extra kMovedWidth cells in the buffer leave room for this.
  const std::size_t skew = (64 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 64) % 64 / sizeof(MovedCell);
  for (std::uint64_t col = first_col; col <= last_col; col += kMovedWidth) {
    // The last group may be narrower: columns 0 to 9 are moved in widths of 4, 4 and 2.
    const auto width = static_cast<std::uint32_t>(std::min<std::uint64_t>(kMovedWidth, last_col - col + 1));
    const std::span<MovedCell> cells(buffer.data() + skew, sources.size() * width);
    core::run_in_pieces(pieces, sources.size(), [&](unsigned, std::size_t lo, std::size_t hi) {
      from.read_moved_rows(static_cast<std::uint32_t>(col), width, first + static_cast<std::uint32_t>(lo),
                           cells.subspan(lo * width, (hi - lo) * width));
    });
    write_moved_rows(static_cast<std::uint32_t>(col), width, first, sources, cells, move_formula);
  }
}

std::vector<PlacedCell> CellStore::take_range(RangeRef range) {
  std::vector<PlacedCell> taken;
  if (range.start.row > range.end.row || range.start.col > range.end.col) return taken;
  std::size_t slot = slot_lower_bound(range.start.row / kBandRows);
  while (slot < bands_.size() && bands_[slot].index <= range.end.row / kBandRows) {
    // Look before writing, so a band without cells in the range stays shared.
    const std::uint32_t base = bands_[slot].index * kBandRows;
    const std::uint32_t first_row = std::max(range.start.row, base);
    const std::uint32_t last_row = std::min(range.end.row, base + kBandRows - 1);
    if (!bands_[slot].band->any_in_rect(first_row, last_row, range.start.col, range.end.col)) {
      ++slot;
      continue;
    }
    band_make_mut(bands_[slot].band).take_rect(first_row, last_row, range.start.col, range.end.col, taken);
    if (bands_[slot].band->empty()) {
      // Erasing brings the next band into this slot, so `slot` must not advance.
      bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(slot));
    } else {
      ++slot;
    }
  }
  len_ -= taken.size();
  return taken;
}

// All moved cells leave the store before any is put back, so a moved cell never lands
// on one that has not moved yet; a cell whose new place is off the sheet is released.
void CellStore::shift(RangeRef moved, std::int64_t row_delta, std::int64_t col_delta) {
  // take_range has already lowered the count, and set counts the cells in again. A cell that lands
  // on one outside the moved range replaces it.
  std::vector<PlacedCell> cells = take_range(moved);
  for (PlacedCell& placed : cells) {
    // A negative delta is added in wrapped unsigned form, so a place before the first row becomes
    // a huge number and fails the same test as one past the end: row 3 moved by -5 gives 2^64 - 2.
    const std::uint64_t row = static_cast<std::uint64_t>(placed.row) + static_cast<std::uint64_t>(row_delta);
    const std::uint64_t col = static_cast<std::uint64_t>(placed.col) + static_cast<std::uint64_t>(col_delta);
    if (row >= core::kMaxRows || col >= core::kMaxCols) continue;
    set(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), std::move(placed.cell));
  }
}

void CellStore::shift_rows_from(std::uint32_t row, std::int64_t delta) {
  if (delta == 0 || row > core::kLastRow) return;
  // Moves by a multiple of 64 rows, up or down, can renumber bands: 128 rows are 2 bands. A move
  // by 100 rows changes the cells' offsets inside their bands and has to go cell by cell.
  if (delta % kBandRows == 0) {
    shift_bands_from(row, delta / kBandRows);
    return;
  }
  shift({{row, 0}, {core::kLastRow, core::kLastCol}}, delta, 0);
}

namespace {

bool holds_groups(const Band& band) {
  for (const BandColumn& column : band.columns()) {
    for (const FormulaPtr& f : column.inputs->formula_data) {
      if (f->anchor) return true;
    }
  }
  return false;
}

std::size_t stored_count(const Band& band) {
  std::size_t count = 0;
  for (const BandColumn& column : band.columns()) count += count_rows(column.inputs->stored());
  return count;
}

}  // namespace

// Bands below the one `row` cuts move whole: a band without formula groups only changes its
// number; one with groups is copied for its groups' anchors. The cut band's cells, and any
// band that cannot move whole (it would land on a band that stays, or an anchor would leave
// the sheet), move cell by cell after them, as `shift` moves them.
void CellStore::shift_bands_from(std::uint32_t row, std::int64_t bands) {
  const std::int64_t delta = bands * kBandRows;
  // Rounded up: row 70 gives band 2, and rows 70 to 127 of the cut band 1 are taken out as loose
  // cells. Row 64 gives band 1 and cuts nothing.
  const std::uint32_t first_whole = (row + kBandRows - 1) / kBandRows;
  std::vector<PlacedCell> loose;
  if (row % kBandRows != 0) {
    const std::uint32_t cut_end = std::min<std::uint32_t>(first_whole * kBandRows - 1, core::kLastRow);
    loose = take_range({{row, 0}, {cut_end, core::kLastCol}});
  }
  const auto from = static_cast<std::ptrdiff_t>(slot_lower_bound(first_whole));
  // Taken out of the list first, so the searches below see just the bands that stay and those that
  // have already landed.
  std::vector<BandSlot> moving(std::make_move_iterator(bands_.begin() + from), std::make_move_iterator(bands_.end()));
  bands_.erase(bands_.begin() + from, bands_.end());
  constexpr std::int64_t kLastBand = core::kLastRow / kBandRows;
  MovedGroups groups;
  for (BandSlot& slot : moving) {
    const std::int64_t to = std::int64_t{slot.index} + bands;
    if (to > kLastBand) {
      // The band falls off the end of the sheet, so its cells are released and leave the count.
      len_ -= stored_count(*slot.band);
      continue;
    }
    const std::size_t at = to < 0 ? 0 : slot_lower_bound(static_cast<std::uint32_t>(to));
    // A band that would land above the first row is not whole either. Its cells join the loose
    // ones and are dropped in the last loop.
    bool whole = to >= 0 && (at == bands_.size() || bands_[at].index != to);
    if (whole && holds_groups(*slot.band)) {
      std::size_t dropped = 0;
      whole = band_make_mut(slot.band).move_columns_from(0, delta, 0, groups, dropped);
    }
    if (!whole) {
      const std::size_t before = loose.size();
      const std::uint32_t base = slot.index * kBandRows;
      // Uses the old row numbers, which relies on a refused move_columns_from leaving the cells
      // where they were.
      band_make_mut(slot.band).take_rect(base, base + kBandRows - 1, 0, core::kLastCol, loose);
      // These cells leave the count here and are counted again by set if their new place is on the
      // sheet.
      len_ -= loose.size() - before;
      continue;
    }
    slot.index = static_cast<std::uint32_t>(to);
    bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(at), std::move(slot));
  }
  // Loose cells go back last. Written earlier, one could create a band at a number that a whole
  // band is still about to take.
  for (PlacedCell& placed : loose) {
    const std::int64_t to = std::int64_t{placed.row} + delta;
    if (to < 0 || to > core::kLastRow) continue;
    set(static_cast<std::uint32_t>(to), placed.col, std::move(placed.cell));
  }
}

// Every band's columns at or right of `col` are renumbered, their blocks shared; a band that
// cannot be renumbered (a moved column would reach one that stays, or an anchor would leave
// the sheet) moves its cells one by one, as `shift` moves them.
void CellStore::shift_cols_from(std::uint32_t col, std::int64_t delta) {
  if (delta == 0 || col > core::kLastCol) return;
  MovedGroups groups;
  std::vector<PlacedCell> loose;
  for (std::size_t slot = 0; slot < bands_.size();) {
    const Band& shared = *bands_[slot].band;
    // A band with no column at or right of `col` has nothing to move and stays shared.
    if (shared.lower_bound(col) == shared.columns().size()) {
      ++slot;
      continue;
    }
    Band& band = band_make_mut(bands_[slot].band);
    std::size_t dropped = 0;
    if (band.move_columns_from(col, 0, delta, groups, dropped)) {
      // Cells lost with columns that left the sheet are taken off the count.
      len_ -= dropped;
    } else {
      const std::size_t before = loose.size();
      const std::uint32_t base = bands_[slot].index * kBandRows;
      band.take_rect(base, base + kBandRows - 1, col, core::kLastCol, loose);
      len_ -= loose.size() - before;
    }
    if (bands_[slot].band->empty()) {
      bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(slot));
    } else {
      ++slot;
    }
  }
  // Put back after the walk over the bands, because set can insert or erase bands and would upset
  // the slot numbers used there.
  for (PlacedCell& placed : loose) {
    const std::int64_t to = std::int64_t{placed.col} + delta;
    if (to < 0 || to > core::kLastCol) continue;
    set(placed.row, static_cast<std::uint32_t>(to), std::move(placed.cell));
  }
}

void CellStore::shift_rows_in_cols(std::uint32_t col_a, std::uint32_t col_b, std::uint32_t row,
                                   std::int64_t delta) {
  const std::uint32_t first = std::min(col_a, col_b);
  const std::uint32_t last = std::min(std::max(col_a, col_b), core::kLastCol);
  if (delta == 0 || row > core::kLastRow || first > core::kLastCol) return;
  // Goes cell by cell even for multiples of 64 rows, because the bands may also hold columns that
  // must stay. The two column bounds may come in either order.
  shift({{row, first}, {core::kLastRow, last}}, delta, 0);
}

// The sideways counterpart of shift_rows_in_cols: cells at or right of `col` move within the given
// rows, whose bounds may come in either order and are cut to the sheet.
void CellStore::shift_cols_in_rows(std::uint32_t row_a, std::uint32_t row_b, std::uint32_t col,
                                   std::int64_t delta) {
  const std::uint32_t first = std::min(row_a, row_b);
  const std::uint32_t last = std::min(std::max(row_a, row_b), core::kLastRow);
  if (delta == 0 || col > core::kLastCol || first > core::kLastRow) return;
  shift({{first, col}, {last, core::kLastCol}}, 0, delta);
}

}  // namespace tabulon::model
