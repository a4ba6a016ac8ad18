// The two lookups of the pivot computation's hot loop: a pair of 32-bit ids to an index by
// open addressing, and (row node, column node) to a cell, a grid while that pays.
//
//   PairIndex index;  index.find_or_insert(PairIndex::key(3, 7), 0);   // 0, stored
//   CellIndex cells;  cells.find_or_insert(2, 1, 5);                    // 5, stored
//   cells.find(2, 1);                                                   // 5
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabulon::engine::pivot {

/// Maps a pair of 32-bit ids to a 32-bit index: open addressing, for the hot loop.
class PairIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  [[nodiscard]] static std::uint64_t key(std::uint32_t a, std::uint32_t b) noexcept {
    return (std::uint64_t{a} << 32) | b;
  }
  [[nodiscard]] std::uint32_t find(std::uint64_t key) const noexcept;
  /// The index stored for the key, storing `fresh` first when there is none.
  std::uint32_t find_or_insert(std::uint64_t key, std::uint32_t fresh);
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  /// Forgets every key, keeping the room made for them.
  void clear() noexcept;

 private:
  struct Entry {
    std::uint64_t key;
    std::uint32_t value;
  };
  void grow();
  std::vector<Entry> entries_;  // key and value side by side: one cache line per probe
  std::size_t size_ = 0;
};

/// Maps (row node, column node) to a cell: a dense grid while it is small or at least one
/// slot in eight of it is used, a pair index from then on.
class CellIndex {
 public:
  [[nodiscard]] std::uint32_t find(std::uint32_t row, std::uint32_t col) const noexcept;
  std::uint32_t find_or_insert(std::uint32_t row, std::uint32_t col, std::uint32_t fresh);
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

 private:
  void reshape(std::size_t rows, std::size_t cols);
  std::vector<std::uint32_t> dense_;  // row * cols_ + col -> cell, kNone when absent
  std::size_t rows_ = 0, cols_ = 0;
  bool hashed_ = false;
  PairIndex hash_;
  std::size_t size_ = 0;
};

}  // namespace tabulon::engine::pivot
