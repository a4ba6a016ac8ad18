// Opening each dialog by id on a workbook of 1,000,000 numbers, with the commands some run as
// they open, and a headless window frame with a dialog open against one without.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

// 1,000,000 numbers, ten columns wide.
model::Workbook numbers_book() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t i = 0; i < 1'000'000; ++i)
    sheet.put_value(i / 10, i % 10, core::Value::number(static_cast<double>(i % 1000)));
  return book;
}

struct Window {
  Window() : app(engine_with_book(), HostCallbacks{}) {
    app.ui.animations = false;
    platform.size = Size{1440.0f, 900.0f};
    for (int i = 0; i < 4; ++i) platform.run_frame(app);
  }
  static engine::Engine engine_with_book() {
    engine::Engine engine;
    engine.add_document(engine::Document(numbers_book(), std::nullopt, "Dialogs"));
    return engine;
  }
  HeadlessPlatform platform;
  App app;
};

Window& window() {
  static Window shared;
  return shared;
}

void BM_Dialog_Open(benchmark::State& state, std::string id) {
  Window& w = window();
  for (auto _ : state) {
    w.app.open_dialog(id, engine::JsonValue::object());
    benchmark::DoNotOptimize(w.app.dialog);
  }
  w.app.dialog.reset();
  w.app.widgets.message_box.reset();
  w.app.panes.task_pane.reset();
}

// A whole frame with the Paste Special form open (or none, for the difference).
void BM_Dialog_Frame(benchmark::State& state) {
  Window& w = window();
  const bool with_dialog = state.range(0) != 0;
  for (auto _ : state) {
    if (with_dialog && !w.app.dialog) w.app.open_dialog("pasteSpecial", engine::JsonValue::object());
    w.platform.run_frame(w.app);
  }
  w.app.dialog.reset();
}
BENCHMARK(BM_Dialog_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

const int kRegistered = [] {
  for (const DialogRow* row : dialog_rows())
    benchmark::RegisterBenchmark(("BM_Dialog_Open/" + std::string(row->id)).c_str(), BM_Dialog_Open,
                                 std::string(row->id))
        ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace
}  // namespace tabulon::ui
