// The Page Layout view's paper layout, kept per document version and sheet record: building
// one walks the sheet's pagination, so it is built only when the sheet changes or the view
// scrolls past its last pages, and then in steps well beyond what is in view.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/paper_view.hpp"

namespace tabulon::ui {
namespace {

// Holds one paper layout in app.paper_view together with the document, version, sheet index and
// sheet record it was built from, and hands it out while all of these still match. One path grows
// the layout until it reaches a given cell, the other until it reaches the end of the view; both
// build past what is asked so that small moves need no rebuild. A finished layout is const and
// shared, so replacing it leaves pointers already handed out intact.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

// Works in 64 bits so that v + step - 1 cannot wrap. With a step of 512, 513 gives 1024, while 512
// and 0 stay as they are.
std::uint32_t round_up(std::uint32_t v, std::uint32_t step) {
  const std::uint64_t up = (static_cast<std::uint64_t>(v) + step - 1) / step * step;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(up, std::numeric_limits<std::uint32_t>::max()));
}

bool cache_valid(const PaperViewState& s, const engine::Document& doc, std::size_t sheet, const model::Workbook& book) {
  if (!s.layout || s.document != doc.id || s.version != doc.version || s.sheet != sheet) return false;
  if (sheet >= book.sheets.size()) return false;
  // The record is held weakly, so the cache does not keep an old sheet alive. Locking it first
  // means that a new record at a freed record's address is not taken for the old one.
  const auto held = s.record.lock();
  return held && held.get() == book.sheets[sheet].get();
}

bool covers(const page::PaperLayout& p, std::uint32_t row, std::uint32_t col) {
  // The second member of a page band is its last row or column. A complete axis covers any index,
  // even one beyond its last page.
  const bool rows = p.rows_complete || (!p.row_pages.empty() && p.row_pages.back().second >= row);
  const bool cols = p.cols_complete || (!p.col_pages.empty() && p.col_pages.back().second >= col);
  return rows && cols;
}

void store(PaperViewState& s, const engine::Document& doc, std::size_t sheet, const model::Workbook& book,
           page::PaperLayout layout) {
  // The keys and the layout are replaced together; cache_valid would otherwise pair a layout with
  // the wrong version or sheet.
  s.document = doc.id;
  s.version = doc.version;
  s.sheet = sheet;
  s.record = book.sheets[sheet].share();
  s.layout = std::make_shared<const page::PaperLayout>(std::move(layout));
  ++s.builds;
}

const engine::Document* active_doc(App& app) {
  auto doc = app.engine.active_document();
  return doc ? *doc : nullptr;
}

}  // namespace

float paper_zoom(std::uint16_t sheet_zoom, float print_scale) noexcept {
  // A sheet at 100% gives 0.8, and one at 150% with a print scale of 0.5 gives 1.5 * 0.8 * 0.5 =
  // 0.6. A print scale that is not finite counts as 1, since clamping would let NaN through.
  const float zoom = std::clamp(static_cast<float>(sheet_zoom) / 100.0f, 0.1f, 4.0f);
  const float scale = std::isfinite(print_scale) ? std::clamp(print_scale, 0.1f, 4.0f) : 1.0f;
  return std::max(zoom * 0.8f * scale, 0.001f);
}

void paper_layout_for_active_sheet(App& app, const model::Workbook& book, std::size_t sheet, std::uint32_t row,
                                   std::uint32_t col) {
  const engine::Document* doc = active_doc(app);
  if (!doc) return;
  PaperViewState& s = app.paper_view;
  const bool valid = cache_valid(s, *doc, sheet, book);
  if (valid && covers(*s.layout, row, col)) return;
  std::uint32_t min_row = row, min_col = col;
  // A rebuild for one axis must not shrink the other. If the layout reaches row 500 and cell row
  // 20, column 40 lies past its columns, the new one is asked for row 564 and column 48.
  if (valid) {
    if (!s.layout->row_pages.empty()) min_row = std::max(min_row, s.layout->row_pages.back().second);
    if (!s.layout->col_pages.empty()) min_col = std::max(min_col, s.layout->col_pages.back().second);
  }
  std::optional<page::PaperLayout> built =
      page::PaperLayout::build(book, sheet, saturating_add(min_row, 64), saturating_add(min_col, 8));
  // When the build fails, the former layout and its keys stay.
  if (built) store(s, *doc, sheet, book, std::move(*built));
}

std::shared_ptr<const page::PaperLayout> paper_layout_for_view(App& app, const model::Workbook& book,
                                                               std::size_t sheet_index, const model::Sheet& sheet,
                                                               float width, float height, float scroll_x,
                                                               float scroll_y) {
  const engine::Document* doc = active_doc(app);
  if (!doc || sheet_index >= book.sheets.size()) return nullptr;
  PaperViewState& s = app.paper_view;
  std::shared_ptr<const page::PaperLayout> layout = cache_valid(s, *doc, sheet_index, book) ? s.layout : nullptr;
  // After an edit of the same sheet the old layout still tells how far the view reaches, so
  // the new one is built once, to that size.
  std::shared_ptr<const page::PaperLayout> guide = layout;
  if (!guide && s.layout && s.document == doc->id && s.sheet == sheet_index) guide = s.layout;
  // With nothing to go by, a smallest layout is built first, just for its scale and line offsets;
  // the checks below then decide whether it reaches far enough.
  if (!guide) {
    std::optional<page::PaperLayout> built = page::PaperLayout::build(book, sheet_index, 0, 0);
    if (!built) return nullptr;
    store(s, *doc, sheet_index, book, std::move(*built));
    layout = guide = s.layout;
  }
  const float z = paper_zoom(sheet.zoom, guide->scale);
  // The sheet's own offsets have no margins or gaps: this over-estimates what is in view.
  const auto needed = [&](const model::LineOffsets& lines, float view, float scroll, std::uint32_t last) {
    // Screen points become sheet pixels: a view of 800 at zoom 0.8, scrolled by 200, ends at 1000
    // + 200 = 1200. A negative result counts as 0.
    const double at = std::max(static_cast<double>(view) / z + scroll, 0.0);
    return std::min(saturating_add(lines.index_at(at), 1), last);
  };
  const std::uint32_t rows = needed(guide->row_lines, height, scroll_y, core::kLastRow);
  const std::uint32_t cols = needed(guide->col_lines, width, scroll_x, core::kLastCol);
  const bool short_rows =
      layout && !layout->rows_complete && (layout->row_pages.empty() || layout->row_pages.back().second < rows);
  const bool short_cols =
      layout && !layout->cols_complete && (layout->col_pages.empty() || layout->col_pages.back().second < cols);
  // The layout is null here after an edit, when only the guide was left. Steps of 512 rows and 32
  // columns keep scrolling from rebuilding each frame: a need for row 600 asks for row 1024.
  if (!layout || short_rows || short_cols) {
    std::optional<page::PaperLayout> built =
        page::PaperLayout::build(book, sheet_index, round_up(rows, 512), round_up(cols, 32));
    // If this build fails, a layout that is valid but too short is still returned; after an edit
    // the result is null, not the outdated guide.
    if (built) {
      store(s, *doc, sheet_index, book, std::move(*built));
      layout = s.layout;
    }
  }
  return layout ? layout : nullptr;
}

}  // namespace tabulon::ui
