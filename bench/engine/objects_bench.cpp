// A 60 MiB picture placed over the cells from a file: the time of insert.picture and the most
// heap it holds at once beyond what was live before (target: at most twice the file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"

namespace tabulon::engine {
namespace {

// 62,914,560 bytes: the upper limit for the file made below and the divisor of the reported memory
// ratio.
constexpr std::size_t kPictureBytes = 60 * 1'048'576;

void put_u32(std::vector<char>& out, std::uint32_t v) {
  // Highest byte first, as PNG wants its numbers: 4000 goes out as 00 00 0F A0. The shift is
  // signed so that the loop can end at -8.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void put_chunk(std::vector<char>& out, std::string_view type, const std::vector<unsigned char>& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because a PNG checksum covers the type and the data but not
  // the length. The length itself counts the data alone, so IEND writes 0.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The checksum is worked out before put_u32 starts to append, so a reallocation there cannot
  // invalidate the pointer it reads from.
  put_u32(out, static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                                                  static_cast<uInt>(out.size() - start))));
}

// A whole PNG of 4000 by 3930 pixels, its rows stored without compression so the file is
// about 60 MiB: placing it reads it through to its end without decoding its pixels.
std::filesystem::path write_picture() {
  constexpr std::uint32_t kWidth = 4000, kHeight = 3930;
  // A row is one filter byte and four bytes per pixel, 16,001 in all. 3,930 rows take 62,883,930
  // bytes, leaving 30,630 below the limit for the zlib and PNG framing.
  std::vector<unsigned char> rows((std::size_t{kWidth} * 4 + 1) * kHeight);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
  // Done after the fill, which also wrote over these bytes. Each row must begin with a valid
  // filter type, and 0 means unfiltered.
  for (std::size_t row = 0; row < kHeight; ++row) rows[row * (std::size_t{kWidth} * 4 + 1)] = 0;
  std::vector<unsigned char> stored(compressBound(static_cast<uLong>(rows.size())));
  // Goes in as the room available and comes back as the length used. The resize after the call
  // cuts off the unused tail, so it does not end up in the IDAT chunk.
  uLongf stored_size = static_cast<uLongf>(stored.size());
  if (compress2(stored.data(), &stored_size, rows.data(), static_cast<uLong>(rows.size()), 0) != Z_OK)
    bench::fail("the picture could not be made");
  stored.resize(stored_size);
  std::vector<char> bytes = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
  std::vector<unsigned char> header;
  for (const std::uint32_t v : {kWidth, kHeight})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<unsigned char>(v >> shift));
  // Eight bits per channel, colour type 6 (RGBA, hence four bytes per pixel), then the standard
  // compression and filter methods and no interlacing.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  put_chunk(bytes, "IHDR", header);
  put_chunk(bytes, "IDAT", stored);
  put_chunk(bytes, "IEND", {});
  if (bytes.size() < kPictureBytes - 1'048'576 || bytes.size() > kPictureBytes) bench::fail("the picture is not about 60 MiB");
  const auto path = std::filesystem::temp_directory_path() / "tabulon-objects-bench.png";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the path is handed on.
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
    // Read once the empty workbook exists, so only what the insert adds counts towards the peak.
    const std::int64_t before = bench::restart_peak();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const auto result = engine.execute("insert.picture", params);
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    if (!result || engine.documents[0].workbook->sheets[0]->images.size() != 1) bench::fail("the picture was not placed");
    // Keeps the worst round. A peak of 120 MiB above the starting point would give 2.0, the
    // target's limit.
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
