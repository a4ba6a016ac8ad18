// What a cell shows under its number format, for measuring rows.
#pragma once

#include <cstdint>
#include <string>

#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// The shown value of the cell rendered under its effective number format; a repeat
/// fill becomes one blank.
[[nodiscard]] std::string cell_display_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                            std::uint32_t row, std::uint32_t col);

/// The cell's formula is hidden from view: a formula cell whose style hides formulas on a
/// protected sheet.
[[nodiscard]] bool cell_formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet,
                                       std::uint32_t row, std::uint32_t col) noexcept;

}  // namespace tabulon::engine
