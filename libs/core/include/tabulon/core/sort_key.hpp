// Sorting values: a strict weak ordering that agrees with Value::compare_empty_last
// (numbers < texts < logicals < errors < arrays < empty; errors all equal), safe for
// std::sort and std::stable_sort, unlike the tolerant Value::compare.
//
//   std::stable_sort(values.begin(), values.end(), ValueSortLess{});
//   std::vector<ValueSortKey> keys;  // precomputed: keys compare without case mapping again
//   keys.push_back(ValueSortKey::of(v));
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "tabulon/core/value.hpp"

namespace tabulon::core {

/// The number as it orders in sorts: rounded to 15 significant digits, -0 as 0 (NaN stays
/// NaN; the sort order puts it above every number). Equal keys are the numbers that
/// compare_numbers calls equal.
double number_sort_key(double x) noexcept;

/// A value reduced to what orders it: a rank, a number key and the lowercase text.
class ValueSortKey {
 public:
  /// The key of a value.
  static ValueSortKey of(const Value& value);

  friend std::weak_ordering operator<=>(const ValueSortKey& a, const ValueSortKey& b) noexcept;
  friend bool operator==(const ValueSortKey& a, const ValueSortKey& b) noexcept {
    return (a <=> b) == std::weak_ordering::equivalent;
  }

 private:
  std::uint8_t rank_ = 0;  // 0 number, 1 text, 2 logical, 3 error, 4 array, 5 empty
  double number_ = 0.0;    // number key, or 0/1 for a logical
  std::string folded_;     // text in lowercase form
};

/// Three-way comparison for sorting: a strict weak ordering, empty last, errors equal.
Ordering compare_for_sort(const Value& a, const Value& b);

/// compare_for_sort as a less-than predicate for the standard sorts.
struct ValueSortLess {
  bool operator()(const Value& a, const Value& b) const { return compare_for_sort(a, b) == Ordering::Less; }
};

}  // namespace tabulon::core
