// The grid's pop-ups and overlays: opening the column filter drop-down over a million-row
// column with 50,000 distinct values (the item list and its lowered texts), filtering it for
// one keystroke of the search, and one frame's overlays (notes, trace arrows, print areas and
// the outline gutter) painted into a recording painter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "grid/filter_dropdown.hpp"
#include "grid/outline_gutter.hpp"
#include "grid/sheet_overlays.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/engine/filter_lists.hpp"
#include "tabulon/model/workbook.hpp"
#include "grid/grid_state.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::popups_bench {
namespace {

void abort_unless(bool ok) {
  if (!ok) std::abort();
}

// A header in A1 and `rows` values below it cycling through `distinct` texts, under an AutoFilter.
model::Workbook filtered_column(std::uint32_t rows, std::uint32_t distinct) {
  model::Workbook book;
  model::Sheet sheet("S");
  sheet.put_value(0, 0, core::Value::text_from_str("Item"));
  for (std::uint32_t row = 1; row <= rows; ++row)
    sheet.put_value(row, 0, core::Value::text_from_str("item " + std::to_string((row * 7919u) % distinct)));
  sheet.autofilter = model::AutoFilter{core::RangeRef{{0, 0}, {rows, 0}}, {}};
  book.sheets.clear();
  book.sheets.emplace_back(std::move(sheet));
  return book;
}

constexpr std::uint32_t kRows = 1'000'000;
constexpr std::uint32_t kDistinct = 50'000;

// What opening the drop-down does before it draws: the column's items and their lowered texts.
void BM_FilterDropdown_Open(benchmark::State& state) {
  const model::Workbook book = filtered_column(static_cast<std::uint32_t>(state.range(0)), kDistinct);
  for (auto _ : state) {
    grid::FilterMemory memory = grid::FilterMemory::of(0, engine::autofilter_column_items(book, 0, 0));
    abort_unless(memory.items.size() == kDistinct);
    benchmark::DoNotOptimize(memory.lowered.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterDropdown_Open)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The drop-down's own share of opening: the working copy of a listed column, texts lowered once.
void BM_FilterDropdown_WorkingCopy(benchmark::State& state) {
  const model::Workbook book = filtered_column(kRows, kDistinct);
  const std::vector<engine::FilterItem> items = engine::autofilter_column_items(book, 0, 0);
  for (auto _ : state) {
    grid::FilterMemory memory = grid::FilterMemory::of(0, items);
    abort_unless(memory.lowered.size() == kDistinct);
    benchmark::DoNotOptimize(memory.lowered.data());
  }
  state.SetItemsProcessed(state.iterations() * kDistinct);
}
BENCHMARK(BM_FilterDropdown_WorkingCopy)->Unit(benchmark::kMillisecond);

// One keystroke of the search: the key, the items it shows and the select-all state.
void BM_FilterDropdown_SearchKeystroke(benchmark::State& state) {
  const model::Workbook book = filtered_column(kRows, kDistinct);
  const grid::FilterMemory memory = grid::FilterMemory::of(0, engine::autofilter_column_items(book, 0, 0));
  const char* keys[] = {" 1", "12", "123", "ITEM 4"};
  std::size_t n = 0;
  for (auto _ : state) {
    const std::string key = grid::filter_search_key(keys[n++ % 4]);
    const std::vector<std::size_t> shown = grid::shown_filter_items(memory, key);
    abort_unless(!shown.empty());
    benchmark::DoNotOptimize(grid::all_shown_checked(memory, shown));
  }
  state.SetItemsProcessed(state.iterations() * kDistinct);
}
BENCHMARK(BM_FilterDropdown_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A whole headless frame of the window with the drop-down open over the column, each frame
// typing one more character of the search or taking one back.
void BM_FilterDropdown_KeystrokeFrame(benchmark::State& state) {
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  HeadlessPlatform platform;
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  model::Workbook big = filtered_column(kRows, kDistinct);
  (*app.engine.active_document())->workbook.make_mut().sheets[0] = big.sheets[0];
  app.grid_panel.popups.filter_dropdown = std::pair{0u, 0u};
  app.grid_panel.popups.filter_anchor = {400.0f, 200.0f};
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  abort_unless(app.grid->filter_memory && app.grid->filter_memory->items.size() == kDistinct);
  bool typed = false, typed_seen = false;
  for (auto _ : state) {
    if (typed) {
      platform.inject(KeyEvent{Key::Backspace, 0, true, {}, false, Key::None});
      platform.inject(KeyEvent{Key::Backspace, 0, false, {}, false, Key::None});
    } else {
      platform.inject(TextEvent{"7"});
    }
    typed = !typed;
    platform.run_frame(app);
    typed_seen = typed_seen || app.grid->filter_memory->search[0] == '7';
  }
  abort_unless(app.grid_panel.popups.filter_dropdown.has_value() && typed_seen);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterDropdown_KeystrokeFrame)->Unit(benchmark::kMillisecond);

// One frame's overlays over a sheet with 200 visible notes, 20 trace arrows, 12 print areas and
// row and column groups: what the grid frame adds for them.
void BM_Overlays_Frame(benchmark::State& state) {
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  model::Sheet sheet("S");
  for (std::uint32_t i = 0; i < 200; ++i) {
    model::Comment note{"Ann", "note " + std::to_string(i)};
    note.visible = true;
    sheet.comments[core::CellRef{i % 40, i / 40}] = note;
  }
  for (std::uint32_t row = 3; row < 30; ++row) sheet.rows[row].outline = row < 10 ? 2 : 1;
  for (std::uint32_t col = 2; col < 8; ++col) sheet.cols[col].outline = 1;
  engine::JsonValue arrows = engine::JsonValue::array();
  for (int i = 0; i < 20; ++i)
    arrows.push_back(engine::JsonValue{{"sheet", "S"}, {"range", "B" + std::to_string(i + 2) + ":C" + std::to_string(i + 4)}});
  const TraceArrows trace{sheet.identity, "S", core::CellRef{0, 0}, std::move(arrows)};
  std::vector<PageArea> pages;
  for (std::uint32_t i = 0; i < 12; ++i) pages.push_back(PageArea{core::RangeRef{{i * 10, 0}, {i * 10 + 9, 5}}, i + 1});
  const grid::GridGeometry g = grid::GridGeometry::build(sheet, grid::RectF{0, 150, 1426, 850}, 0, 0);
  const paint::UiPalette& palette = paint::UiPalette::light();
  paint::PaintList list;
  std::size_t shapes = 0;
  for (auto _ : state) {
    list.shapes.clear();
    begin_control_descriptions();  // the gutter describes its buttons
    paint::Painter painter(list, g.area);
    paint::Painter cells = painter.clipped(g.cells);
    const std::vector<core::CellRef> notes = grid::shown_notes(app, g, sheet);
    grid::paint_note_connectors(cells, g, notes, palette.text_muted);
    (void)grid::paint_trace_arrows(cells, g, sheet.identity, trace);
    grid::paint_page_break_preview(cells, g, pages);
    grid::outline::gutter(painter, g, sheet, palette);
    shapes = list.shapes.size();
  }
  abort_unless(shapes > 200);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Overlays_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui::popups_bench
