// The binary searches of the approximate lookups (VLOOKUP and HLOOKUP with range_lookup TRUE,
// MATCH 1 and -1, LOOKUP; XLOOKUP and XMATCH with search mode 2 or -2) over any line of
// items read by position, so that a caller holding a range rather than an array of its
// cells reads only the cells the search probes.
//
//   struct Line { std::size_t size() const; Value operator[](std::size_t i) const; };
//   std::optional<std::size_t> hit = find_sorted_in(Value::number(7), line, false);
//   if (!hit) return Value::error(CellError::NA);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tabulon/core/value.hpp"
#include "tabulon/functions/wildcard.hpp"

namespace tabulon::functions {

namespace detail {

// The search of find_sorted_in with `order_of(item)` comparing an item of the lookup value's
// kind with it.
template <class Items, class OrderOf>
std::optional<std::size_t> find_sorted_by(core::ValueKind kind, const Items& items, bool descending,
                                          const OrderOf& order_of) {
  using core::Ordering;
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
    const Ordering order = order_of(items[pos]);
    if (order == Ordering::Equal) {
      std::size_t last = pos;
      while (last + 1 < items.size() && items[last + 1].kind() == kind &&
             order_of(items[last + 1]) == Ordering::Equal) {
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

}  // namespace detail

/// Binary search among the items of the lookup value's kind (numbers, texts or logicals;
/// another kind finds nothing) for the last one at or below it (at or above it when
/// descending); an exact hit gives the last of its run of equal items. Items of other kinds
/// are invisible, so unsorted or mixed lines give a fixed, if arbitrary, answer. Texts compare
/// as texts, wildcards or not. `Items` has size() and operator[](i) giving a Value or a
/// reference to one.
template <class Items>
[[nodiscard]] std::optional<std::size_t> find_sorted_in(const core::Value& lookup, const Items& items,
                                                        bool descending) {
  using core::Ordering;
  using core::Value;
  using core::ValueKind;
  const ValueKind kind = lookup.kind();
  const bool searchable = kind == ValueKind::Number || kind == ValueKind::Text || kind == ValueKind::Bool;
  if (!searchable || items.size() == 0) return std::nullopt;
  return detail::find_sorted_by(kind, items, descending,
                                [&](const Value& item) { return Value::compare(item, lookup); });
}

/// The binary search of XLOOKUP and XMATCH (search mode 2, or -2 when descending) for match
/// mode 0 (equal), -1 (equal or the next smaller) or 1 (equal or the next larger). It halves
/// over the whole line in the order of all kinds; an empty item never counts as ordered
/// before the lookup value. Of several equal items, match mode 0 and an ascending line give
/// the first, -1 and 1 on a descending line the last. An empty lookup value (an argument
/// left out) equals the empty items, which trail every filled one.
template <class Items>
[[nodiscard]] std::optional<std::size_t> find_binary_in(const core::Value& lookup, const Items& items,
                                                        std::int64_t match_mode, bool descending) {
  using core::Ordering;
  using core::Value;
  const std::size_t n = items.size();
  // How many leading items satisfy `pred`, for items that satisfy it in a prefix.
  const auto halving_count = [&](auto pred) -> std::size_t {
    if (n == 0) return 0;
    const auto holds = [&](std::size_t i) {
      const Value& item = items[i];
      return !item.is_empty() && pred(item);
    };
    std::size_t base = 0;
    std::size_t size = n;
    while (size > 1) {
      const std::size_t half = size / 2;
      const std::size_t mid = base + half;
      if (holds(mid)) base = mid;
      size -= half;
    }
    return base + (holds(base) ? 1 : 0);
  };
  const bool empty_lookup = lookup.is_empty();
  const auto order = [&](const Value& item) {
    return empty_lookup ? (descending ? Ordering::Greater : Ordering::Less) : Value::compare(item, lookup);
  };
  const auto equal_at = [&](std::size_t i) {
    const Value& item = items[i];
    if (empty_lookup) return item.is_empty();
    return !item.is_empty() && order(item) == Ordering::Equal;
  };
  // Ascending: lower = items below, upper = items at or below. Descending mirrors it.
  const Ordering before = descending ? Ordering::Greater : Ordering::Less;
  const std::size_t lower = halving_count([&](const Value& v) { return order(v) == before; });
  const std::size_t upper = halving_count([&](const Value& v) {
    const Ordering o = order(v);
    return o == before || o == Ordering::Equal;
  });
  const bool has_equal = lower < n && equal_at(lower);
  const auto at_lower = [&]() -> std::optional<std::size_t> {
    if (lower < n) return lower;
    return std::nullopt;
  };
  const auto before_upper = [&]() -> std::optional<std::size_t> {
    if (upper >= 1) return upper - 1;
    return std::nullopt;
  };
  if (empty_lookup && has_equal) return lower;
  switch (match_mode) {
    case 0:
      if (has_equal) return lower;
      return std::nullopt;
    case -1:
      if (descending) return has_equal ? before_upper() : at_lower();
      return has_equal ? lower : before_upper();
    default:  // 1
      return descending ? before_upper() : at_lower();
  }
}

}  // namespace tabulon::functions
