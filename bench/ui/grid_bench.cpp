// The grid's layout of a full-height sheet with many custom row heights, its position queries,
// and one headless grid frame without cell contents.
#include <benchmark/benchmark.h>

#include <cstdlib>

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

}  // namespace
}  // namespace tabulon::ui
