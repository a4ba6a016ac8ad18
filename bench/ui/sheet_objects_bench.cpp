// The objects over the cells, headless: the sales sample's sheet with its two charts and its
// sparklines (chart data and layout included, as every frame rebuilds them), a viewport of
// decoded pictures, and a thousand long ink strokes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "cells/cell_paint.hpp"
#include "cells/pictures.hpp"
#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/png.hpp"

namespace tabulon::ui::sheet_objects_bench {
namespace {

constexpr grid::RectF kArea{0.0f, 150.0f, 1426.0f, 850.0f};

void abort_unless(bool ok) {
  if (!ok) std::abort();
}

// A window with the fonts built, showing `book`.
struct Window {
  HeadlessPlatform platform;
  App app{engine::Engine{}, HostCallbacks{}};

  explicit Window(std::optional<model::Workbook> book = std::nullopt) {
    platform.size = Size{1440.0f, 900.0f};
    if (book) app.engine.add_document(engine::Document(std::move(*book), std::nullopt, "Bench"));
    for (int i = 0; i < 3; ++i) platform.run_frame(app);
    cells::picture_cache().bind(platform);
  }
  [[nodiscard]] const model::Workbook& book() { return *(*app.engine.active_document())->workbook; }
};

// Painting the sheet's cells (sparklines among them) and its objects as the grid frame does.
void paint_sheet(paint::PaintList& list, const model::Workbook& book, const grid::GridGeometry& g) {
  list.shapes.clear();
  paint::Painter painter(list, g.area);
  for (const grid::Pane& pane : grid::visible_panes(g)) {
    cells::CellPaintContext ctx{book, 0, *book.sheets[0], g, paint::UiPalette::light(), nullptr, pane, {}};
    cells::collect_pane_merges(ctx);
    paint::Painter pane_painter = painter.clipped(pane.clip);
    cells::grid_paint_cells(pane_painter, ctx);
  }
  paint::Painter objects = painter.clipped(g.cells);
  benchmark::DoNotOptimize(grid::draw_objects(objects, grid::ObjectMarks{}, g, book, 0));
}

void BM_Objects_SalesSheet(benchmark::State& state) {
  Window window;
  abort_unless(window.app.engine.execute("file.new", engine::JsonValue{{"sample", "sales"}}).has_value());
  for (int i = 0; i < 3; ++i) window.platform.run_frame(window.app);
  const model::Workbook& book = window.book();
  abort_unless(book.sheets[0]->charts.size() == 2 && !book.sheets[0]->sparklines.empty());
  const grid::GridGeometry g = grid::GridGeometry::build(*book.sheets[0], kArea, 0.0f, 0.0f);
  paint::PaintList list;
  for (auto _ : state) paint_sheet(list, book, g);
  state.counters["shapes"] = static_cast<double>(list.shapes.size());
}
BENCHMARK(BM_Objects_SalesSheet)->Unit(benchmark::kMillisecond);

// The whole headless frame of the window on the sales sample: every panel around the sheet too.
void BM_Objects_SalesFrame(benchmark::State& state) {
  Window window;
  abort_unless(window.app.engine.execute("file.new", engine::JsonValue{{"sample", "sales"}}).has_value());
  for (int i = 0; i < 3; ++i) window.platform.run_frame(window.app);
  abort_unless(window.app.grid && !window.app.grid->objects.empty());
  for (auto _ : state) window.platform.run_frame(window.app);
}
BENCHMARK(BM_Objects_SalesFrame)->Unit(benchmark::kMillisecond);

void BM_Objects_Pictures(benchmark::State& state) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  const std::vector<std::uint8_t> png = encode_png(Image{64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 180)});
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(state.range(0)); ++i)
    sheet.images.push_back(model::Image{i + 1, model::Anchor{{(i / 20) * 2, (i % 20)}, 2.0f, 2.0f, 40.0f, 30.0f}, png,
                                        "image/png", ""});
  Window window(std::move(book));
  const model::Workbook& shown = window.book();
  const grid::GridGeometry g = grid::GridGeometry::build(*shown.sheets[0], kArea, 0.0f, 0.0f);
  paint::PaintList list;
  paint::Painter painter(list, g.cells);
  grid::draw_objects(painter, grid::ObjectMarks{}, g, shown, 0);  // decoded once, before timing
  for (auto _ : state) {
    list.shapes.clear();
    benchmark::DoNotOptimize(grid::draw_objects(painter, grid::ObjectMarks{}, g, shown, 0));
  }
  std::size_t images = 0;
  for (const paint::Shape& s : list.shapes) images += s.kind == paint::ShapeKind::Image;
  abort_unless(images == static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_Objects_Pictures)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Objects_InkStrokes(benchmark::State& state) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(state.range(0)); ++i) {
    model::Shape ink;
    ink.id = i + 1;
    ink.kind = model::ShapeKind::Ink;
    ink.anchor = model::Anchor{{i % 30, (i / 30) % 15}, 0.0f, 0.0f, 300.0f, 100.0f};
    // As the pen stores them: one decimal.
    for (int p = 0; p < state.range(1); ++p) {
      char point[32];
      std::snprintf(point, sizeof point, "%s%.1f,%.1f", p > 0 ? ";" : "", p * 1.5, (p * 7) % 100 + 0.5);
      ink.text += point;
    }
    sheet.shapes.push_back(std::move(ink));
  }
  Window window(std::move(book));
  const model::Workbook& shown = window.book();
  const grid::GridGeometry g = grid::GridGeometry::build(*shown.sheets[0], kArea, 0.0f, 0.0f);
  paint::PaintList list;
  paint::Painter painter(list, g.cells);
  // As the grid frame draws them, frame after frame, its strokes kept as points.
  grid::InkPaths ink;
  const grid::ObjectMarks marks{.ink = &ink};
  for (auto _ : state) {
    list.shapes.clear();
    benchmark::DoNotOptimize(grid::draw_objects(painter, marks, g, shown, 0));
  }
  abort_unless(list.shapes.size() >= static_cast<std::size_t>(state.range(0)) && ink.size() > 0);
}
BENCHMARK(BM_Objects_InkStrokes)->Args({1000, 200})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::ui::sheet_objects_bench
