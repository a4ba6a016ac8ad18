// The binary search of the approximate lookups (VLOOKUP and HLOOKUP with range_lookup TRUE,
// MATCH 1 and -1, LOOKUP) over any line of items read by position, so that a caller holding
// a range rather than an array of its cells reads only the cells the search probes.
//
//   struct Line { std::size_t size() const; Value operator[](std::size_t i) const; };
//   std::optional<std::size_t> hit = find_sorted_in(Value::number(7), line, false);
//   if (!hit) return Value::error(CellError::NA);
#pragma once

#include <cstddef>
#include <optional>

#include "tabulon/core/value.hpp"

namespace tabulon::functions {

/// Binary search among the items of the lookup value's kind (numbers, texts or logicals;
/// another kind finds nothing) for the last one at or below it (at or above it when
/// descending); an exact hit gives the last of its run of equal items. Items of other kinds
/// are invisible, so unsorted or mixed lines give a fixed, if arbitrary, answer. `Items`
/// has size() and operator[](i) giving a Value or a reference to one.
template <class Items>
[[nodiscard]] std::optional<std::size_t> find_sorted_in(const core::Value& lookup, const Items& items,
                                                        bool descending) {
  using core::Ordering;
  using core::Value;
  using core::ValueKind;
  const ValueKind kind = lookup.kind();
  const bool searchable = kind == ValueKind::Number || kind == ValueKind::Text || kind == ValueKind::Bool;
  if (!searchable || items.size() == 0) return std::nullopt;
  const Ordering below = descending ? Ordering::Greater : Ordering::Less;
  std::size_t lo = 0;
  std::size_t hi = items.size() - 1;
  std::optional<std::size_t> candidate;
  while (lo <= hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    // Items of other kinds are invisible: use the nearest one of the kind at or left of mid.
    std::size_t at = mid + 1;
    while (at > lo && items[at - 1].kind() != kind) --at;
    if (at == lo) {
      lo = mid + 1;
      continue;
    }
    const std::size_t pos = at - 1;
    const Ordering order = Value::compare(items[pos], lookup);
    if (order == Ordering::Equal) {
      std::size_t last = pos;
      while (last + 1 < items.size() && items[last + 1].kind() == kind &&
             Value::compare(items[last + 1], lookup) == Ordering::Equal) {
        ++last;
      }
      return last;
    }
    if (order == below) {
      candidate = pos;
      lo = mid + 1;
    } else {
      if (pos == 0) break;
      hi = pos - 1;
    }
  }
  return candidate;
}

}  // namespace tabulon::functions
