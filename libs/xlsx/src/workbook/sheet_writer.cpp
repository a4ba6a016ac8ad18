// The worksheet part: its elements in the worksheet's order, and the sheet properties, view,
// default sizes and columns before the cell data.

#include "workbook/sheet_writer.hpp"

#include <algorithm>
#include <cmath>

#include "workbook/cell_source.hpp"
#include "workbook/part_writers.hpp"
#include "workbook/worksheet_elements.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

// One past the last zero-based column index; write_cols stops at the first entry that reaches it.
constexpr std::uint32_t kCols = core::kLastCol + 1;

// Halves move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3; the sign is taken
// off first because floor alone would send -2.5 + 0.5 to -2.
double round_half_away(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// An empty map gives 0, which write_sheet_format reads as "no outline" and then leaves the
// attribute out.
std::uint8_t max_outline(const model::LineMap& lines) {
  std::uint8_t level = 0;
  for (const auto& [index, info] : lines) level = std::max(level, info.outline);
  return level;
}

// Columns come in zero-based and inclusive, and the file counts from 1, so 2 to 4 is written as
// min 3, max 5. The width is written even when the run has no size of its own, using the sheet's
// default; customWidth then stays off to tell the two cases apart.
void write_col_run(const model::Sheet& sheet, std::size_t style_count, std::uint32_t first,
                   std::uint32_t last, const model::LineInfo& info, std::string& out) {
  out += "<col min=\"" + std::to_string(first + 1) + "\" max=\"" + std::to_string(last + 1) +
         "\" width=\"" + xml_number(width_from_pixels(info.size.value_or(sheet.default_col_width))) +
         "\"";
  // A style index past the written styles falls back to 0, so the file does not point at a missing
  // format.
  if (info.style)
    out += " style=\"" + std::to_string(*info.style < style_count ? *info.style : 0) + "\"";
  if (info.hidden) out += " hidden=\"1\"";
  if (info.size) out += " customWidth=\"1\"";
  if (info.outline != 0)
    out += " outlineLevel=\"" + std::to_string(std::min<int>(info.outline, 7)) + "\"";
  if (info.collapsed) out += " collapsed=\"1\"";
  out += "/>";
}

}  // namespace

void write_sheet_properties(const model::Sheet& sheet, std::string& out) {
  // With neither child to write the element is left out entirely; otherwise the tab colour has to
  // come before pageSetUpPr, as the schema fixes their order.
  if (!sheet.tab_color && !sheet.print.fit_to) return;
  out += "<sheetPr>";
  if (sheet.tab_color) out += "<tabColor " + color_attrs(*sheet.tab_color) + "/>";
  if (sheet.print.fit_to) out += "<pageSetUpPr fitToPage=\"1\"/>";
  out += "</sheetPr>";
}

// Header names and spilled values are written as cells but are not in the store, so the stored
// bounds are widened by both. Stored cells B2:C3 with a spilled value in D5 give B2:D5; a sheet
// with none of these gives its first cell.
void write_dimension(const model::Sheet& sheet, const PreparedCells& prepared, std::string& out) {
  std::optional<core::RangeRef> box = stored_bounds(sheet);
  auto widen = [&](core::CellRef at) {
    if (!box) {
      box = core::RangeRef::single(at);
      return;
    }
    box->start.row = std::min(box->start.row, at.row);
    box->start.col = std::min(box->start.col, at.col);
    box->end.row = std::max(box->end.row, at.row);
    box->end.col = std::max(box->end.col, at.col);
  };
  for (const auto& [at, name] : prepared.header_names) widen(at);
  for (const auto& [at, value] : prepared.spilled) widen(at);
  out += "<dimension ref=\"" + box.value_or(core::RangeRef::single({0, 0})).to_a1() + "\"/>";
}

// Switches are written only when they differ from the format's defaults, and a zoom outside 10 to
// 400 is dropped rather than clamped. The attributes must all be appended before the tag closes at
// workbookViewId, and a pane has to precede its selection.
void write_sheet_views(const model::Sheet& sheet, bool is_active, std::string& out) {
  out += "<sheetViews><sheetView";
  if (is_active) out += " tabSelected=\"1\"";
  if (!sheet.show_gridlines) out += " showGridLines=\"0\"";
  if (!sheet.show_headings) out += " showRowColHeaders=\"0\"";
  if (sheet.show_formulas) out += " showFormulas=\"1\"";
  if (!sheet.show_zeros) out += " showZeros=\"0\"";
  if (sheet.right_to_left) out += " rightToLeft=\"1\"";
  if (sheet.view == model::ViewMode::PageLayout) out += " view=\"pageLayout\"";
  if (sheet.view == model::ViewMode::PageBreakPreview) out += " view=\"pageBreakPreview\"";
  if (sheet.zoom != 100 && sheet.zoom >= 10 && sheet.zoom <= 400) {
    const std::string z = std::to_string(sheet.zoom);
    out += " zoomScale=\"" + z + "\" zoomScaleNormal=\"" + z + "\"";
  }
  // The pair in freeze holds rows first and columns second; a pair of zeros does not count as
  // frozen.
  const bool frozen = sheet.freeze && (sheet.freeze->first != 0 || sheet.freeze->second != 0);
  if ((sheet.view_top_left.row != 0 || sheet.view_top_left.col != 0) && !sheet.freeze)
    out += " topLeftCell=\"" + sheet.view_top_left.to_a1() + "\"";
  out += " workbookViewId=\"0\">";
  const std::string active = sheet.view_active.to_a1();
  if (frozen) {
    const auto [rows, cols] = *sheet.freeze;
    // The active pane is the scrolling one: below the frozen rows, right of the frozen columns, or
    // both.
    std::string pane = rows != 0 && cols != 0 ? "bottomRight" : rows != 0 ? "bottomLeft" : "topRight";
    out += "<pane";
    if (cols != 0) out += " xSplit=\"" + std::to_string(cols) + "\"";
    if (rows != 0) out += " ySplit=\"" + std::to_string(rows) + "\"";
    // The scrolling pane cannot start inside the frozen area, so the larger of the frozen count
    // and the view's position is used, held to the last row and column. One frozen row and two
    // frozen columns with the view at A1 give C2.
    const core::CellRef top_left{std::min(std::max(rows, sheet.view_top_left.row), core::kLastRow),
                                 std::min(std::max(cols, sheet.view_top_left.col), core::kLastCol)};
    out += " topLeftCell=\"" + top_left.to_a1() + "\" activePane=\"" + pane +
           "\" state=\"frozen\"/><selection pane=\"" + pane + "\" activeCell=\"" + active +
           "\" sqref=\"" + active + "\"/>";
  } else if (const auto& split = sheet.split; split && (split->x > 0 || split->y > 0)) {
    out += "<pane";
    if (split->x > 0) out += " xSplit=\"" + xml_number(split->x) + "\"";
    if (split->y > 0) out += " ySplit=\"" + xml_number(split->y) + "\"";
    out += " topLeftCell=\"" + split->top_left.to_a1() + "\"";
    if (!split->active_pane.empty()) out += " activePane=\"" + split->active_pane + "\"";
    out += "/><selection";
    if (!split->active_pane.empty()) out += " pane=\"" + split->active_pane + "\"";
    out += " activeCell=\"" + active + "\" sqref=\"" + active + "\"/>";
  } else {
    out += "<selection activeCell=\"" + active + "\" sqref=\"" + active + "\"/>";
  }
  out += "</sheetView></sheetViews>";
}

void write_sheet_format(const model::Sheet& sheet, std::string& out) {
  out += "<sheetFormatPr";
  // Sizes are floats, so a difference within 0.01 pixel counts as the default. The row height is
  // written regardless, because the format requires that attribute.
  if (std::fabs(sheet.default_col_width - model::kDefaultColWidth) > 0.01f)
    out += " defaultColWidth=\"" + xml_number(width_from_pixels(sheet.default_col_width)) + "\"";
  out += " defaultRowHeight=\"" + xml_number(points_from_pixels(sheet.default_row_height)) + "\"";
  if (std::fabs(sheet.default_row_height - model::kDefaultRowHeight) > 0.01f)
    out += " customHeight=\"1\"";
  if (std::uint8_t level = max_outline(sheet.rows))
    out += " outlineLevelRow=\"" + std::to_string(level) + "\"";
  if (std::uint8_t level = max_outline(sheet.cols))
    out += " outlineLevelCol=\"" + std::to_string(level) + "\"";
  out += "/>";
}

// Joins neighbouring columns with equal settings into one col element. Equal entries at zero-based
// 2, 3, 4 and 6 give two elements, 3 to 5 and 7 to 7, because the gap at 5 ends the first run.
void write_cols(const model::Sheet& sheet, std::size_t style_count, std::string& out) {
  if (sheet.cols.empty()) return;
  out += "<cols>";
  std::optional<std::uint32_t> first, last;
  const model::LineInfo* run = nullptr;
  for (const auto& [col, info] : sheet.cols) {
    // Stopping here instead of skipping relies on the entries coming in ascending column order, as
    // does the adjacency test below.
    if (col >= kCols) break;
    if (run != nullptr && *last + 1 == col && *run == info) {
      last = col;
      continue;
    }
    if (run != nullptr) write_col_run(sheet, style_count, *first, *last, *run, out);
    first = last = col;
    run = &info;
  }
  // The loop writes a run only when the next one starts, so the last run is still pending here.
  if (run != nullptr) write_col_run(sheet, style_count, *first, *last, *run, out);
  out += "</cols>";
}

// A pixel is 0.75 point, so 20 pixels give 15; negative heights count as 0.
double points_from_pixels(double pixels) {
  return round_half_away(std::max(pixels, 0.0) * 0.75 * 100.0) / 100.0;
}

// Goes through a character count rounded to two decimals, then to a width in steps of 1/256 that
// includes 5 pixels of padding. For 64 pixels the count is 8.43 and the width 9.140625.
double width_from_pixels(float pixels) {
  const float rounded = std::round(std::max(pixels, 0.0f));
  const double px = std::min(static_cast<double>(rounded), 1790.0);
  const double chars =
      px <= 12 ? px / 12 : std::trunc(((px - 5) / 7) * 100 + 0.5) / 100;
  double w = std::trunc(((chars * 7 + 5) / 7) * 256) / 256;
  // Converts the width back to pixels as a check. When that misses, the smallest 1/256 step that
  // reaches the pixel count is taken instead: 0 pixels first gives 182/256, which reads back as 5,
  // so the result becomes 0.
  float back = 0;
  if (w > 0 && std::isfinite(w))
    back = static_cast<float>(std::trunc(((std::min(w, 255.0) * 256 + 18) / 256) * 7));
  if (static_cast<double>(back) != px) w = std::max(std::ceil(px * 256 / 7 - 18), 0.0) / 256;
  return w;
}

XlsxResult<DeflatedEntry> write_sheet_part(const model::Workbook& workbook, std::size_t sheet_index,
                                           bool is_active, PackageWriter& package, Relationships& rels) {
  EntryDeflater deflater(kPartDeflateLevel);
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  // An index without a sheet yields an entry with no content rather than an error.
  if (sheet == nullptr) return std::move(deflater).finish();
  // Has to run before the element loop, since the dimension element ahead of the cell data already
  // needs the header names and spilled values.
  const PreparedCells prepared = prepare_sheet_cells(*sheet, package);

  // The text not yet deflated: the elements before the cell data, the last rows of it and
  // the elements after it.
  std::string out;
  out += kXmlDeclaration;
  out +=
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  WorksheetWriting writing{workbook, sheet_index, *sheet, is_active, prepared, package, rels,
                           cond_format_priorities(*sheet), out, std::nullopt, &deflater};
  // The table's order is the order in the file; kept text for an element goes in ahead of what its
  // writer appends.
  for (const WorksheetElement& element : worksheet_elements()) {
    if (element.kept) out += kept_sheet_element_xml(writing.kept(), package, sheet->name, element.name);
    if (element.write != nullptr) element.write(writing);
  }
  (void)writing.kept();  // kept parts that no element names are written all the same
  out += "</worksheet>";
  // Cell data may already have gone to the deflater in pieces, so this hands over only what is
  // still in the buffer.
  deflater.append(out);
  return std::move(deflater).finish();
}

}  // namespace tabulon::xlsx::detail
