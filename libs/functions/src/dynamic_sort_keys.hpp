// Sort keys of SORT, SORTBY, GROUPBY and PIVOTBY: every key cell reduced once to its core
// sort key, so that comparisons neither fold case again nor use the tolerant comparison.
//
//   SortTable table(rows, 1);
//   for (std::size_t row = 0; row < rows; ++row) table.set(row, 0, array.at(row, 2));
//   const std::vector<std::size_t> order = table.stable_order({-1});   // descending
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tabulon/core/sort_key.hpp"
#include "tabulon/core/value.hpp"

namespace tabulon::functions::dynamic {

/// Entries with a fixed number of key cells each, and their stable order.
///
/// Per key, in turn: an empty cell sorts after every other cell in both directions (two
/// empty cells tie); errors tie whatever their codes; everything else follows the core sort
/// order (numbers, texts without regard to case, logicals, errors), reversed for a
/// direction of -1. The first key that does not tie decides.
class SortTable {
 public:
  SortTable(std::size_t entries, std::size_t key_count);

  /// Sets key `key` of entry `entry` (a cell that is an array sorts as its first cell).
  void set(std::size_t entry, std::size_t key, const core::Value& cell);

  /// Compares two entries under one direction per key (1 or -1).
  [[nodiscard]] std::weak_ordering compare(std::size_t a, std::size_t b,
                                           std::span<const int> directions) const;

  /// The entries 0 .. n-1 in stable sorted order.
  [[nodiscard]] std::vector<std::size_t> stable_order(std::span<const int> directions) const;

 private:
  std::size_t entries_;
  std::size_t key_count_;
  std::vector<core::ValueSortKey> keys_;  // entry i's key k at i * key_count_ + k
  std::vector<std::uint8_t> empty_;       // the same layout: 1 for an empty cell
};

}  // namespace tabulon::functions::dynamic
