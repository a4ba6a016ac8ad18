// One frame of a selection drag: the selection runs from A1 to the row under the pointer,
// ten rows down or the sheet's last row; the step's cost must not grow with the range.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "grid/grid_actions.hpp"
#include "grid/grid_state.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

void BM_GridInput_DragExtendSelection(benchmark::State& state) {
  const auto last_row = static_cast<std::uint32_t>(state.range(0) - 1);
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  HeadlessPlatform platform;
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  const engine::Document& doc = **app.engine.active_document();
  const model::Sheet& sheet = *doc.workbook->sheets[0];
  // Scrolled so that the target row is in view, as it is while the drag reaches it.
  const float scroll = static_cast<float>(std::max(0.0, sheet.row_offset(last_row) - 200.0));
  const grid::GridGeometry g =
      grid::GridGeometry::build(sheet, grid::RectF{0, 150, 1426, 850}, 0, scroll, grid::cached_sheet_lines(doc.workbook->sheets[0].share()));
  const grid::RectF target = g.cell_rect(last_row, 0);
  const grid::RectF before = g.cell_rect(last_row - 1, 0);
  bool flip = false;
  for (auto _ : state) {
    const grid::RectF& r = flip ? before : target;
    grid::drag_extend_selection(app, g, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    flip = !flip;
  }
  const auto& ranges = (*app.engine.active_document())->selection.ranges;
  if (ranges.size() != 1 || ranges[0].start.row != 0 || ranges[0].end.row + 1 < last_row) std::abort();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridInput_DragExtendSelection)->Arg(10)->Arg(1'048'576)->Unit(benchmark::kMicrosecond);

// A whole headless frame while the primary button drags over cells.
void BM_GridInput_FrameWhileDragging(benchmark::State& state) {
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  app.ui.animations = false;
  HeadlessPlatform platform;
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  const grid::GridGeometry g = *app.grid->last_geometry;
  const grid::RectF a = g.cell_rect(1, 1);
  platform.inject(PointerMoved{a.left + 5, a.top + 5});
  platform.inject(PointerButton{0, true, {}});
  platform.run_frame(app);
  bool flip = false;
  for (auto _ : state) {
    const grid::RectF r = g.cell_rect(flip ? 8 : 10, 3);
    platform.inject(PointerMoved{r.left + 5, r.top + 5});
    platform.run_frame(app);
    flip = !flip;
  }
  if (app.grid_panel.drag.kind != DragKind::SelectCells) std::abort();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridInput_FrameWhileDragging)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui
