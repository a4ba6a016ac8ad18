/*
 * Orders cell values in two ways: through a key that is built once per value and then compared, or
 * directly from two values. Both look at the rank of the kind first and at the content only when
 * the ranks are equal. Numbers go through number_sort_key on either path, so values that agree
 * after rounding to 15 digits tie. Text is lowercased into the key on one path and handed to
 * compare_text_ignore_case on the other.
 */
#include "tabulon/core/sort_key.hpp"

#include <cmath>

#include "tabulon/core/coercion.hpp"
#include "tabulon/core/unicode.hpp"
#include "kind_rank.hpp"

namespace tabulon::core {
namespace {

// Rank in the sort order: empty cells after everything, arrays before them.
constexpr std::uint8_t sort_rank(ValueKind kind) noexcept { return kind_rank(kind, EmptyRank::Last); }

// Orders number keys with NaN above everything and all NaNs equivalent, so the order stays
// a strict weak ordering even if a NaN slips into a value.
std::weak_ordering order_number_keys(double a, double b) noexcept {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan) {
    if (a_nan && b_nan) return std::weak_ordering::equivalent;
    return a_nan ? std::weak_ordering::greater : std::weak_ordering::less;
  }
  if (a < b) return std::weak_ordering::less;
  if (b < a) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

constexpr Ordering to_ordering(std::weak_ordering o) noexcept {
  if (o < 0) return Ordering::Less;
  if (o > 0) return Ordering::Greater;
  return Ordering::Equal;
}

}  // namespace

double number_sort_key(double x) noexcept {
  if (x == 0.0) return 0.0;  // -0 sorts as 0
  return round_to_15_digits(x);
}

ValueSortKey ValueSortKey::of(const Value& value) {
  ValueSortKey key;
  key.rank_ = sort_rank(value.kind());
  if (value.is_number()) key.number_ = number_sort_key(value.as_number());
  if (value.is_bool()) key.number_ = value.as_bool() ? 1.0 : 0.0;
  if (value.is_text()) key.folded_ = lower_for_ordering(value.as_text());
  return key;
}

std::weak_ordering operator<=>(const ValueSortKey& a, const ValueSortKey& b) noexcept {
  if (a.rank_ != b.rank_) return a.rank_ <=> b.rank_;
  // Rank 1 has to be the one kind_rank gives to text, since only text fills folded_. If the ranks
  // are renumbered, this test must follow. The strings compare as unsigned bytes, which for UTF-8
  // is code point order.
  if (a.rank_ == 1) {
    const int c = std::string_view(a.folded_).compare(b.folded_);
    return c <=> 0;
  }
  return order_number_keys(a.number_, b.number_);
}

Ordering compare_for_sort(const Value& a, const Value& b) {
  const std::uint8_t rank_a = sort_rank(a.kind());
  const std::uint8_t rank_b = sort_rank(b.kind());
  if (rank_a != rank_b) return rank_a < rank_b ? Ordering::Less : Ordering::Greater;
  switch (a.kind()) {
    case ValueKind::Number:
      return to_ordering(order_number_keys(number_sort_key(a.as_number()), number_sort_key(b.as_number())));
    case ValueKind::Text:
      return compare_text_ignore_case(a.as_text(), b.as_text());
    case ValueKind::Bool:
      return a.as_bool() == b.as_bool() ? Ordering::Equal : (a.as_bool() ? Ordering::Greater : Ordering::Less);
    // Other kinds have no content to compare here and tie once their ranks match.
    default:
      return Ordering::Equal;
  }
}

}  // namespace tabulon::core
