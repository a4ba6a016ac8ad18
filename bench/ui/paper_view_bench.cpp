// The Page Layout view, headless: frames scrolling down a sheet of 100 printed pages, and
// frames of a margin drag, whose every new value lays the pages out again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui::paper_view_bench {
namespace {

void abort_unless(bool ok) {
  if (!ok) std::abort();
}

// A sheet whose print range is 4,500 rows (100 pages of 45 default rows), shown as pages.
struct HundredPages {
  HundredPages() : app(make_engine(), HostCallbacks{}) {
    app.ui.animations = false;
    for (int i = 0; i < 3; ++i) platform.run_frame(app);
  }
  static engine::Engine make_engine() {
    engine::Engine engine;
    engine.new_workbook();
    for (int row = 1; row <= 4500; row += 9)
      abort_unless(engine.run("cell.set", engine::JsonValue{{"cell", "A" + std::to_string(row)}, {"value", row}}).has_value());
    abort_unless(engine.run("cell.set", engine::JsonValue{{"cell", "H4500"}, {"value", "end"}}).has_value());
    abort_unless(engine.run("view.pageLayout", engine::JsonValue::object()).has_value());
    return engine;
  }
  HeadlessPlatform platform;
  App app;
};

// One frame per 48-point wheel step down through the pages, back to the top at the end.
void BM_PaperView_ScrollFrame(benchmark::State& state) {
  HundredPages view;
  float y = 0;
  for (auto _ : state) {
    y += 48.0f / 0.8f;
    if (y > 4500 * 20 * 1.3f) y = 0;
    *view.app.scroll_state_mut() = ScrollOffset{0, y};
    view.platform.run_frame(view.app);
  }
  abort_unless(view.app.paper_view.layout != nullptr);
  state.counters["builds"] = static_cast<double>(view.app.paper_view.builds);
}
BENCHMARK(BM_PaperView_ScrollFrame)->Unit(benchmark::kMillisecond);

// A frame of a left-margin drag whose value moves by a hundredth of an inch each frame.
void BM_PaperView_MarginDragFrame(benchmark::State& state) {
  HundredPages view;
  *view.app.scroll_state_mut() = ScrollOffset{0, 40'000};
  view.platform.run_frame(view.app);
  // The button held still over the cells: the drag keeps the value each frame gives it.
  view.platform.inject(PointerMoved{400, 500});
  view.platform.inject(PointerButton{0, true, {}});
  view.platform.run_frame(view.app);
  view.app.paper_view.drag = MarginDrag{0, 0, 0.7f, 0.7f, MarginKind::Left, 0.0f, nullptr, 0.0};
  int step = 0;
  for (auto _ : state) {
    view.app.paper_view.drag->current = 0.7f + static_cast<float>(++step % 100) * 0.01f;
    view.platform.run_frame(view.app);
    if (!view.app.paper_view.drag) state.SkipWithError("the drag ended");
  }
}
BENCHMARK(BM_PaperView_MarginDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::ui::paper_view_bench
