// Small strict readers shared by the typed-input parsers (private to libs/core).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tabulon/core/ascii.hpp"

namespace tabulon::core::detail {

constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }

/// A standard decimal floating-point number: optional sign, digits with an optional point
/// and fraction (at least one digit), optional exponent. Nothing else, no white space, no
/// "inf"/"nan". Overflow gives an infinity, underflow zero.
std::optional<double> parse_decimal(std::string_view text) noexcept;

/// A signed 64-bit decimal integer: optional "+" or "-", at least one digit, no overflow.
std::optional<std::int64_t> parse_int64(std::string_view text) noexcept;

}  // namespace tabulon::core::detail
