// A hash table whose items sit in one dense array (in insertion order, until an erase
// moves the last item into the hole), indexed by an open-addressing slot array. Iterating
// is a walk over an array, a lookup touches one slot run and one item, and a table of up
// to kLinearLimit items has no slot array at all (a linear scan beats hashing there).
//
//   DenseTable<CellKey, SetTraits<CellKey>> seen;
//   seen.insert(key);              // false when already there
//   for (const CellKey& k : seen.items()) use(k);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "tabulon/core/result.hpp"

namespace tabulon::calc {

/// Traits of a set: the item is its own key, hashed by std::hash.
template <class T>
struct SetTraits {
  using Key = T;
  static const Key& key(const T& item) noexcept { return item; }
  static std::uint64_t hash(const Key& key) noexcept { return std::hash<T>{}(key); }
};

/// Traits of a map item `struct { K key; V value; }`.
template <class Item, class K>
struct MapTraits {
  using Key = K;
  static const Key& key(const Item& item) noexcept { return item.key; }
  static std::uint64_t hash(const Key& key) noexcept { return std::hash<K>{}(key); }
};

template <class Item, class Traits>
class DenseTable {
 public:
  using Key = typename Traits::Key;

  std::size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  std::span<const Item> items() const noexcept { return items_; }
  /// Items for changing their non-key parts.
  std::span<Item> items() noexcept { return items_; }

  const Item* find(const Key& key) const noexcept {
    const std::size_t idx = index_of(key);
    return idx == kNone ? nullptr : &items_[idx];
  }
  Item* find(const Key& key) noexcept {
    const std::size_t idx = index_of(key);
    return idx == kNone ? nullptr : &items_[idx];
  }
  bool contains(const Key& key) const noexcept { return index_of(key) != kNone; }

  /// Adds the item unless its key is present; true when added.
  bool insert(Item item) {
    if (index_of(Traits::key(item)) != kNone) return false;
    append(std::move(item));
    return true;
  }
  /// The item of the key, made by `make()` when absent.
  template <class Make>
  Item& find_or_insert(const Key& key, Make&& make) {
    const std::size_t idx = index_of(key);
    if (idx != kNone) return items_[idx];
    append(make());
    return items_.back();
  }

  /// Removes the key's item; true when there was one. Moves the last item into its place.
  bool erase(const Key& key) { return take_index(index_of(key), nullptr); }
  /// Removes the key's item into `out`; false (and `out` untouched) when absent.
  bool take(const Key& key, Item& out) { return take_index(index_of(key), &out); }

  void clear() noexcept {
    items_.clear();
    slots_.clear();
  }
  void reserve(std::size_t count) {
    items_.reserve(count);
    if (count > kLinearLimit) grow_slots(count);
  }
  /// A table of items whose keys are known to be distinct; the slots are built once.
  static DenseTable from_distinct(std::vector<Item> items) {
    DenseTable table;
    table.items_ = std::move(items);
    if (table.items_.size() > kLinearLimit) table.grow_slots(table.items_.size());
    return table;
  }
  /// Hands out the items (insertion order unless erases happened) and empties the table.
  std::vector<Item> release() noexcept {
    slots_.clear();
    return std::exchange(items_, {});
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kLinearLimit = 8;

  // A slot is 0 when free, else (low 32 bits of the hash) << 32 | (item index + 1). The
  // home position comes from the stored hash bits, so slots move without rehashing items.
  static std::uint64_t make_slot(std::uint64_t hash, std::size_t idx) noexcept {
    return (hash & 0xFFFF'FFFFULL) << 32 | (static_cast<std::uint64_t>(idx) + 1);
  }
  static std::size_t slot_index(std::uint64_t slot) noexcept {
    return static_cast<std::size_t>((slot & 0xFFFF'FFFFULL) - 1);
  }
  static std::size_t slot_home(std::uint64_t slot) noexcept {
    return static_cast<std::size_t>(slot >> 32);
  }

  std::size_t mask() const noexcept { return slots_.size() - 1; }

  std::size_t index_of(const Key& key) const noexcept {
    if (slots_.empty()) {
      for (std::size_t idx = 0; idx < items_.size(); ++idx) {
        if (Traits::key(items_[idx]) == key) return idx;
      }
      return kNone;
    }
    const std::uint64_t hash = Traits::hash(key) & 0xFFFF'FFFFULL;
    for (std::size_t pos = hash & mask();; pos = (pos + 1) & mask()) {
      const std::uint64_t slot = slots_[pos];
      if (slot == 0) return kNone;
      if (slot >> 32 == hash && Traits::key(items_[slot_index(slot)]) == key)
        return slot_index(slot);
    }
  }

  void place(std::uint64_t slot) noexcept {
    for (std::size_t pos = slot_home(slot) & mask();; pos = (pos + 1) & mask()) {
      if (slots_[pos] == 0) {
        slots_[pos] = slot;
        return;
      }
    }
  }

  void grow_slots(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    if (capacity <= slots_.size()) return;
    slots_.assign(capacity, 0);
    for (std::size_t idx = 0; idx < items_.size(); ++idx) {
      place(make_slot(Traits::hash(Traits::key(items_[idx])), idx));
    }
  }

  void append(Item item) {
    TB_DCHECK(items_.size() < 0xFFFF'FFFFULL, "dense table full");
    items_.push_back(std::move(item));
    const std::size_t idx = items_.size() - 1;
    if (slots_.empty()) {
      if (items_.size() > kLinearLimit) grow_slots(items_.size());
      return;
    }
    if (items_.size() * 2 > slots_.size()) {
      grow_slots(items_.size());  // places every item, the new one included
      return;
    }
    place(make_slot(Traits::hash(Traits::key(items_[idx])), idx));
  }

  std::size_t slot_of_index(const Key& key, std::size_t idx) const noexcept {
    const std::uint64_t hash = Traits::hash(key) & 0xFFFF'FFFFULL;
    for (std::size_t pos = hash & mask();; pos = (pos + 1) & mask()) {
      if (slot_index(slots_[pos]) == idx) return pos;
    }
  }

  // Backward-shift deletion: later members of the probe run move up so no lookup stops early.
  void free_slot(std::size_t pos) noexcept {
    std::size_t hole = pos;
    for (std::size_t next = (hole + 1) & mask(); slots_[next] != 0; next = (next + 1) & mask()) {
      const std::size_t home = slot_home(slots_[next]) & mask();
      const bool movable =
          hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
      if (movable) {
        slots_[hole] = slots_[next];
        hole = next;
      }
    }
    slots_[hole] = 0;
  }

  bool take_index(std::size_t idx, Item* out) {
    if (idx == kNone) return false;
    const std::size_t last = items_.size() - 1;
    if (!slots_.empty()) {
      free_slot(slot_of_index(Traits::key(items_[idx]), idx));
      if (idx != last) {
        const std::size_t pos = slot_of_index(Traits::key(items_[last]), last);
        slots_[pos] = make_slot(slots_[pos] >> 32, idx);
      }
    }
    if (out != nullptr) *out = std::move(items_[idx]);
    if (idx != last) items_[idx] = std::move(items_[last]);
    items_.pop_back();
    return true;
  }

  std::vector<Item> items_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace tabulon::calc
