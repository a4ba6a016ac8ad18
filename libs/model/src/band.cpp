#include "tabulon/model/band.hpp"

#include <algorithm>

namespace tabulon::model {

std::size_t BandRow::lower_bound(std::uint32_t col) const noexcept {
  return static_cast<std::size_t>(
      std::lower_bound(cols.begin(), cols.end(), col,
                       [](std::uint16_t stored, std::uint32_t wanted) { return stored < wanted; }) -
      cols.begin());
}

const Cell* BandRow::find(std::uint32_t col) const noexcept {
  const std::size_t i = lower_bound(col);
  return (i < cols.size() && cols[i] == col) ? &cells[i] : nullptr;
}

std::size_t Band::lower_bound(std::uint32_t row) const noexcept {
  return static_cast<std::size_t>(
      std::lower_bound(rows_.begin(), rows_.end(), row,
                       [](const BandRow& stored, std::uint32_t wanted) { return stored.row < wanted; }) -
      rows_.begin());
}

const BandRow* Band::find_row(std::uint32_t row) const noexcept {
  const std::size_t i = lower_bound(row);
  return (i < rows_.size() && rows_[i].row == row) ? &rows_[i] : nullptr;
}

const Cell* Band::find(std::uint32_t row, std::uint32_t col) const noexcept {
  const BandRow* line = find_row(row);
  return line ? line->find(col) : nullptr;
}

Cell* Band::find_mut(std::uint32_t row, std::uint32_t col) noexcept {
  const std::size_t r = lower_bound(row);
  if (r == rows_.size() || rows_[r].row != row) return nullptr;
  BandRow& line = rows_[r];
  const std::size_t i = line.lower_bound(col);
  return (i < line.cols.size() && line.cols[i] == col) ? &line.cells[i] : nullptr;
}

bool Band::put(std::uint32_t row, std::uint32_t col, Cell cell) {
  const std::size_t r = lower_bound(row);
  if (r == rows_.size() || rows_[r].row != row) {
    BandRow line;
    line.row = row;
    line.cols.push_back(static_cast<std::uint16_t>(col));
    line.cells.push_back(std::move(cell));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(r), std::move(line));
    return true;
  }
  BandRow& line = rows_[r];
  const std::size_t i = line.lower_bound(col);
  if (i < line.cols.size() && line.cols[i] == col) {
    line.cells[i] = std::move(cell);
    return false;
  }
  line.cols.insert(line.cols.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::uint16_t>(col));
  line.cells.insert(line.cells.begin() + static_cast<std::ptrdiff_t>(i), std::move(cell));
  return true;
}

std::optional<Cell> Band::take(std::uint32_t row, std::uint32_t col) {
  const std::size_t r = lower_bound(row);
  if (r == rows_.size() || rows_[r].row != row) return std::nullopt;
  BandRow& line = rows_[r];
  const std::size_t i = line.lower_bound(col);
  if (i == line.cols.size() || line.cols[i] != col) return std::nullopt;
  Cell taken = std::move(line.cells[i]);
  line.cols.erase(line.cols.begin() + static_cast<std::ptrdiff_t>(i));
  line.cells.erase(line.cells.begin() + static_cast<std::ptrdiff_t>(i));
  if (line.cols.empty()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(r));
  return taken;
}

bool Band::any_in_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                       std::uint32_t last_col) const noexcept {
  for (std::size_t r = lower_bound(first_row); r < rows_.size() && rows_[r].row <= last_row; ++r) {
    const BandRow& line = rows_[r];
    const std::size_t i = line.lower_bound(first_col);
    if (i < line.cols.size() && line.cols[i] <= last_col) return true;
  }
  return false;
}

}  // namespace tabulon::model
