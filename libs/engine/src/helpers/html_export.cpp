/*
 * Turns a sheet's cells into HTML tables with inline CSS, as a full page from export_document or
 * as a bare table from html_range_table. Both walk the rows in order, leave out hidden ones, and
 * ask span_at at each position whether a cell is written there and with which span. The style then
 * comes from cell_css and the text from cell_text, with markup characters turned into entities.
 * The page is limited by its row count and fails with an error, while the clipboard table is
 * limited by cells and bytes and is simply not returned.
 */
#include "helpers/html_export.hpp"

#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine {
namespace {

constexpr std::string_view kFonts = "font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt";

// The cell text: "=" and the formula when the sheet shows formulas, else the display text.
std::string cell_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  if (sheet.show_formulas) {
    const auto cell = sheet.cells.get(row, col);
    // A hidden formula falls through to the display text, so showing formulas doesn't put it into
    // the HTML.
    if (cell && cell->formula && !display::formula_hidden(workbook, sheet, row, col))
      return display::shown_text(workbook, sheet, row, col);
  }
  return display::cell_text(workbook, sheet, row, col);
}

// Bounds are inclusive at both ends, and the first merge in the list that holds the position wins.
const core::RangeRef* merge_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  for (const auto& merge : sheet.merges)
    if (row >= merge.start.row && row <= merge.end.row && col >= merge.start.col && col <= merge.end.col)
      return &merge;
  return nullptr;
}

// The span text at a position: none outside merges, nothing written off the anchor.
std::optional<std::string> span_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                   const core::RangeRef* clip) {
  const core::RangeRef* found = merge_at(sheet, row, col);
  // An empty string and nullopt mean different things to the callers: the first writes a td
  // without span attributes, the second writes no td at all.
  if (!found) return std::string();
  core::RangeRef merge = *found;
  // A merge that reaches past the copied range is cut to it, or its spans would count rows and
  // columns the table doesn't have. A merge B2:D5 in a copied range C3:F9 becomes C3:D5, with
  // rowspan 3 and colspan 2.
  if (clip) {
    merge.start.row = std::max(merge.start.row, clip->start.row);
    merge.start.col = std::max(merge.start.col, clip->start.col);
    merge.end.row = std::min(merge.end.row, clip->end.row);
    merge.end.col = std::min(merge.end.col, clip->end.col);
  }
  // Hidden rows get no tr, so the rowspan counts visible rows only and the td goes into the first
  // visible one. For a merge over rows 2 to 5 with row 2 hidden, it is written in row 3 with
  // rowspan 3.
  std::optional<std::uint32_t> anchor;
  std::uint32_t visible = 0;
  for (std::uint32_t r = merge.start.row; r <= merge.end.row; ++r) {
    if (sheet.row_hidden(r)) continue;
    if (!anchor) anchor = r;
    ++visible;
  }
  if (!anchor || row != *anchor || col != merge.start.col) return std::nullopt;
  return " rowspan=\"" + std::to_string(visible) + "\" colspan=\"" +
         std::to_string(merge.end.col - merge.start.col + 1) + "\"";
}

}  // namespace

namespace html {

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the bytes, so the ampersand of an entity just written is not escaped again. The
  // bytes of multi-byte UTF-8 characters are all above 0x7F and pass through unchanged.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string cell_css(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                     std::uint32_t col) {
  const model::Style& style = display::cell_style(workbook, sheet, row, col);
  std::string css;
  if (style.font.bold) css += "font-weight:bold;";
  if (style.font.italic) css += "font-style:italic;";
  if (const auto hex = style.font.color.to_hex(workbook.theme)) css += "color:" + *hex + ";";
  // Any pattern is shown as a plain background in the fill's foreground colour; the pattern itself
  // is not drawn.
  if (style.fill.pattern != model::PatternType::None) {
    if (const auto hex = style.fill.fg.to_hex(workbook.theme)) css += "background:" + *hex + ";";
  }
  switch (style.align.h) {
    case model::HAlign::Left: css += "text-align:left;"; break;
    case model::HAlign::Center: css += "text-align:center;"; break;
    case model::HAlign::Right: css += "text-align:right;"; break;
    // Every alignment without a case of its own ends here and goes by the value: numbers right,
    // everything else left.
    default: css += sheet.value_at(row, col).is_number() ? "text-align:right;" : "text-align:left;";
  }
  return css;
}

EngineResult<std::string> export_document(const model::Workbook& workbook, std::size_t sheet_index) {
  if (sheet_index >= workbook.sheets.size()) return std::string();
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  std::string out = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escape_text(sheet.name) +
                    "</title><style>table{border-collapse:collapse;" + std::string(kFonts) +
                    "}td{border:1px solid #d4d4d4;padding:2px 4px;white-space:nowrap}</style></head><body><table>";
  if (const auto used = sheet.used_range()) {
    // Both ends are included, hence the plus one. Hidden rows count toward the limit although they
    // are not written.
    const std::uint64_t rows = used->end.row - used->start.row + 1ULL;
    if (rows > kMaxPageRows) {
      return std::unexpected(failed_error_from_str("the sheet is too tall for a web page (" + std::to_string(rows) +
                                                   " rows, at most " + std::to_string(kMaxPageRows) +
                                                   "). Save as .xlsx or CSV instead."));
    }
    for (std::uint32_t row = used->start.row; row <= used->end.row; ++row) {
      if (sheet.row_hidden(row)) continue;
      out += "<tr>";
      for (std::uint32_t col = used->start.col; col <= used->end.col; ++col) {
        const auto span = span_at(sheet, row, col, nullptr);
        if (!span) continue;
        out += "<td style=\"" + cell_css(workbook, sheet, row, col) + "\"" + *span + ">" +
               escape_text(cell_text(workbook, sheet, row, col)) + "</td>";
      }
      out += "</tr>";
    }
  }
  out += "</table></body></html>";
  return out;
}

}  // namespace html

std::optional<std::string> html_range_table(const model::Workbook& workbook, std::size_t sheet_index,
                                            core::RangeRef range, std::size_t plain_text_bytes) {
  const std::uint64_t cells =
      (range.end.row - range.start.row + 1ULL) * (range.end.col - range.start.col + 1ULL);
  // A range above the copy limit is first cut to a block at its top left corner, kept inside the
  // sheet. The cells are then counted again, because the clipboard limit applies to the block that
  // is left.
  if (cells > display::kCopyCellLimit) {
    range.end.row = std::min<std::uint32_t>(range.start.row + display::kCopyBlockRows - 1, core::kMaxRows - 1);
    range.end.col = std::min<std::uint32_t>(range.start.col + display::kCopyBlockCols - 1, core::kMaxCols - 1);
  }
  const std::uint64_t cut = (range.end.row - range.start.row + 1ULL) * (range.end.col - range.start.col + 1ULL);
  if (plain_text_bytes > kClipboardHtmlBudget || cut > kClipboardHtmlCells || sheet_index >= workbook.sheets.size())
    return std::nullopt;
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  std::string out;
  bool over = false;
  // Appends a piece only while the total stays within the budget. Once over is set the loops stop
  // and the text is thrown away, so tags left open at that point don't matter.
  auto put = [&](std::string_view piece) {
    if (out.size() + piece.size() > kClipboardHtmlBudget) over = true;
    else out += piece;
  };
  put("<table style=\"border-collapse:collapse;" + std::string(kFonts) + "\">");
  for (std::uint32_t row = range.start.row; row <= range.end.row && !over; ++row) {
    if (sheet.row_hidden(row)) continue;
    put("<tr>");
    for (std::uint32_t col = range.start.col; col <= range.end.col && !over; ++col) {
      const auto span = span_at(sheet, row, col, &range);
      if (!span) continue;
      put("<td style=\"border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;");
      put(html::cell_css(workbook, sheet, row, col));
      put("\"" + *span + ">");
      const std::string text = cell_text(workbook, sheet, row, col);
      // Escapes here rather than through escape_text, so that line breaks become br and a very
      // long text stops at the budget.
      for (std::size_t i = 0; i < text.size() && !over; ++i) {
        switch (text[i]) {
          case '&': put("&amp;"); break;
          case '<': put("&lt;"); break;
          case '>': put("&gt;"); break;
          case '"': put("&quot;"); break;
          case '\r':
            // CR LF is one line break, so its LF is skipped; a lone CR also gives one br.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            put("<br>");
            break;
          case '\n': put("<br>"); break;
          default: put(std::string_view(&text[i], 1));
        }
      }
      put("</td>");
    }
    put("</tr>");
  }
  put("</table>");
  if (over) return std::nullopt;
  return out;
}

}  // namespace tabulon::engine
