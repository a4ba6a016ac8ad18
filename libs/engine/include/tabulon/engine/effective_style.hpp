// The combined look of a cell: its own style with the style of a covering table and the
// conditional formats laid over it, and the one colour the grid paints behind it.
//
//   TableStyleSpec spec = table_style_spec("TableStyleMedium2");
//   CondFormatCache cache;
//   CellLook look = effective_style_with_conditional(workbook, 0, sheet, 4, 1, &cache);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tabulon/engine/cond_format_eval.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// The colour scheme of a built-in table style.
struct TableStyleSpec {
  std::optional<model::Color> header_font_color;  ///< for header cells with Auto font colour
  std::optional<model::Color> header_fill;
  std::optional<model::Color> band_fill;      ///< first band: even data rows or even columns
  std::optional<model::Color> band_fill_alt;  ///< second band, and unbanded data cells
  std::optional<model::Color> header_border;  ///< thin bottom border of the header row
  std::optional<model::Color> totals_border;  ///< double top border of the totals row
  bool header_bold = true;
  friend bool operator==(const TableStyleSpec&, const TableStyleSpec&) = default;
};

/// A cell's look for drawing and exports.
struct CellLook {
  model::Style style;
  std::optional<CondFormatResult> conditional;  ///< none when not asked for
  std::optional<model::Rgb8> display_fill;      ///< the background the grid paints
};

/// The family ("Light", "Medium", "Dark") and number of a table style name, with an
/// optional "TableStyle" prefix; unreadable names give ("Medium", 2).
struct TableStyleName {
  std::string_view family;
  std::uint32_t number = 2;
};
[[nodiscard]] TableStyleName parse_table_style_name(std::string_view name) noexcept;

/// The scheme of a table style by name; computed, never looked up.
[[nodiscard]] TableStyleSpec table_style_spec(std::string_view name) noexcept;

namespace style {
/// The style of a cell inside `table`: the cell's effective style with the table style's
/// header, band, totals and column emphasis laid over it.
[[nodiscard]] model::Style effective_style(const model::Workbook& workbook, std::size_t sheet_index,
                                           const model::Table& table, std::uint32_t row, std::uint32_t col);
}  // namespace style

/// The cell's style with the first covering table's formatting and, given a cache, the
/// conditional formats laid over it; plus the display fill.
[[nodiscard]] CellLook effective_style_with_conditional(const model::Workbook& workbook, std::size_t sheet_index,
                                                        const model::Sheet& sheet, std::uint32_t row,
                                                        std::uint32_t col, CondFormatCache* cache);

}  // namespace tabulon::engine
