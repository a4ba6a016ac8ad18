#include "tabulon/model/cell_store.hpp"

#include <algorithm>
#include <limits>

namespace tabulon::model {

using core::CellRef;
using core::RangeRef;

namespace {

constexpr bool on_sheet(std::uint32_t row, std::uint32_t col) noexcept {
  return row <= core::kLastRow && col <= core::kLastCol;
}

}  // namespace

// ---- reading ---------------------------------------------------------------

std::size_t CellStore::slot_lower_bound(std::uint32_t band_index) const noexcept {
  return static_cast<std::size_t>(
      std::lower_bound(bands_.begin(), bands_.end(), band_index,
                       [](const BandSlot& slot, std::uint32_t wanted) { return slot.index < wanted; }) -
      bands_.begin());
}

const Band* CellStore::band_of(std::uint32_t row) const noexcept {
  const std::uint32_t index = row / kBandRows;
  const std::size_t slot = slot_lower_bound(index);
  return (slot < bands_.size() && bands_[slot].index == index) ? bands_[slot].band.get() : nullptr;
}

const Cell* CellStore::get(std::uint32_t row, std::uint32_t col) const noexcept {
  const Band* band = band_of(row);
  return band ? band->find(row, col) : nullptr;
}

bool CellStore::contains(std::uint32_t row, std::uint32_t col) const noexcept {
  const Cell* cell = get(row, col);
  return cell != nullptr && cell->has_content();
}

std::optional<RangeRef> CellStore::used_range() const noexcept {
  if (bands_.empty()) return std::nullopt;
  std::uint32_t first_col = core::kLastCol;
  std::uint32_t last_col = 0;
  for (const BandSlot& slot : bands_) {
    for (const BandRow& line : slot.band->rows()) {
      first_col = std::min<std::uint32_t>(first_col, line.cols.front());
      last_col = std::max<std::uint32_t>(last_col, line.cols.back());
    }
  }
  const std::uint32_t first_row = bands_.front().band->rows().front().row;
  const std::uint32_t last_row = bands_.back().band->rows().back().row;
  return RangeRef{{first_row, first_col}, {last_row, last_col}};
}

std::vector<CellRef> CellStore::changed_cells(const CellStore& other) const {
  std::vector<CellRef> changed;
  static const Band kNoBand;
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < bands_.size() || b < other.bands_.size()) {
    const Band* band_a = &kNoBand;
    const Band* band_b = &kNoBand;
    if (b == other.bands_.size() || (a < bands_.size() && bands_[a].index < other.bands_[b].index)) {
      band_a = bands_[a++].band.get();
    } else if (a == bands_.size() || other.bands_[b].index < bands_[a].index) {
      band_b = other.bands_[b++].band.get();
    } else {
      band_a = bands_[a++].band.get();
      band_b = other.bands_[b++].band.get();
      if (band_a == band_b) continue;  // still shared: nothing in it changed
    }
    for (const BandRow& line : band_a->rows()) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        const Cell* there = band_b->find(line.row, line.cols[i]);
        if (there == nullptr || !(*there == line.cells[i])) changed.push_back({line.row, line.cols[i]});
      }
    }
    for (const BandRow& line : band_b->rows()) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (band_a->find(line.row, line.cols[i]) == nullptr) changed.push_back({line.row, line.cols[i]});
      }
    }
  }
  return changed;
}

// ---- iteration -------------------------------------------------------------

CellRangeIterator::CellRangeIterator(const CellStore& store, RangeRef range) noexcept
    : slots_(store.bands()), range_(range) {
  const std::uint32_t first = range.start.row / kBandRows;
  const std::uint32_t last = range.end.row / kBandRows;
  auto by_index = [](const BandSlot& slot, std::uint32_t wanted) { return slot.index < wanted; };
  slot_ = static_cast<std::size_t>(
      std::lower_bound(slots_.begin(), slots_.end(), first, by_index) - slots_.begin());
  slot_end_ = static_cast<std::size_t>(
      std::lower_bound(slots_.begin(), slots_.end(), last + 1, by_index) - slots_.begin());
  if (range.start.row > range.end.row || range.start.col > range.end.col) slot_ = slot_end_;
  enter_slot();
  settle();
}

void CellRangeIterator::enter_slot() noexcept {
  if (slot_ >= slot_end_) return;
  const Band& band = *slots_[slot_].band;
  rows_ = band.rows();
  row_ = band.lower_bound(range_.start.row);
  enter_row();
}

void CellRangeIterator::enter_row() noexcept {
  if (row_ >= rows_.size() || rows_[row_].row > range_.end.row) {
    line_ = nullptr;
    cell_ = cell_end_ = 0;
    return;
  }
  line_ = &rows_[row_];
  cell_ = line_->lower_bound(range_.start.col);
  cell_end_ = cell_;
  while (cell_end_ < line_->size() && line_->cols[cell_end_] <= range_.end.col) ++cell_end_;
}

// Moves forward to the next cell inside the range, or to the end.
void CellRangeIterator::settle() noexcept {
  while (slot_ < slot_end_) {
    if (line_ != nullptr) {
      if (cell_ < cell_end_) return;
      ++row_;
      enter_row();
      continue;
    }
    ++slot_;
    enter_slot();
  }
}

CellEntry CellRangeIterator::operator*() const noexcept {
  return {line_->row, line_->cols[cell_], line_->cells[cell_]};
}

CellRangeIterator& CellRangeIterator::operator++() noexcept {
  ++cell_;
  settle();
  return *this;
}

// ---- writing ---------------------------------------------------------------

void CellStore::drop_slot_if_empty(std::size_t slot) {
  if (bands_[slot].band->empty()) bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(slot));
}

void CellStore::set(std::uint32_t row, std::uint32_t col, Cell cell) {
  if (!on_sheet(row, col)) return;  // positions off the sheet never enter the store
  if (cell.is_blank()) {
    remove(row, col);
    return;
  }
  const std::uint32_t index = row / kBandRows;
  std::size_t slot = slot_lower_bound(index);
  if (slot == bands_.size() || bands_[slot].index != index) {
    bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(slot), BandSlot{index, CowPtr<Band>()});
  }
  if (band_make_mut(bands_[slot].band).put(row, col, std::move(cell))) ++len_;
}

Cell* CellStore::get_mut(std::uint32_t row, std::uint32_t col) {
  if (get(row, col) == nullptr) return nullptr;
  const std::size_t slot = slot_lower_bound(row / kBandRows);
  return band_make_mut(bands_[slot].band).find_mut(row, col);
}

std::optional<Cell> CellStore::remove(std::uint32_t row, std::uint32_t col) {
  if (get(row, col) == nullptr) return std::nullopt;
  const std::size_t slot = slot_lower_bound(row / kBandRows);
  std::optional<Cell> taken = band_make_mut(bands_[slot].band).take(row, col);
  drop_slot_if_empty(slot);
  --len_;
  return taken;
}

std::vector<PlacedCell> CellStore::take_range(RangeRef range) {
  std::vector<PlacedCell> taken;
  if (range.start.row > range.end.row || range.start.col > range.end.col) return taken;
  std::size_t slot = slot_lower_bound(range.start.row / kBandRows);
  while (slot < bands_.size() && bands_[slot].index <= range.end.row / kBandRows) {
    // Look before writing, so a band without cells in the range stays shared.
    if (!bands_[slot].band->any_in_rect(range.start.row, range.end.row, range.start.col,
                                        range.end.col)) {
      ++slot;
      continue;
    }
    band_make_mut(bands_[slot].band)
        .take_rect(range.start.row, range.end.row, range.start.col, range.end.col,
                   [&](std::uint32_t row, std::uint32_t col, Cell&& cell) {
                     taken.push_back({row, col, std::move(cell)});
                   });
    if (bands_[slot].band->empty()) {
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
  std::vector<PlacedCell> cells = take_range(moved);
  for (PlacedCell& placed : cells) {
    const std::uint64_t row = static_cast<std::uint64_t>(placed.row) + static_cast<std::uint64_t>(row_delta);
    const std::uint64_t col = static_cast<std::uint64_t>(placed.col) + static_cast<std::uint64_t>(col_delta);
    if (row >= core::kMaxRows || col >= core::kMaxCols) continue;
    set(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), std::move(placed.cell));
  }
}

void CellStore::shift_rows_from(std::uint32_t row, std::int64_t delta) {
  if (delta == 0 || row > core::kLastRow) return;
  shift({{row, 0}, {core::kLastRow, core::kLastCol}}, delta, 0);
}

void CellStore::shift_cols_from(std::uint32_t col, std::int64_t delta) {
  if (delta == 0 || col > core::kLastCol) return;
  shift({{0, col}, {core::kLastRow, core::kLastCol}}, 0, delta);
}

void CellStore::shift_rows_in_cols(std::uint32_t col_a, std::uint32_t col_b, std::uint32_t row,
                                   std::int64_t delta) {
  const std::uint32_t first = std::min(col_a, col_b);
  const std::uint32_t last = std::min(std::max(col_a, col_b), core::kLastCol);
  if (delta == 0 || row > core::kLastRow || first > core::kLastCol) return;
  shift({{row, first}, {core::kLastRow, last}}, delta, 0);
}

void CellStore::shift_cols_in_rows(std::uint32_t row_a, std::uint32_t row_b, std::uint32_t col,
                                   std::int64_t delta) {
  const std::uint32_t first = std::min(row_a, row_b);
  const std::uint32_t last = std::min(std::max(row_a, row_b), core::kLastRow);
  if (delta == 0 || col > core::kLastCol || first > core::kLastRow) return;
  shift({{first, col}, {last, core::kLastCol}}, 0, delta);
}

}  // namespace tabulon::model
