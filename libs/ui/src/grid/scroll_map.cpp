// Each sheet's scroll offset, kept per (document id, sheet index) while the window is open and
// written back into the sheets (their first visible cell) before a save.
#include <algorithm>

#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

constexpr std::uint32_t kRows = 1'048'576;
constexpr std::uint32_t kColumns = 16'384;

// Frozen row and column counts, in that order; a sheet without a freeze gives zeros.
std::pair<std::uint32_t, std::uint32_t> frozen(const model::Sheet& sheet) {
  return sheet.freeze.value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
}

// Null for an index past the last sheet and for a sheet in page layout view, whose stored first
// cell is then neither read nor written here.
const model::Sheet* scrollable_sheet(const engine::Document& doc, std::size_t index) {
  const model::Workbook& book = *doc.workbook;
  if (index >= book.sheets.size()) return nullptr;
  const model::Sheet& sheet = *book.sheets[index];
  return sheet.view == model::ViewMode::PageLayout ? nullptr : &sheet;
}

}  // namespace

ScrollOffset App::initial_scroll_offset() const {
  auto doc = engine.active_document();
  if (!doc) return {};
  const model::Sheet* sheet = scrollable_sheet(**doc, (*doc)->workbook->active_sheet);
  if (!sheet) return {};
  const auto [fr, fc] = frozen(*sheet);
  // The scrolled part starts after the frozen rows, so a saved top row inside them counts as the
  // first row below them and gives offset 0.
  const std::uint32_t r0 = std::max(sheet->view_top_left.row, fr);
  const std::uint32_t c0 = std::max(sheet->view_top_left.col, fc);
  // Offsets are measured from the end of the frozen part: with 20 high rows, 2 of them frozen, and
  // saved top row 10, y is 200 - 40 = 160.
  const double y = sheet->row_offset(r0) - sheet->row_offset(fr);
  const double x = sheet->col_offset(c0) - sheet->col_offset(fc);
  return ScrollOffset{static_cast<float>(std::max(0.0, x)), static_cast<float>(std::max(0.0, y))};
}

ScrollOffset App::scroll_offset() const {
  auto doc = engine.active_document();
  if (!doc) return {};
  const auto it = grid_panel.scroll_offsets.find({(*doc)->id, (*doc)->workbook->active_sheet});
  // The fallback is computed but not stored, as this is a const read; scroll_state_mut is what
  // adds the entry.
  return it != grid_panel.scroll_offsets.end() ? it->second : initial_scroll_offset();
}

ScrollOffset* App::scroll_state_mut() {
  auto doc = engine.active_document();
  if (!doc) return nullptr;
  const std::pair<std::uint64_t, std::uint64_t> key{(*doc)->id, (*doc)->workbook->active_sheet};
  auto it = grid_panel.scroll_offsets.find(key);
  // A sheet's first change starts from its saved view, so scrolling continues from what was shown.
  if (it == grid_panel.scroll_offsets.end()) it = grid_panel.scroll_offsets.emplace(key, initial_scroll_offset()).first;
  return &it->second;
}

void App::scroll_by(float dx, float dy) {
  if (dx == 0.0f && dy == 0.0f) return;
  ScrollOffset* offset = scroll_state_mut();
  if (offset == nullptr) return;
  // Only the lower bound is kept here; nothing limits the offset at the sheet's far end.
  offset->x = std::max(offset->x + dx, 0.0f);
  offset->y = std::max(offset->y + dy, 0.0f);
}

void App::store_scroll_positions() {
  // The views go into the snapshot a running recalculation replaces: its results come first.
  engine.finish_background();
  auto doc = engine.active_document();
  if (!doc) return;
  engine::Document& document = **doc;
  std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> views;
  for (const auto& [key, offset] : grid_panel.scroll_offsets) {
    // The map also holds offsets of other open documents, and sheet indexes mean nothing across
    // documents.
    if (key.first != document.id) continue;
    const model::Sheet* sheet = scrollable_sheet(document, key.second);
    if (!sheet) continue;
    const auto [fr, fc] = frozen(*sheet);
    // The small addition keeps an offset that float rounding left just short of a row's edge from
    // landing in the row before: with 20 high rows 59.995 becomes 60.005, row 3. A partly scrolled
    // row is stored whole, so 70 also gives row 3.
    const double y = sheet->row_offset(fr) + std::max(0.0f, offset.y) + 0.01;
    const double x = sheet->col_offset(fc) + std::max(0.0f, offset.x) + 0.01;
    views.emplace_back(key.second, std::min(sheet->row_index_at_offset(y), kRows - 1),
                       std::min(sheet->col_index_at_offset(x), kColumns - 1));
  }
  if (!views.empty()) document.store_view(views);
}

}  // namespace tabulon::ui
