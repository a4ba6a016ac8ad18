// The Spanish words the formula bar shows for a few common functions and the logicals;
// stored formulas always use the English words.
//
//   localize_function_name(true, "sum");        // "SUMA"
//   delocalize_function_name(true, "sumar.si"); // "SUMIF"
//   parse_localized_bool("verdadero");          // true
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabulon::formula {

/// The Spanish word for an English table word (ASCII case ignored) when `spanish`; else `word`.
std::string localize_function_name(bool spanish, std::string_view word);
/// The English word for a Spanish table word (ASCII case ignored) when `spanish`; else `word`.
std::string delocalize_function_name(bool spanish, std::string_view word);
/// VERDADERO gives true, FALSO false (ASCII case ignored); anything else nothing.
std::optional<bool> parse_localized_bool(std::string_view word) noexcept;

}  // namespace tabulon::formula
