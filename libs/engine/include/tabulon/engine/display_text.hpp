// What a sheet's cells read as: the text under the number format, the grid's text, the
// editor's start text and the tab-separated copy text; plus the process-wide cache of
// parsed number formats.
//
//   std::string shown = display::cell_text(workbook, sheet, 0, 0);     // "15-Mar-23"
//   std::string edit = display::edit_text(workbook, sheet, 0, 0);      // "2023-03-15"
//   std::string tsv = display::range_text_tsv(workbook, 0, *core::RangeRef::parse_a1("A1:B2"));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::display {

/// Entries the parsed-format cache holds before the next insertion empties it.
inline constexpr std::size_t kFormatCacheLimit = 4'096;
/// Copy text stops growing past this many cells (after clipping to the used range).
inline constexpr std::uint64_t kCopyCellLimit = 2'000'000;
inline constexpr std::uint32_t kCopyBlockRows = 2'000;
inline constexpr std::uint32_t kCopyBlockCols = 1'000;

/// The effective style of a cell: its own (even 0), else its row's, else its column's,
/// else style 0; an index past the style table gives the first style.
[[nodiscard]] const model::Style& cell_style(const model::Workbook& workbook, const model::Sheet& sheet,
                                             std::uint32_t row, std::uint32_t col) noexcept;

/// The shared parse of a number-format code, from the process-wide cache.
[[nodiscard]] numfmt::NumberFormatPtr parsed_number_format(std::string_view code);
/// Entries in the process-wide cache now.
[[nodiscard]] std::size_t parsed_format_cache_size();

/// The value rendered under the code in the workbook's date system; a repeat fill
/// becomes one blank, the colour is dropped.
[[nodiscard]] std::string format_value(const model::Workbook& workbook, const core::Value& value,
                                       std::string_view code);

/// The value shown at the cell (spilled values included) under its effective number format.
[[nodiscard]] std::string cell_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                    std::uint32_t row, std::uint32_t col);

/// Whether the formula behind the cell (or behind the spill area covering it) must not be
/// shown: the sheet is protected and the source's effective style hides formulas.
[[nodiscard]] bool formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet,
                                  std::uint32_t row, std::uint32_t col) noexcept;

/// The grid's text: "=" and the formula when the sheet shows formulas and the formula is
/// not hidden, else `cell_text`.
[[nodiscard]] std::string shown_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                     std::uint32_t row, std::uint32_t col);

/// The text the formula bar and the in-cell editor start from. Dates keep their shown form
/// when it reads back to the same serial, else they read as "yyyy-mm-dd hh:mm:ss".
[[nodiscard]] std::string edit_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                    std::uint32_t row, std::uint32_t col);

/// Tab-separated copy text of a rectangle: hidden rows left out, fields holding a tab, line
/// feed or double quote quoted, every line ending in a line feed. The rectangle is first cut
/// at the bottom and right to the sheet's used range; what is still over `kCopyCellLimit`
/// keeps its top-left `kCopyBlockRows` x `kCopyBlockCols` corner.
[[nodiscard]] std::string range_text_tsv(const model::Workbook& workbook, std::size_t sheet_index,
                                         core::RangeRef range);

}  // namespace tabulon::engine::display
