// The clipboard's HTML flavour read as rows of cells: one forward scan, no document tree.
// Only the cells of the first table that has rows are read; a cell's number comes from the
// `x:num` or `sdval` attribute the copying program wrote, its text from its content with
// character references decoded and white space collapsed.
//
//   std::vector<std::vector<HtmlCell>> rows = read_clipboard_html(html);
//   apply_html_number(cell, "1,234.50", &rows[0][0], workbook);   // text that was a number
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// Most bytes of HTML a paste reads.
inline constexpr std::size_t kMaxClipboardHtml = 16'777'216;
/// Most cells one HTML row grows to through colspan fillers.
inline constexpr std::size_t kMaxHtmlRowCells = 16'384;

struct HtmlCell {
  bool has_number = false;
  double number = 0;
  std::string text;
};

/// The rows of the first table with rows; empty when there is none.
[[nodiscard]] std::vector<std::vector<HtmlCell>> read_clipboard_html(std::string_view html);

/// The value of attribute `name` (ASCII case-insensitive) in a tag's attribute text; none
/// when absent or written without a value.
[[nodiscard]] std::optional<std::string_view> html_attribute(std::string_view attributes, std::string_view name);

/// Runs of white space (not the no-break space) become one space; the ends are trimmed.
[[nodiscard]] std::string collapse_whitespace(std::string_view text);

/// Character references decoded; an unknown or unterminated one stays as written.
[[nodiscard]] std::string decode_html_entities(std::string_view text);

/// The number format that renders `x` back to `text`, built from the text's prefix, digits
/// and suffix; none when no such code reproduces it.
[[nodiscard]] std::optional<std::string> infer_number_format(std::string_view text, double x);

/// A pasted text cell becomes the number the HTML recorded for it when the texts agree, its
/// format is not text ("@"), and it holds no formula; a "General" cell also gets the format
/// that shows the number as the text did.
void apply_html_number(model::Cell& cell, std::string_view cell_text, const HtmlCell* html,
                       model::Workbook& workbook);

}  // namespace tabulon::engine
