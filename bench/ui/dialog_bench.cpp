// Opening each dialog by id on a workbook of 1,000,000 numbers, with the commands some run as
// they open, and a headless window frame with a dialog open against one without.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "paint/painter.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui::dialog_bench {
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

// One keystroke of the command palette: the engine's commands listed with their availability
// and filtered by the query typed so far.
void BM_Palette_Filter(benchmark::State& state, std::string query) {
  Window& w = window();
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<PaletteEntry> matches = palette_matches(w.app.engine.list_commands(), query, 40);
    found = matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  if (query == "freeze" && found == 0) state.SkipWithError("no match for freeze");
}
BENCHMARK_CAPTURE(BM_Palette_Filter, empty, std::string())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Palette_Filter, f, std::string("f"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Palette_Filter, freeze, std::string("freeze"))->Unit(benchmark::kMicrosecond);

// A whole frame with the Action Journal open over a log of 10,000 entries (or no dialog, for
// the difference).
void BM_Journal_Frame(benchmark::State& state) {
  Window& w = window();
  const bool with_dialog = state.range(0) != 0;
  const std::vector<engine::RecordedAction> kept = w.app.engine.action_log;
  w.app.engine.action_log.clear();
  for (int i = 0; i < 10'000; ++i)
    w.app.engine.action_log.push_back({"cell.set", engine::JsonValue{{"cell", "B" + std::to_string(i + 1)}, {"input", i}}});
  for (auto _ : state) {
    if (with_dialog && !w.app.dialog) w.app.open_dialog("journal", engine::JsonValue::object());
    w.platform.run_frame(w.app);
  }
  if (with_dialog && (!w.app.dialog || w.app.dialog->name != "journal")) state.SkipWithError("the journal did not stay open");
  w.app.dialog.reset();
  w.app.engine.action_log = kept;
}
BENCHMARK(BM_Journal_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Insert Chart's preview of a 1,000-row selection of months and sales: the chart built from the
// selection and painted, as every frame does, without a window.
void BM_InsertChart_Preview(benchmark::State& state) {
  Window& w = window();
  if (!w.app.engine.run("selection.set", engine::JsonValue{{"range", "A1:B1000"}})) std::abort();
  const DialogState dialog =
      DialogState::make("recommendedCharts", "Insert Chart", {{"type", "column"}, {"subtype", ""}});
  const paint::RectF box{0.0f, 0.0f, 360.0f, 216.0f};
  for (auto _ : state) {
    paint::PaintList list;
    paint::Painter painter(list, box);
    if (!paint_chart_choice_preview(painter, box, w.app.engine, dialog)) state.SkipWithError("no preview");
    benchmark::DoNotOptimize(list.shapes.data());
  }
}
BENCHMARK(BM_InsertChart_Preview)->Unit(benchmark::kMicrosecond);

// A whole frame with a dialog open over the 1,000-row selection (Arg 0: none, for the
// difference): Insert Chart with its preview, and the Data Analysis form of a histogram.
void BM_ChartAnalysis_Frame(benchmark::State& state, std::string id, engine::JsonValue params) {
  Window& w = window();
  if (!w.app.engine.run("selection.set", engine::JsonValue{{"range", "A1:B1000"}})) std::abort();
  for (auto _ : state) {
    if (!id.empty() && !w.app.dialog) w.app.open_dialog(id, params);
    w.platform.run_frame(w.app);
  }
  if (!id.empty() && (!w.app.dialog || w.app.dialog->name != id)) state.SkipWithError("the dialog did not stay open");
  w.app.dialog.reset();
}
BENCHMARK_CAPTURE(BM_ChartAnalysis_Frame, none, std::string(), engine::JsonValue::object())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChartAnalysis_Frame, insertChart, std::string("recommendedCharts"), engine::JsonValue::object())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChartAnalysis_Frame, dataAnalysis, std::string("analysisToolPak"),
                  engine::JsonValue{{"tool", "histogram"}})
    ->Unit(benchmark::kMicrosecond);

const int kRegistered = [] {
  for (const DialogRow* row : dialog_rows())
    benchmark::RegisterBenchmark(("BM_Dialog_Open/" + std::string(row->id)).c_str(), BM_Dialog_Open,
                                 std::string(row->id))
        ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace
}  // namespace tabulon::ui::dialog_bench
