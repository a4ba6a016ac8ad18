// Formulas between their stored English form and the form the interface shows and accepts:
// Spanish function words, ";" between arguments, "," as decimal comma and "\" between array
// columns when the interface is Spanish, and user-defined functions without "_xludf.".
// Defined names and table names are never converted.
//
//   localize_formula_text("=SUM(A1,B1)", true, &book, 0);        // "=SUMA(A1;B1)"
//   delocalize_input("=SUMA(1;2", true, &book, 0, 0, 0);          // "=SUM(1,2)"
//   function_signature("SUMA", true);                             // "SUMA(número1; [número2]; ...)"
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {

/// Whether the text holds "_xludf." (ASCII case ignored).
[[nodiscard]] bool contains_xludf(std::string_view text);
/// A formula with "_xludf." removed from its function names; other text unchanged.
[[nodiscard]] std::string strip_xludf(std::string_view text, bool spanish);
/// The text to show for a stored cell text; a formula that cannot be converted is shown as stored.
[[nodiscard]] std::string localize_formula_text(std::string_view text, bool spanish, const model::Workbook* book,
                                                std::size_t sheet);
/// The text an edit the engine asked for begins with: "=NAME(" has only its name converted.
[[nodiscard]] std::string localize_formula_for_edit(std::string_view seed, bool spanish, const model::Workbook* book,
                                                    std::size_t sheet);
/// The text to store for an entry, or why it cannot be read.
[[nodiscard]] std::expected<std::string, std::string> delocalize_input(std::string_view text, bool spanish,
                                                                       const model::Workbook* book, std::size_t sheet,
                                                                       std::uint32_t row, std::uint32_t col);
/// The call pattern the hint shows, by the function's English or (when Spanish) Spanish name.
[[nodiscard]] std::optional<std::string> function_signature(std::string_view name, bool spanish);
/// The one-line description of a function.
[[nodiscard]] std::optional<std::string> function_description(std::string_view name, bool spanish);
/// Whether the word is a defined name (the sheet's scope first) or a table name of the workbook.
[[nodiscard]] bool is_workbook_name(const model::Workbook* book, std::size_t sheet, std::string_view word);

}  // namespace tabulon::ui
