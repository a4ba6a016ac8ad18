// The right-hand panes per frame, headless: the PivotTable Fields pane over a 40-field source
// of 5,000 records (read once per snapshot, and, for comparison, read afresh every frame),
// the Comments pane of a sheet with 1,000 threads, of which only those in view are drawn, and the
// Format Chart Area pane of a 50-series chart with all its sections open.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr std::uint32_t kFields = 40;
constexpr std::uint32_t kRecords = 5'000;
constexpr std::uint32_t kThreads = 1'000;
constexpr std::uint32_t kSeries = 50;
constexpr std::uint32_t kPoints = 60;  // more points than series: one series per column

engine::Engine engine_of(model::Workbook book) {
  engine::Engine engine;
  engine.add_document(engine::Document(std::move(book), std::nullopt, "Panes", {}, false));
  return engine;
}

// A source whose first field is a label, the others numbers; the report sits right of it.
engine::Engine engine_with_a_wide_report() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t col = 0; col < kFields; ++col) sheet.put_value(0, col, core::Value::text_from_string("Field" + std::to_string(col + 1)));
  for (std::uint32_t row = 1; row <= kRecords; ++row) {
    sheet.put_value(row, 0, core::Value::text_from_string("Group" + std::to_string(row % 25)));
    for (std::uint32_t col = 1; col < kFields; ++col) sheet.put_value(row, col, core::Value::number(row * 7 % 1000 + col));
  }
  engine::Engine engine = engine_of(std::move(book));
  const auto made = engine.run("insert.pivotTable", JsonValue{{"source", "A1:AN5001"},
                                                              {"destination", "Sheet1!AR1"},
                                                              {"rows", "Field1"},
                                                              {"values", JsonValue::array({"Field2", "Field3"})}});
  if (!made || !engine.run("selection.set", JsonValue{{"cell", "AR2"}})) std::abort();
  return engine;
}

engine::Engine engine_with_many_threads() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t i = 0; i < kThreads; ++i) {
    model::Comment comment;
    comment.author = "Reviewer " + std::to_string(i % 7);
    comment.text = "Is the figure in this row right? It differs from last quarter's by " + std::to_string(i) + ".";
    comment.replies = {{"Owner", "Checked against the ledger."}, {"Reviewer", "Thanks."}};
    comment.threaded = true;
    comment.resolved = i % 3 == 0;
    sheet.comments.emplace(core::CellRef{i, 3}, std::move(comment));
  }
  return engine_of(std::move(book));
}

// Fifty named columns of sixty numbers, charted: one series per column.
engine::Engine engine_with_a_wide_chart() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t col = 0; col < kSeries; ++col) {
    sheet.put_value(0, col, core::Value::text_from_string("Region " + std::to_string(col + 1)));
    for (std::uint32_t row = 1; row <= kPoints; ++row) sheet.put_value(row, col, core::Value::number(row * 11 % 97 + col));
  }
  engine::Engine engine = engine_of(std::move(book));
  if (!engine.run("insert.chart", JsonValue{{"type", "column"}, {"range", "A1:AX61"}, {"at", "BA2"}})) std::abort();
  return engine;
}

void frames(HeadlessPlatform& platform, App& app) {
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  if (!app.drew_last_frame()) std::abort();
}

bool shows(const App& app, std::string_view pane) {
  for (const ControlDescription& c : app.widgets.controls)
    if (c.role == "pane" && c.label == pane) return true;
  return false;
}

void BM_Panes_PivotFieldsPane(benchmark::State& state) {
  HeadlessPlatform platform;
  App app(engine_with_a_wide_report(), HostCallbacks{});
  frames(platform, app);
  if (!shows(app, "pivot_pane")) std::abort();
  const bool afresh = state.range(0) != 0;
  for (auto _ : state) {
    if (afresh) app.panes.pivot_fields.reset();
    ImGui::NewFrame();
    title_bar_panel(app, platform);  // sets out the band the pane takes its edge of
    pivot_pane_panel(app);
    ImGui::Render();
  }
  state.SetLabel(afresh ? "listed every frame" : "listed once per snapshot");
}
BENCHMARK(BM_Panes_PivotFieldsPane)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Panes_CommentsPane(benchmark::State& state) {
  HeadlessPlatform platform;
  App app(engine_with_many_threads(), HostCallbacks{});
  app.open_dialog("comments", JsonValue::object());
  frames(platform, app);
  if (!shows(app, "task_pane")) std::abort();
  for (auto _ : state) {
    ImGui::NewFrame();
    title_bar_panel(app, platform);
    task_pane_panel(app);
    ImGui::Render();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kThreads);
}
BENCHMARK(BM_Panes_CommentsPane)->Unit(benchmark::kMicrosecond);

void BM_Panes_FormatChartPane(benchmark::State& state) {
  HeadlessPlatform platform;
  App app(engine_with_a_wide_chart(), HostCallbacks{});
  const model::Chart& chart = (*app.engine.active_document())->workbook->sheets[0]->charts.at(0);
  if (chart.series.size() != kSeries) {
    std::fprintf(stderr, "the chart has %zu series\n", chart.series.size());
    std::abort();
  }
  app.grid_panel.selected_chart = chart.id;
  app.panes.task_pane = "formatChart";
  frames(platform, app);
  // Every section opened by a click on its header, the last first so the others stay in place.
  for (const char* title : {"Size", "Colors & Layout", "Series", "Elements", "Legend", "Chart Type", "Chart Title"}) {
    for (const ControlDescription& c : app.widgets.controls) {
      if (c.role != "section" || c.label != title) continue;
      app.queue_click(c.rect.x + c.rect.width / 2.0f, c.rect.y + c.rect.height / 2.0f, 0, 1, Modifiers{});
      platform.frame_step_ms = 400.0;
      frames(platform, app);
      break;
    }
  }
  std::size_t rows = 0;
  for (const ControlDescription& c : app.widgets.controls) rows += c.role == "swatch" ? 1 : 0;
  if (rows != kSeries) {
    std::fprintf(stderr, "%zu series rows drawn\n", rows);
    std::abort();
  }
  for (auto _ : state) {
    ImGui::NewFrame();
    title_bar_panel(app, platform);
    task_pane_panel(app);
    ImGui::Render();
  }
  state.SetLabel(std::to_string(rows) + " series rows drawn");
}
BENCHMARK(BM_Panes_FormatChartPane)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui
