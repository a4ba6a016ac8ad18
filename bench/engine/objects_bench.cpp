// A 60 MiB picture placed over the cells from a file: the time of insert.picture and the most
// heap it holds at once beyond what was live before (target: at most twice the file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"

namespace tabulon::engine {
namespace {

constexpr std::size_t kPictureBytes = 60 * 1'048'576;

// A PNG header of 4000 by 3000 pixels followed by filler up to the size: placing a picture
// over the cells reads only its header.
std::filesystem::path write_picture() {
  std::vector<char> bytes = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                             0, 0, '\x0F', '\xA0', 0, 0, '\x0B', '\xB8', 8, 6, 0, 0, 0, 0, 0, 0, 0};
  bytes.resize(kPictureBytes, '\x5A');
  const auto path = std::filesystem::temp_directory_path() / "tabulon-objects-bench.png";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void BM_InsertPicture_60MiB(benchmark::State& state) {
  const std::filesystem::path path = write_picture();
  const JsonValue params{{"path", path.string()}};
  std::vector<double> nanos;
  double peak_ratio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    const std::int64_t before = bench::restart_peak();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const auto result = engine.execute("insert.picture", params);
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    if (!result || engine.documents[0].workbook->sheets[0]->images.size() != 1) bench::fail("the picture was not placed");
    peak_ratio = std::max(peak_ratio, static_cast<double>(bench::peak_live_bytes() - before) / kPictureBytes);
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  bench::report_percentiles(state, nanos);
  state.counters["peak_per_file_size"] = peak_ratio;
}
BENCHMARK(BM_InsertPicture_60MiB)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
}  // namespace tabulon::engine
