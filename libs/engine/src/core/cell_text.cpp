/*
 * Turns a cell's value into the text its number format shows, and tells whether a protected sheet
 * hides the cell's formula. Both answers come from the style index the sheet gives for the
 * position, looked up in the workbook's style table.
 */
#include "core/cell_text.hpp"

#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine {

std::string cell_display_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                              std::uint32_t col) {
  const model::Style& style = workbook.styles.get(sheet.style_index_at(row, col));
  const core::Value value = sheet.value_at(row, col);
  if (value.is_empty()) return {};
  numfmt::NumberFormatPtr format = numfmt::cached_number_format(style.number_format());
  numfmt::FormattedText shown =
      numfmt::format_value(value, *format, workbook.date_system == core::DateSystem::D1904);
  const std::size_t pos = shown.fill_pos;
  // The position counts bytes, so a blank must not split a UTF-8 character: in "é" (C3 A9) offset
  // 1 holds A9, which masks to 0x80, and no blank goes in.
  const bool on_boundary =
      pos <= shown.text.size() && (pos == shown.text.size() || (static_cast<unsigned char>(shown.text[pos]) & 0xC0) != 0x80);
  if (shown.fill_char && on_boundary) shown.text.insert(pos, 1, ' ');
  return std::move(shown.text);
}

bool cell_formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                         std::uint32_t col) noexcept {
  if (!sheet.protection) return false;
  const model::Cell* cell = sheet.cell(row, col);
  if (cell == nullptr || !cell->formula) return false;
  return workbook.styles.get(sheet.style_index_at(row, col)).protection.hidden;
}

}  // namespace tabulon::engine
