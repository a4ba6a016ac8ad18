// The one rule for matching sheet, table and defined names: ASCII case folding.
//
//   eq_ignore_ascii_case("Sheet1", "SHEET1");   // true
//   eq_ignore_ascii_case("Straße", "STRASSE");  // false: lengths differ
//   ascii_lower("Data!A1");                     // "data!a1"
#pragma once

#include <string>
#include <string_view>

namespace tabulon::model {

/// True when both texts have the same byte length and equal bytes after
/// mapping A-Z to a-z; every other byte (all of a non-ASCII character) must
/// match exactly.
[[nodiscard]] bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

/// The text with A-Z mapped to a-z and every other byte kept.
[[nodiscard]] std::string ascii_lower(std::string_view text);

/// The text with a-z mapped to A-Z and every other byte kept.
[[nodiscard]] std::string ascii_upper(std::string_view text);

}  // namespace tabulon::model
