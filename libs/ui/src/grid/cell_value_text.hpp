// The value shown at a position as the General format writes it: what Ctrl+Shift+' copies from
// the cell above into the cell editor.
//
//   cell_value_text_general(sheet, 0, 1, book);   // "0.5" for =1/2, "TRUE", "#DIV/0!", "45000" for a date
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tabulon::model {
struct Sheet;
struct Workbook;
}  // namespace tabulon::model

namespace tabulon::ui {

/// The General text of the cell's value (a formula's result, never its text), else of a value
/// spilled there; none when nothing shows at the position.
[[nodiscard]] std::optional<std::string> cell_value_text_general(const model::Sheet& sheet, std::uint32_t row,
                                                                 std::uint32_t col, const model::Workbook& book);

}  // namespace tabulon::ui
