// The grid's layout of a full-height sheet with many custom row heights, its position queries,
// one headless grid frame of an empty sheet, and the painting of a viewport full of
// formatted cells.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>

#include "cells/cell_paint.hpp"
#include "grid/grid_state.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

constexpr grid::RectF kArea{0.0f, 150.0f, 1426.0f, 850.0f};

// 1,048,576 rows, `custom` of them (spread evenly) with their own height; frozen at C3.
std::shared_ptr<const model::Sheet> tall_sheet(std::uint32_t custom) {
  auto sheet = std::make_shared<model::Sheet>("S");
  const std::uint32_t step = core::kMaxRows / custom;
  for (std::uint32_t i = 0; i < custom; ++i) sheet->rows[i * step].size = 12.0f + static_cast<float>(i % 30);
  sheet->freeze = std::pair{2u, 2u};
  return sheet;
}

void abort_unless(bool ok) {
  if (!ok) std::abort();
}

// One frame's layout from the snapshot's shared lines: build, panes, and the queries a frame asks.
void BM_GridLayout_CustomRows(benchmark::State& state) {
  const auto sheet = tall_sheet(static_cast<std::uint32_t>(state.range(0)));
  const auto lines = grid::cached_sheet_lines(sheet);
  float y = 500'000.0f * 20.0f;
  for (auto _ : state) {
    const grid::GridGeometry g = grid::GridGeometry::build(*sheet, kArea, 0.0f, y, grid::cached_sheet_lines(sheet));
    const std::vector<grid::Pane> panes = grid::visible_panes(g);
    benchmark::DoNotOptimize(g.row_at_y(600.0f));
    benchmark::DoNotOptimize(panes.data());
    y += 1.0f;
  }
  abort_unless(grid::cached_sheet_lines(sheet) == lines);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridLayout_CustomRows)->Arg(100'000);

// Building the lines of a new snapshot: once per changed sheet, not per frame.
void BM_GridLines_Build(benchmark::State& state) {
  const auto sheet = tall_sheet(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(grid::build_sheet_lines(*sheet));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridLines_Build)->Arg(100'000);

// A position query: a binary search over the custom lines.
void BM_GridQuery_RowAtY(benchmark::State& state) {
  const auto sheet = tall_sheet(100'000);
  const grid::GridGeometry g = grid::GridGeometry::build(*sheet, kArea, 0.0f, 9'000'000.0f);
  float y = 160.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.row_at_y(y));
    y = y > 800.0f ? 160.0f : y + 7.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridQuery_RowAtY);

// One whole headless frame of the window (every panel, the grid with four panes, no cell
// contents yet): an upper bound of the grid frame's own cost.
void BM_GridFrame_Headless(benchmark::State& state) {
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  HeadlessPlatform platform;
  platform.size = Size{1440.0f, 900.0f};
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  abort_unless(app.engine.run("view.freezePanes", engine::JsonValue{{"cell", "C3"}}).has_value());
  for (auto _ : state) platform.run_frame(app);
  abort_unless(app.grid && app.grid->panes.size() == 4);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridFrame_Headless);

// 50 rows x 30 columns of formatted cells, about what a 1440 x 900 window shows at 100 %:
// currency, percent, date and text, bold headers with fills, thin borders, a colour scale,
// a merged title and a long text that overflows.
model::Workbook formatted_book() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  const auto style = [&](auto&& edit) {
    model::Style s;
    edit(s);
    return book.styles.intern(std::move(s));
  };
  const std::uint32_t header = style([](model::Style& s) {
    s.font.bold = true;
    s.fill.pattern = model::PatternType::Solid;
    s.fill.fg = model::Color::rgb(0x9BC2E6);
    s.borders.bottom = {model::BorderStyle::Double, {}};
  });
  const char* codes[] = {"\"$\"#,##0.00", "0.0%", "yyyy-mm-dd", "General", "#,##0"};
  std::uint32_t body[5];
  for (int i = 0; i < 5; ++i)
    body[i] = style([&](model::Style& s) {
      s.num_fmt = model::make_format_code(codes[i]);
      s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = {model::BorderStyle::Thin, {}};
    });
  sheet.cols[0].size = 56.0f;
  for (std::uint32_t col = 1; col < 30; ++col) sheet.cols[col].size = 56.0f;
  for (std::uint32_t col = 0; col < 30; ++col) {
    sheet.put_value(0, col, core::Value::text_from_str("Header " + std::to_string(col)));
    sheet.set_style_at(0, col, header);
  }
  for (std::uint32_t row = 1; row < 50; ++row) {
    for (std::uint32_t col = 0; col < 30; ++col) {
      const std::uint32_t kind = col % 5;
      const core::Value value = kind == 3 ? core::Value::text_from_str("item " + std::to_string(row * 30 + col))
                                          : core::Value::number(45000.0 + row * 1.25 + col * 0.5);
      sheet.put_value(row, col, value);
      sheet.set_style_at(row, col, body[kind]);
    }
  }
  sheet.put_value(51, 0, core::Value::text_from_str("A note long enough to run on over the empty cells beside it"));
  sheet.merges.push_back(*core::RangeRef::parse_a1("A53:F53"));
  sheet.put_value(52, 0, core::Value::text_from_str("Merged title"));
  model::CondFormat scale;
  scale.ranges = {*core::RangeRef::parse_a1("B2:B50")};
  scale.rule.kind = model::CfRule::ColorScale{{{model::CfValue{model::CfValue::Min{}}, model::Color::rgb(0xF8696B)},
                                               {model::CfValue{model::CfValue::Max{}}, model::Color::rgb(0x63BE7B)}}};
  sheet.cond_formats.push_back(scale);
  sheet.freeze = std::pair{1u, 0u};
  return book;
}

// A 1440 x 900 headless window on the formatted workbook, after its first frames.
struct FormattedWindow {
  explicit FormattedWindow(int warm_up_frames) : app(engine_with(formatted_book()), HostCallbacks{}) {
    app.ui.animations = false;
    platform.size = Size{1440.0f, 900.0f};
    for (int i = 0; i < warm_up_frames; ++i) platform.run_frame(app);
  }
  static engine::Engine engine_with(model::Workbook book) {
    engine::Engine engine;
    engine.add_document(engine::Document(std::move(book), std::nullopt, "Formatted"));
    return engine;
  }
  HeadlessPlatform platform;
  App app;
};

// One whole headless window frame showing the formatted cells: an upper bound of the grid's
// share (`grid_ms`).
void BM_GridPaint_FormattedViewport(benchmark::State& state) {
  FormattedWindow window(3);
  App& app = window.app;
  HeadlessPlatform& platform = window.platform;
  std::size_t texts = 0;
  for (auto _ : state) {
    platform.run_frame(app);
    texts = 0;
    for (const paint::Shape& s : app.grid->paint.shapes) texts += s.kind == paint::ShapeKind::TextAt ? 1 : 0;
  }
  // Every visible cell shows its text: well over a thousand of them.
  abort_unless(texts > 1'000);
  state.counters["texts"] = static_cast<double>(texts);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridPaint_FormattedViewport)->Unit(benchmark::kMillisecond);

// The grid's own share of a frame: every pane painted from the frame's layout.
void BM_GridPaint_CellsOnly(benchmark::State& state) {
  const model::Workbook book = formatted_book();
  const model::Sheet& sheet = *book.sheet(0);
  HeadlessPlatform platform;  // the toolkit's fonts, for measuring text
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  platform.size = Size{1440.0f, 900.0f};
  platform.run_frame(app);
  const grid::GridGeometry g = grid::GridGeometry::build(sheet, grid::RectF{0.0f, 110.0f, 1426.0f, 850.0f}, 0.0f, 0.0f);
  const std::vector<grid::Pane> panes = grid::visible_panes(g);
  const paint::UiPalette& palette = paint::UiPalette::light();
  paint::PaintList list;
  std::size_t cells_shown = 0;
  for (auto _ : state) {
    list.shapes.clear();
    engine::CondFormatCache cf;
    cells_shown = 0;
    for (const grid::Pane& pane : panes) {
      cells::CellPaintContext ctx{book, 0, sheet, g, palette, &cf, pane, {}};
      cells::collect_pane_merges(ctx);
      paint::Painter painter(list, pane.clip);
      cells::grid_paint_cells(painter, ctx);
      cells_shown += (pane.last_row - pane.first_row + 1) * (pane.last_col - pane.first_col + 1);
    }
    benchmark::DoNotOptimize(list.shapes.data());
  }
  abort_unless(cells_shown > 1'000);
  state.counters["cells"] = static_cast<double>(cells_shown);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells_shown));
}
BENCHMARK(BM_GridPaint_CellsOnly)->Unit(benchmark::kMillisecond);

// A thousand frames of the formatted viewport leave the heap where the first ones left it.
void BM_GridPaint_HeapOver1000Frames(benchmark::State& state) {
  FormattedWindow window(20);
  App& app = window.app;
  HeadlessPlatform& platform = window.platform;
  double growth = 0.0;
  for (auto _ : state) {
    const auto before = static_cast<double>(mallinfo2().uordblks);
    for (int i = 0; i < 1'000; ++i) platform.run_frame(app);
    growth = static_cast<double>(mallinfo2().uordblks) - before;
  }
  state.counters["heap_growth_bytes"] = growth;
  abort_unless(growth < 64.0 * 1024.0);
}
BENCHMARK(BM_GridPaint_HeapOver1000Frames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::ui
