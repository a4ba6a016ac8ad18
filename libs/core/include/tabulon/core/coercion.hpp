// Number comparison with the 15-digit tolerance, case-insensitive text ordering, and the
// General text of a number. The coercions themselves are Value members (value.hpp).
//
//   compare_numbers(0.1 + 0.2, 0.3);          // Ordering::Equal
//   format_general_number(1.0 / 3.0);         // "0.333333333333333"
//   compare_text_ignore_case("Apple", "APPLE");  // Ordering::Equal
#pragma once

#include <string>
#include <string_view>

#include "tabulon/core/value.hpp"

namespace tabulon::core {

/// Numbers nearly equal (within 1e-13 relative) compare by their 15-digit roundings,
/// so 0.1 + 0.2 equals 0.3. Not a strict weak ordering for sorting: see sort_key.hpp.
Ordering compare_numbers(double a, double b) noexcept;
/// Orders texts by their characters' full Unicode lowercase forms, code point by code point.
Ordering compare_text_ignore_case(std::string_view a, std::string_view b);

/// The General form of a number: at most 15 significant digits, fixed notation from 1e-9
/// up to 1e15, otherwise scientific ("1E+15"); zero, infinities and NaN give "0".
std::string format_general_number(double x);
/// Scientific form with `digits` significant digits, trailing mantissa zeros removed:
/// "1.23456789012346E+18", "1E-10", "-2.5E+20".
std::string format_scientific(double x, int digits);
/// x rounded to 15 significant digits; zero, infinities and NaN unchanged.
double round_to_15_digits(double x) noexcept;
/// Removes trailing zeros after a "." and then a trailing "."; "-0" becomes "0".
std::string trim_decimal_zeros(std::string text);

}  // namespace tabulon::core
