// The worksheet's elements before its cell data: the tab colour, the view, the default sizes
// and the columns.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "workbook/records/sheet_records.hpp"
#include "workbook/styles_reader.hpp"
#include "tabulon/core/cell_ref.hpp"

namespace tabulon::xlsx {

namespace {

// Turns a width in characters into whole pixels at 7 pixels a character, cutting the fraction off.
// Widths above 255 count as 255. For example, 9.140625 gives (2340 + 18) / 256 * 7 = 64.47, so 64.
// A tiny positive width such as 0.05 comes out as 0.
float column_pixels(double width) {
  return static_cast<float>(std::trunc(((std::min(width, 255.0) * 256 + 18) / 256) * 7));
}

}  // namespace

// The colour is resolved against `ctx.palette` here, so the palette has to be filled in first.
// Without a `tabColor` the sheet's own value stays.
void read_sheet_properties(const XmlElement& el, WorkbookReadContext& ctx, model::Sheet& sheet) {
  if (const XmlElement* tab = el.child("tabColor")) sheet.tab_color = read_color(*tab, ctx.palette);
}

// Compares widths with `sheet.default_col_width`, so `read_format` has to have run on the same
// sheet. Where two elements overlap, the later one kept overwrites the earlier.
void read_cols(const XmlElement& cols, WorkbookReadContext& ctx, model::Sheet& sheet) {
  for (const XmlElement& col : cols.children) {
    if (col.name != "col") continue;
    auto min = col.attr_u32("min");
    auto max = col.attr_u32("max");
    // The file counts columns from 1 and `kLastCol` from 0, hence the + 1. Refusing a `min` of 0
    // also keeps `*min - 1` below from wrapping round.
    if (!min || !max || *min < 1 || *min > core::kLastCol + 1 || *min > *max) continue;
    const std::uint32_t last = std::min(*max, core::kLastCol + 1);
    model::LineInfo info;
    if (col.attr_raw("width")) {
      auto w = attr_f64_first(col, "width");
      // A width that is present but unreadable, zero or negative becomes 0 pixels, not the
      // default.
      const float px = w && *w > 0 ? column_pixels(*w) : 0.0f;
      if (is_true(col, "customWidth") || px != sheet.default_col_width) info.size = px;
    }
    info.hidden = is_true(col, "hidden");
    info.collapsed = is_true(col, "collapsed");
    info.outline = static_cast<std::uint8_t>(std::min<std::uint32_t>(col.attr_u32("outlineLevel").value_or(0), 7));
    // An index outside the map, or one mapped to style 0, leaves the style unset.
    if (auto s = col.attr_u32("style"); s && *s < ctx.style_map.size() && ctx.style_map[*s] != 0)
      info.style = ctx.style_map[*s];
    const bool own_width = info.size && *info.size != sheet.default_col_width;
    // An element that changes nothing adds no entries, which matters when one element spans
    // thousands of columns. `customWidth` at exactly the default width is not enough to keep it.
    if (!info.hidden && !info.style && info.outline == 0 && !info.collapsed && !own_width) continue;
    // From 1-based inclusive to 0-based: `min` 2 and `max` 4 fill columns 1, 2 and 3.
    for (std::uint32_t c = *min - 1; c < last; ++c) sheet.cols[c] = info;
  }
}

void read_format(const XmlElement& fmt, model::Sheet& sheet) {
  if (auto h = attr_f64_first(fmt, "defaultRowHeight"); h && *h > 0) {
    // Points to pixels at 4/3: 15 becomes 20, and the cap of 409.5 becomes 546.
    const float px = static_cast<float>(std::min(*h, 409.5) * 4 / 3);
    if (px > 0) sheet.default_row_height = px;
  }
  // A readable `defaultColWidth` rules out `baseColWidth`, even when it is not positive and so
  // sets nothing.
  if (auto w = attr_f64_first(fmt, "defaultColWidth")) {
    if (*w > 0)
      if (float px = column_pixels(*w); px > 0) sheet.default_col_width = px;
  } else if (auto base = attr_f64_first(fmt, "baseColWidth")) {
    const double c = std::clamp(*base, 0.0, 255.0);
    // Seven pixels a character plus 5, rounded up to a multiple of 8: a base of 8 gives 61, so 64.
    sheet.default_col_width = static_cast<float>(std::ceil((c * 7 + 5) / 8) * 8);
  }
}

void read_view(const XmlElement& views, model::Sheet& sheet) {
  const XmlElement* view = views.child("sheetView");
  if (view == nullptr) return;
  // These three are on unless the attribute reads as false; the two after them are off unless it
  // reads as true.
  sheet.show_gridlines = !is_false(*view, "showGridLines");
  sheet.show_headings = !is_false(*view, "showRowColHeaders");
  sheet.show_zeros = !is_false(*view, "showZeros");
  sheet.show_formulas = is_true(*view, "showFormulas");
  sheet.right_to_left = is_true(*view, "rightToLeft");
  const auto mode = view->attr_raw("view");
  sheet.view = mode == std::optional<std::string_view>("pageBreakPreview") ? model::ViewMode::PageBreakPreview
               : mode == std::optional<std::string_view>("pageLayout")     ? model::ViewMode::PageLayout
                                                                           : model::ViewMode::Normal;
  // Clamped before narrowing to 16 bits: 65636 would otherwise wrap to 100 instead of becoming
  // 400.
  if (auto zoom = view->attr_u32("zoomScale")) sheet.zoom = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(*zoom, 10, 400));
  if (auto top = view->attr_raw("topLeftCell"))
    if (auto p = core::parse_cell_prefix(*top); p && p->rest.empty()) sheet.view_top_left = {p->row, p->col};
  // Declared outside the pane block because the choice of selection below needs it too.
  std::optional<std::string_view> active_pane;
  if (const XmlElement* pane = view->child("pane")) {
    active_pane = pane->attr_raw("activePane");
    const auto state = pane->attr_raw("state");
    if (state == std::optional<std::string_view>("frozen") || state == std::optional<std::string_view>("frozenSplit")) {
      const double xs = attr_f64_first(*pane, "xSplit").value_or(0);
      const double ys = attr_f64_first(*pane, "ySplit").value_or(0);
      // In a frozen pane the splits are counts of columns and rows, so fractions are dropped: 2.9
      // freezes 2.
      const auto cols = static_cast<std::uint32_t>(std::clamp(std::trunc(xs), 0.0, double(core::kLastCol)));
      const auto rows = static_cast<std::uint32_t>(std::clamp(std::trunc(ys), 0.0, double(core::kLastRow)));
      if (cols != 0 || rows != 0) {
        sheet.freeze = std::pair{rows, cols};
        // Read after the view's own `topLeftCell`, which it replaces when it parses.
        if (auto top = pane->attr_raw("topLeftCell"))
          if (auto cell = core::CellRef::parse_a1(*top)) sheet.view_top_left = *cell;
      }
    } else if (!state || state == std::optional<std::string_view>("split")) {
      // Split panes: the split in twentieths of a point, kept for saving.
      const double xs = std::clamp(attr_f64_first(*pane, "xSplit").value_or(0), 0.0, 1e7);
      const double ys = std::clamp(attr_f64_first(*pane, "ySplit").value_or(0), 0.0, 1e7);
      if (xs > 0 || ys > 0) {
        model::SplitView split{xs, ys, {}, {}};
        if (auto top = pane->attr_raw("topLeftCell"))
          if (auto cell = core::CellRef::parse_a1(*top)) split.top_left = *cell;
        static constexpr std::string_view kPanes[] = {"bottomRight", "bottomLeft", "topRight", "topLeft"};
        // An unknown pane name is not stored in the split, though it still takes part in matching
        // selections below.
        if (active_pane && std::find(std::begin(kPanes), std::end(kPanes), *active_pane) != std::end(kPanes))
          split.active_pane = std::string(*active_pane);
        sheet.split = std::move(split);
      }
    }
  }
  const XmlElement* chosen = nullptr;
  const XmlElement* last = nullptr;
  for (const XmlElement& sel : view->children) {
    if (sel.name != "selection") continue;
    last = &sel;
    if (chosen != nullptr) continue;
    // The first selection for the active pane wins, or the first naming no pane when none is
    // active. `last` goes on being updated as the fallback when nothing matches.
    if (active_pane ? sel.attr_raw("pane") == active_pane : !sel.attr_raw("pane")) chosen = &sel;
  }
  if (chosen == nullptr) chosen = last;
  if (chosen != nullptr)
    if (auto active = chosen->attr_raw("activeCell"))
      if (auto cell = core::CellRef::parse_a1(*active)) sheet.view_active = *cell;
}

}  // namespace tabulon::xlsx
