/*
 * Maps pairs of ids to small integer indices, in a growing two-dimensional grid at first and, once
 * that grid would be mostly holes, in a hash table with linear probing. CellIndex starts dense and
 * moves its cells into its PairIndex at most once, when a reshape would pass the size limit, and
 * never moves back. An absent pair reads as kNone, so callers must not store kNone as an index.
 */
#include "cmd/pivot/pivot_index.hpp"

#include <algorithm>

namespace tabulon::engine::pivot {

namespace {

// The second id fills a key's low bits, so masking the raw key would send (1, 5) and (2, 5) to the
// same slot; mixing lets the first id count too.
std::uint64_t mix(std::uint64_t x) noexcept {
  x ^= x >> 31;
  x *= 0x7FB5D329728EA185ULL;
  x ^= x >> 27;
  x *= 0x81DADEF4BC2DD44DULL;
  return x ^ (x >> 33);
}

// Marks a free slot, so the pair (0xFFFFFFFF, 0xFFFFFFFF) must not be used as a key.
constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};

}  // namespace

std::uint32_t PairIndex::find(std::uint64_t key) const noexcept {
  if (entries_.empty()) return kNone;
  const std::size_t mask = entries_.size() - 1;
  for (std::size_t at = mix(key) & mask;; at = (at + 1) & mask) {
    if (entries_[at].key == key) return entries_[at].value;
    if (entries_[at].key == kEmptyKey) return kNone;
  }
}

std::uint32_t PairIndex::find_or_insert(std::uint64_t key, std::uint32_t fresh) {
  // Keeps the table at most half full, so a probe for an absent key meets a free slot and ends:
  // with 64 slots, the 33rd key doubles it to 128.
  if ((size_ + 1) * 2 > entries_.size()) grow();
  const std::size_t mask = entries_.size() - 1;
  for (std::size_t at = mix(key) & mask;; at = (at + 1) & mask) {
    Entry& entry = entries_[at];
    if (entry.key == key) return entry.value;
    if (entry.key == kEmptyKey) {
      entry = {key, fresh};
      ++size_;
      return fresh;
    }
  }
}

void PairIndex::clear() noexcept {
  std::fill(entries_.begin(), entries_.end(), Entry{kEmptyKey, 0});
  size_ = 0;
}

void PairIndex::grow() {
  std::vector<Entry> old(std::max<std::size_t>(entries_.size() * 2, 64), Entry{kEmptyKey, 0});
  old.swap(entries_);
  const std::size_t mask = entries_.size() - 1;
  for (const Entry& entry : old) {
    if (entry.key == kEmptyKey) continue;
    std::size_t at = mix(entry.key) & mask;
    while (entries_[at].key != kEmptyKey) at = (at + 1) & mask;
    entries_[at] = entry;
  }
}

std::uint32_t CellIndex::find(std::uint32_t row, std::uint32_t col) const noexcept {
  if (hashed_) return hash_.find(PairIndex::key(row, col));
  if (row >= rows_ || col >= cols_) return PairIndex::kNone;
  return dense_[std::size_t{row} * cols_ + col];
}

std::uint32_t CellIndex::find_or_insert(std::uint32_t row, std::uint32_t col, std::uint32_t fresh) {
  if (!hashed_ && (row >= rows_ || col >= cols_)) {
    // Doubling keeps copies rare: 4 rows asked for row 4 become 8, asked for row 20 become 21.
    reshape(row >= rows_ ? std::max<std::size_t>(rows_ * 2, row + 1) : rows_,
            col >= cols_ ? std::max<std::size_t>(cols_ * 2, col + 1) : cols_);
  }
  // Tested after the reshape, which may just have given up the grid.
  if (hashed_) {
    const std::uint32_t cell = hash_.find_or_insert(PairIndex::key(row, col), fresh);
    // The count relies on `fresh` being an index that no cell holds yet.
    if (cell == fresh) ++size_;
    return cell;
  }
  std::uint32_t& cell = dense_[std::size_t{row} * cols_ + col];
  if (cell == PairIndex::kNone) {
    cell = fresh;
    ++size_;
  }
  return cell;
}

void CellIndex::reshape(std::size_t rows, std::size_t cols) {
  // A grid of up to a million slots (4 MB) is always fine; past that, one slot in eight used.
  constexpr std::size_t kSmallGrid = std::size_t{1} << 20;
  if (rows * cols > std::max(kSmallGrid, 8 * size_)) {
    // Too sparse for a grid: every cell moves into the pair index for good.
    for (std::size_t r = 0; r < rows_; ++r) {
      for (std::size_t c = 0; c < cols_; ++c) {
        const std::uint32_t cell = dense_[r * cols_ + c];
        if (cell != PairIndex::kNone) {
          hash_.find_or_insert(PairIndex::key(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)), cell);
        }
      }
    }
    dense_ = {};
    hashed_ = true;
    return;
  }
  std::vector<std::uint32_t> grid(rows * cols, PairIndex::kNone);
  for (std::size_t r = 0; r < rows_; ++r) {
    // The stride changes with the column count, so cells are copied row by row.
    std::copy_n(dense_.begin() + static_cast<std::ptrdiff_t>(r * cols_), cols_,
                grid.begin() + static_cast<std::ptrdiff_t>(r * cols));
  }
  dense_ = std::move(grid);
  rows_ = rows;
  cols_ = cols;
}

}  // namespace tabulon::engine::pivot
