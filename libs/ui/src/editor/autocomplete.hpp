// What the editor proposes while an entry is typed: the function names (in the interface's
// language) for the word before the caret, the one text of the column that the entry begins,
// and the signature hint's parameters.
//
//   auto names = candidate_function_names(&book, 0, /*spanish=*/false);  // "ABS", "ACCRINT", …
//   autocomplete_from_column(sheet, 5, 0, "app");                          // "Apple"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {

/// Most rows the column scan reads above, and below, the edited cell.
inline constexpr std::uint32_t kAutoCompleteReach = 5000;

/// The worksheet functions' names in catalogue order, read once for the process.
[[nodiscard]] const std::vector<std::string>& function_names();
/// The names as the interface offers them: Spanish words when Spanish (unless one is a
/// defined or table name), else English.
[[nodiscard]] std::vector<std::string> candidate_function_names(const model::Workbook* book, std::size_t sheet,
                                                                bool spanish);
/// The only text of the block of the column around the cell that the typed text begins
/// (letter case ignored) and is longer than; none when there is none or more than one.
[[nodiscard]] std::optional<std::string> autocomplete_from_column(const model::Sheet& sheet, std::uint32_t row,
                                                                  std::uint32_t col, std::string_view typed);
/// The part of the completion after as many characters as the typed text has.
[[nodiscard]] std::optional<std::string> completion_suffix(std::string_view completion, std::string_view typed);

/// One parameter of the signature hint and whether it is drawn bold.
struct HintPart {
  std::string text;
  bool bold = false;
};
/// The hint's pieces: "NAME(", the parameters each with its separator, ")".
[[nodiscard]] std::vector<HintPart> signature_hint(std::string_view signature, std::size_t argument, bool spanish);

}  // namespace tabulon::ui
