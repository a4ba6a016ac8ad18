// Headless window frames at 1440 x 900 on the File view's Print page of a 200-page workbook:
// a frame showing one page's preview (the page list is asked for once), a frame that turns to
// another page, the frame that asks for the page list again after an edit, and the frames
// drawn while a print job's spooling takes 300 ms on its worker (each must stay short).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui::print_page_bench {
namespace {

using Clock = std::chrono::steady_clock;
using engine::JsonValue;

void abort_unless(bool ok) {
  if (!ok) std::abort();
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 9,000 rows of eight columns, a label and numbers: 200 Letter pages.
model::Workbook two_hundred_pages() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t row = 0; row < 9000; ++row) {
    sheet.put_value(row, 0, core::Value::text_from_str("Item " + std::to_string(row)));
    for (std::uint32_t col = 1; col < 8; ++col)
      sheet.put_value(row, col, core::Value::number(static_cast<double>(row * col % 9973) / 7.0));
  }
  return book;
}

// The host's print service: a discovery that lists one printer, and a job whose spooling
// takes `spool_ms` on a thread of its own.
HostCallbacks print_host(int spool_ms) {
  HostCallbacks host;
  host.discover_printers = [] {
    std::promise<std::vector<print::PrinterInfo>> listed;
    listed.set_value({{"Bench", true}});
    return listed.get_future();
  };
  host.submit_print = [spool_ms](std::vector<std::uint8_t>, print::PrintJob) {
    return std::async(std::launch::async, [spool_ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(spool_ms));
      return print::PrintOutcome(std::string("request id is Bench-1 (1 file(s))"));
    });
  };
  return host;
}

struct Window {
  Window() : app(engine_with_book(), print_host(300)) {
    app.ui.animations = false;
    platform.size = Size{1440.0f, 900.0f};
    for (int i = 0; i < 4; ++i) platform.run_frame(app);
    app.open_backstage(BackstagePage::Print);
    frames(3);
    const JsonValue& result = app.backstage->preview_cache->result;
    abort_unless(result.is_object() && result.at("pageList").size() == 200);
  }
  static engine::Engine engine_with_book() {
    engine::Engine engine;
    engine.add_document(engine::Document(two_hundred_pages(), std::nullopt, "Pages"));
    return engine;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform.run_frame(app);
  }
  HeadlessPlatform platform;
  App app;
};

void BM_PrintPreview_Frame(benchmark::State& state) {
  Window window;
  window.app.backstage->preview_page = 150;
  window.frames(2);
  for (auto _ : state) window.platform.run_frame(window.app);
  abort_unless(window.app.backstage && window.app.backstage->preview_page == 150 && window.app.drew_last_frame());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintPreview_Frame)->Unit(benchmark::kMicrosecond);

void BM_PrintPreview_TurnPage(benchmark::State& state) {
  Window window;
  std::uint64_t page = 0;
  for (auto _ : state) {
    window.app.backstage->preview_page = page++ % 200;
    window.platform.run_frame(window.app);
  }
  abort_unless(window.app.backstage.has_value());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintPreview_TurnPage)->Unit(benchmark::kMicrosecond);

// An edit raises the document's version: the next frame paginates the 200 pages again.
void BM_PrintPreview_FrameAfterEdit(benchmark::State& state) {
  Window window;
  int value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    abort_unless(window.app.engine.run("cell.set", JsonValue{{"cell", "B2"}, {"value", ++value}}).has_value());
    state.ResumeTiming();
    window.platform.run_frame(window.app);
  }
  abort_unless(window.app.backstage->preview_cache->version == (*window.app.engine.active_document())->version);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintPreview_FrameAfterEdit)->Unit(benchmark::kMillisecond);

// The frame of the click makes the PDF (on the interface thread, as the print command runs
// there); the frames after it, while the job spools, must not wait for it.
void BM_PrintSubmit_FramesWhileSpooling(benchmark::State& state) {
  std::vector<double> frames;
  double submit_ms = 0.0, reported_ms = 0.0;
  for (auto _ : state) {
    Window window;
    frames.clear();
    window.frames(2);
    abort_unless(window.app.print.dialog.has_selected_printer());
    const auto start = Clock::now();
    abort_unless(window.app.submit_print_job(JsonValue{{"sheets", "active"}}).has_value());
    submit_ms = ms_since(start);
    while (!window.app.widgets.toast) {
      const auto frame = Clock::now();
      window.platform.run_frame(window.app);
      frames.push_back(ms_since(frame));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reported_ms = ms_since(start);
  }
  std::sort(frames.begin(), frames.end());
  state.counters["pdf_ms"] = submit_ms;
  state.counters["frame_median_ms"] = frames[frames.size() / 2];
  state.counters["frame_max_ms"] = frames.back();
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["receipt_after_ms"] = reported_ms;
}
BENCHMARK(BM_PrintSubmit_FramesWhileSpooling)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tabulon::ui::print_page_bench
