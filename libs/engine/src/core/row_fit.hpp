// Row heights fitted to their cells after an edit, and the text-width estimate it uses.
//
//   autofit_row_after_edit(txn.workbook, 0, 4);      // row 5 of the first sheet
//   float w = estimate_text_width("Total", 11.0f, true);
//   sheet.rows.contains(4);                          // only when the row needs a height
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// Tallest automatic row height, in pixels.
inline constexpr float kMaxAutoRowHeight = 546.0f;

/// Approximate width in pixels (96 per inch) of a text in a font of `size_pt` points.
[[nodiscard]] float estimate_text_width(std::string_view text, float size_pt, bool bold) noexcept;

/// Sets or clears the automatic height of one row from its stored cells; rows with a
/// height set by the user are left alone. Copies the sheet on first write.
void autofit_row_after_edit(model::Workbook& workbook, std::size_t sheet, std::uint32_t row);

/// The factor that turns `estimate_text_width` into the width the grid draws a text at: column
/// widths count digits of the workbook's normal font, 7 pixels each, and cell text is drawn to
/// that measure.
[[nodiscard]] float column_text_scale(const model::Workbook& workbook) noexcept;

/// Widens a column of the default width to show the number (or date) just typed into the
/// cell, which would otherwise show as "#"; a column with a width of its own is left alone.
void widen_column_for_entry(model::Workbook& workbook, std::size_t sheet, std::uint32_t row, std::uint32_t col);

/// The rows of the sheet, ascending, whose stored cells can need more than the default
/// height (a wrapped or larger-font style, a text with a line break); every other row's
/// automatic height is the default. Makes no group member's formula.
[[nodiscard]] std::vector<std::uint32_t> rows_needing_fit(const model::Workbook& workbook, const model::Sheet& sheet);

}  // namespace tabulon::engine
