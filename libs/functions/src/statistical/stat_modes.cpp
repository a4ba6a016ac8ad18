// The modes of a number list: a count per distinct number, found through an open-addressing
// hash table so that a list of n numbers costs O(n) whatever the number of distinct values.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "stat_core.hpp"

namespace tabulon::functions::stat {
namespace {

struct ModeEntry {
  double value;       // as first seen (-0 stays -0; it is one value with 0)
  std::size_t count;
};

// Numerically equal numbers hash alike: -0 is hashed as 0.
std::uint64_t number_hash(double x) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x == 0.0 ? 0.0 : x);
  return (bits ^ (bits >> 31)) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

std::vector<double> modes_of(std::span<const double> xs) {
  std::vector<ModeEntry> entries;  // in order of first appearance
  std::size_t capacity = 16;       // power of two, at least twice the list length
  while (capacity < xs.size() * 2) capacity <<= 1;
  const int shift = 64 - std::countr_zero(capacity);
  const std::size_t mask = capacity - 1;
  std::vector<std::size_t> slots(capacity, 0);  // entry index + 1; 0 is free

  for (double x : xs) {
    if (std::isnan(x)) continue;  // equal to nothing, so never a mode
    std::size_t slot = static_cast<std::size_t>(number_hash(x) >> shift);
    while (true) {
      const std::size_t held = slots[slot];
      if (held == 0) {
        entries.push_back({x, 1});
        slots[slot] = entries.size();
        break;
      }
      if (entries[held - 1].value == x) {
        ++entries[held - 1].count;
        break;
      }
      slot = (slot + 1) & mask;
    }
  }

  std::size_t most = 0;
  for (const ModeEntry& entry : entries) most = std::max(most, entry.count);
  std::vector<double> modes;
  if (most < 2) return modes;
  for (const ModeEntry& entry : entries) {
    if (entry.count == most) modes.push_back(entry.value);
  }
  return modes;
}

}  // namespace tabulon::functions::stat
