#include "tabulon/core/sort_key.hpp"

namespace tabulon::core {

// Placeholder bodies: the sort keys land in the next commit.
double number_sort_key(double x) noexcept { return x; }
ValueSortKey ValueSortKey::of(const Value&) { return {}; }
std::weak_ordering operator<=>(const ValueSortKey&, const ValueSortKey&) noexcept {
  return std::weak_ordering::equivalent;
}
Ordering compare_for_sort(const Value&, const Value&) { return Ordering::Equal; }

}  // namespace tabulon::core
