// The sheet tab row and the status bar per frame, headless: 200 tabs, and a selection of a
// million cells (A1:J100000, every cell a number) whose statistics are counted once and then
// kept while the selection and the workbook stay as they are.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {
namespace {

engine::Engine engine_of_a_large_book() {
  model::Workbook book;
  for (int i = 1; i < 200; ++i) book.sheets.emplace_back(model::Sheet("Sheet" + std::to_string(i + 1)));
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100'000; ++row)
    for (std::uint32_t col = 0; col < 10; ++col) sheet.put_value(row, col, core::Value::number(row + col));
  engine::Engine engine;
  engine.add_document(engine::Document(std::move(book), std::nullopt, "Large", {}, false));
  return engine;
}

void BM_Chrome_TabRowAndStatusBar(benchmark::State& state) {
  HeadlessPlatform platform;
  App app(engine_of_a_large_book(), HostCallbacks{});
  if (!app.engine.run("selection.set", engine::JsonValue{{"range", "A1:J100000"}})) std::abort();
  platform.run_frame(app);
  platform.run_frame(app);
  if (!app.drew_last_frame() || !app.widgets.status_bar.summary) std::abort();
  for (auto _ : state) {
    ImGui::NewFrame();
    title_bar_panel(app, platform);  // sets out the band the two bottom panels take
    status_bar_panel(app);
    sheet_tabs_panel(app);
    ImGui::Render();
  }
}
BENCHMARK(BM_Chrome_TabRowAndStatusBar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui
