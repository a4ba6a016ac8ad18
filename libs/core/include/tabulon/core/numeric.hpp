// Checked numeric conversions: a plain cast of NaN or an out-of-range double to an integer
// is undefined behaviour, so every such conversion goes through saturating_cast.
//
//   saturating_cast<std::int64_t>(1e300);   // INT64_MAX
//   saturating_cast<std::int32_t>(-2.7);    // -2 (toward zero)
//   saturating_cast<std::uint32_t>(NAN);    // 0
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace tabulon::core {

/// Truncates toward zero; NaN gives 0 and values beyond T's range give its limits.
template <std::integral T>
constexpr T saturating_cast(double x) noexcept {
  if (std::isnan(x)) return T{0};
  // The limits as doubles: the minimum is exact (zero or a power of two); the maximum
  // rounds up to a power of two, so the comparison is >= to stay below it.
  constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double kMaxPlusOne = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (x <= kMin) return std::numeric_limits<T>::min();
  if (x >= kMaxPlusOne) return std::numeric_limits<T>::max();
  return static_cast<T>(std::trunc(x));
}

/// a + b, held at T's limits instead of wrapping.
template <std::integral T>
constexpr T saturating_add(T a, T b) noexcept {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  return std::numeric_limits<T>::max();
}

}  // namespace tabulon::core
