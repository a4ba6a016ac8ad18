// Sheet cells as HTML with inline CSS: a whole page for saving, and a bare table for the
// clipboard's HTML flavour.
//
//   auto page = html::export_document(workbook, 0);          // "<!doctype html>…"
//   auto table = html_range_table(workbook, 0, range, plain.size());   // or nothing
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

namespace html {

/// Rows a page may hold.
inline constexpr std::uint64_t kMaxPageRows = 100'001;

/// The sheet as a complete page; empty text for a sheet index past the last.
[[nodiscard]] EngineResult<std::string> export_document(const model::Workbook& workbook, std::size_t sheet);
/// The CSS declarations of one cell: weight, style, colour, background, alignment.
[[nodiscard]] std::string cell_css(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                                   std::uint32_t col);
/// "&", "<", ">" and the double quote as entities.
[[nodiscard]] std::string escape_text(std::string_view text);

}  // namespace html

/// Most bytes of the clipboard's HTML table (and of the plain text it goes with).
inline constexpr std::size_t kClipboardHtmlBudget = 4'194'304;
/// Most cells the clipboard's HTML table shows.
inline constexpr std::uint64_t kClipboardHtmlCells = 10'000;

/// The range as a bare HTML table, or nothing when it is too large for the clipboard.
[[nodiscard]] std::optional<std::string> html_range_table(const model::Workbook& workbook, std::size_t sheet,
                                                          core::RangeRef range, std::size_t plain_text_bytes);

}  // namespace tabulon::engine
