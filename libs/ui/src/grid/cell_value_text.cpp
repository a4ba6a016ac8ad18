/*
 * Looks in the sheet's stored cells first and in its spilled values second, then writes the value
 * it found as General text.
 */
#include "grid/cell_value_text.hpp"

#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {

std::optional<std::string> cell_value_text_general(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                                   const model::Workbook& book) {
  core::Value value;
  const std::optional<model::Cell> cell = sheet.cells.get(row, col);
  // A formula cell counts even while its value is empty, so it hides a spilled value there.
  if (cell && (!cell->value.is_empty() || cell->formula)) {
    value = cell->value;
  } else if (const auto spilled = sheet.spilled_values.find(core::CellRef{row, col});
             spilled != sheet.spilled_values.end()) {
    value = spilled->second;
  } else {
    return std::nullopt;
  }
  return engine::display::format_value(book, value, "General");
}

}  // namespace tabulon::ui
