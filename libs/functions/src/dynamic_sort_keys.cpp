// Precomputed sort keys and the stable sort over them.
#include "dynamic_sort_keys.hpp"

#include <algorithm>
#include <numeric>

namespace tabulon::functions::dynamic {

// Every flag starts at 0, so an entry that set never reached is not treated as empty; it compares
// by its default-constructed key.
SortTable::SortTable(std::size_t entries, std::size_t key_count)
    : entries_(entries), key_count_(key_count), keys_(entries * key_count), empty_(entries * key_count, 0) {}

void SortTable::set(std::size_t entry, std::size_t key, const core::Value& cell) {
  const core::Value* v = &cell;
  while (v->is_array()) v = &v->as_array().data().front();  // arrays are never empty
  const std::size_t at = entry * key_count_ + key;
  keys_[at] = core::ValueSortKey::of(*v);
  // Emptiness is kept apart from the key because compare must place it last in both directions,
  // which a reversible key order could not express.
  empty_[at] = v->is_empty() ? 1 : 0;
}

std::weak_ordering SortTable::compare(std::size_t a, std::size_t b,
                                      std::span<const int> directions) const {
  const std::size_t base_a = a * key_count_;
  const std::size_t base_b = b * key_count_;
  // The loop runs over directions, not key_count_: a shorter span compares only the leading keys,
  // and a longer one would read into the next entry's slots.
  for (std::size_t key = 0; key < directions.size(); ++key) {
    const bool empty_a = empty_[base_a + key] != 0;
    const bool empty_b = empty_[base_b + key] != 0;
    if (empty_a || empty_b) {
      if (empty_a && empty_b) continue;
      // Returned before the direction is applied, so a descending sort still puts empty cells
      // last.
      return empty_a ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    const std::weak_ordering order = keys_[base_a + key] <=> keys_[base_b + key];
    if (order == std::weak_ordering::equivalent) continue;
    // Comparing 0 with the ordering flips it: greater becomes less.
    return directions[key] < 0 ? 0 <=> order : order;
  }
  return std::weak_ordering::equivalent;
}

std::vector<std::size_t> SortTable::stable_order(std::span<const int> directions) const {
  std::vector<std::size_t> order(entries_);
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (entries_ < 2) return order;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return compare(a, b, directions) < 0;
  });
  return order;
}

}  // namespace tabulon::functions::dynamic
