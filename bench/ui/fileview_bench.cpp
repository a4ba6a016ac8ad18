// Headless window frames with the File view open at 1440 x 900: the Home page with nothing
// recent, the Open page listing 200 recent workbooks whose times are known, and the frames
// drawn while the worker reads 200 file times (each frame must stay short; the worker is
// slowed to 0.2 ms a file so that its reading spans many frames).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "fileview/recent_files.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui::fileview_bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void abort_unless(bool ok) {
  if (!ok) std::abort();
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Window {
  explicit Window(BackstagePage page) : app(blank(), HostCallbacks{}) {
    app.ui.animations = false;
    platform.size = Size{1440.0f, 900.0f};
    for (int i = 0; i < 4; ++i) platform.run_frame(app);
    app.open_backstage(page);
  }
  static engine::Engine blank() {
    engine::Engine engine;
    engine.new_workbook();
    return engine;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform.run_frame(app);
  }
  HeadlessPlatform platform;
  App app;
};

// 200 files in a folder of their own, removed with it.
struct RecentFolder {
  RecentFolder() : folder(fs::temp_directory_path() / ("tabulon_fileview_bench_" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
    for (int i = 0; i < 200; ++i) {
      const fs::path path = folder / ("book" + std::to_string(i) + ".csv");
      std::ofstream(path) << i << "\n";
      paths.push_back(path.string());
    }
  }
  ~RecentFolder() { fs::remove_all(folder); }
  fs::path folder;
  std::vector<std::string> paths;
};

void wait_for_worker() {
  while (recent_files_worker_busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BM_FileView_HomeFrame(benchmark::State& state) {
  Window window(BackstagePage::Home);
  window.frames(3);
  for (auto _ : state) window.platform.run_frame(window.app);
  abort_unless(window.app.backstage.has_value() && window.app.drew_last_frame());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileView_HomeFrame)->Unit(benchmark::kMicrosecond);

void BM_FileView_RecentFrame(benchmark::State& state) {
  const RecentFolder recent;
  Window window(BackstagePage::Open);
  window.app.ui.recent = recent.paths;
  window.frames(1);
  wait_for_worker();
  window.frames(2);
  {
    std::lock_guard lock(window.app.backstage->recent_times->mutex);
    abort_unless(window.app.backstage->recent_times->entries.size() == recent.paths.size());
  }
  for (auto _ : state) window.platform.run_frame(window.app);
  abort_unless(std::ranges::count(window.app.widgets.controls, std::string("recent file"),
                                  &ControlDescription::role) == 200);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FileView_RecentFrame)->Unit(benchmark::kMicrosecond);

FileTime slowed_time(const std::string& path) {
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  return read_file_time(path);
}

// From an opening to the frame that shows the last time: every frame's time, reported as the
// median and the longest. The window has drawn the list once before, so the fonts are built.
void BM_FileView_FramesWhileTheWorkerReads(benchmark::State& state) {
  const RecentFolder recent;
  Window window(BackstagePage::Open);
  window.app.ui.recent = recent.paths;
  window.frames(2);
  wait_for_worker();
  window.frames(3);
  set_file_time_reader(slowed_time);
  std::vector<double> frame_ms;
  for (auto _ : state) {
    window.app.backstage.reset();
    window.app.open_backstage(BackstagePage::Open);
    for (int frame = 0; frame < 100'000; ++frame) {
      const auto start = Clock::now();
      window.platform.run_frame(window.app);
      frame_ms.push_back(ms_since(start));
      abort_unless(window.app.drew_last_frame());
      if (!recent_files_worker_busy()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the time between two frames
    }
    wait_for_worker();
    window.frames(1);
    std::lock_guard lock(window.app.backstage->recent_times->mutex);
    abort_unless(window.app.backstage->recent_times->entries.size() == recent.paths.size());
  }
  set_file_time_reader(nullptr);
  std::ranges::sort(frame_ms);
  state.counters["frames"] = static_cast<double>(frame_ms.size()) / static_cast<double>(state.iterations());
  state.counters["median_ms"] = frame_ms[frame_ms.size() / 2];
  state.counters["max_ms"] = frame_ms.back();
}
BENCHMARK(BM_FileView_FramesWhileTheWorkerReads)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tabulon::ui::fileview_bench
