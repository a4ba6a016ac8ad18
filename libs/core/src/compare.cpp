// The total order over values, the tolerant number comparison and caseless text order.
#include <algorithm>
#include <cmath>

#include "tabulon/core/coercion.hpp"
#include "tabulon/core/unicode.hpp"
#include "kind_rank.hpp"
#include "text_scan.hpp"

namespace tabulon::core {
namespace {

template <class T>
constexpr Ordering order_of(const T& a, const T& b) noexcept {
  if (a < b) return Ordering::Less;
  if (b < a) return Ordering::Greater;
  return Ordering::Equal;
}

// The order formulas compare kinds by: an empty value before arrays.
constexpr int kind_class(ValueKind kind) noexcept { return kind_rank(kind, EmptyRank::BeforeArrays); }

// An empty value against a number, text or logical reads as 0, "" or FALSE.
Ordering compare_empty_with(const Value& other) {
  switch (other.kind()) {
    case ValueKind::Number:
      return compare_numbers(0.0, other.as_number());
    case ValueKind::Text:
      return other.as_text().empty() ? Ordering::Equal : Ordering::Less;
    case ValueKind::Bool:
      return other.as_bool() ? Ordering::Less : Ordering::Equal;
    default:
      return order_of(kind_class(ValueKind::Empty), kind_class(other.kind()));
  }
}

constexpr Ordering reverse(Ordering o) noexcept { return static_cast<Ordering>(-static_cast<int>(o)); }

}  // namespace

Ordering compare_numbers(double a, double b) noexcept {
  if (a == b) return Ordering::Equal;
  if (std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * 1e-13) {
    return order_of(round_to_15_digits(a), round_to_15_digits(b));
  }
  return order_of(a, b);
}

Ordering compare_text_ignore_case(std::string_view a, std::string_view b) {
  // ASCII letters map to one ASCII letter each, so the common prefix of plain ASCII is
  // compared in place; the rest goes through the full per-character lowercase mapping.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca >= 0x80 || cb >= 0x80) break;
    const char la = ascii_lower(static_cast<char>(ca));
    const char lb = ascii_lower(static_cast<char>(cb));
    if (la != lb) return la < lb ? Ordering::Less : Ordering::Greater;
  }
  if (i == common) return order_of(a.size(), b.size());
  // UTF-8 byte order is code point order, and string_view compares bytes as unsigned.
  const std::string la = lower_for_ordering(a.substr(i));
  const std::string lb = lower_for_ordering(b.substr(i));
  const int c = std::string_view(la).compare(lb);
  return c < 0 ? Ordering::Less : (c > 0 ? Ordering::Greater : Ordering::Equal);
}

Ordering Value::compare(const Value& a, const Value& b) {
  if (a.kind() == b.kind()) {
    switch (a.kind()) {
      case ValueKind::Number:
        return compare_numbers(a.as_number(), b.as_number());
      case ValueKind::Text:
        return compare_text_ignore_case(a.as_text(), b.as_text());
      case ValueKind::Bool:
        return order_of(a.as_bool(), b.as_bool());
      case ValueKind::Error:
        return order_of(a.as_error().code(), b.as_error().code());
      case ValueKind::Empty:
      case ValueKind::Array:
        return Ordering::Equal;
    }
  }
  if (a.is_empty()) return compare_empty_with(b);
  if (b.is_empty()) return reverse(compare_empty_with(a));
  return order_of(kind_class(a.kind()), kind_class(b.kind()));
}

Ordering Value::compare_empty_last(const Value& a, const Value& b) {
  if (a.is_empty() || b.is_empty()) return order_of(a.is_empty(), b.is_empty());
  if (a.is_error() && b.is_error()) return Ordering::Equal;
  return compare(a, b);
}

}  // namespace tabulon::core
