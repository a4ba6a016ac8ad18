// Pictures in packages: saving and opening a sheet of 1,000 pictures of 16 KiB each (bytes
// that do not compress, as real picture files), floating or placed in cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../support/check.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace {

using namespace tabulon;

// A 64 by 32 PNG header followed by noise.
std::vector<std::uint8_t> picture_bytes(std::uint32_t& seed) {
  // These 24 bytes are the 8-byte signature, the IHDR length (13) and name, then width 64 and
  // height 32 as big-endian integers. The noise loop starts at 24 to leave them intact.
  std::vector<std::uint8_t> data = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0, 64, 0, 0, 0, 32};
  data.resize(16 * 1024);
  for (std::size_t k = 24; k < data.size(); ++k) {
    // Unsigned arithmetic wraps, which this generator relies on. The seed belongs to the caller
    // and carries on from picture to picture, so their contents differ and cannot be stored as
    // one.
    seed = seed * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat in short cycles.
    data[k] = static_cast<std::uint8_t>(seed >> 24);
  }
  return data;
}

model::Workbook book_of_pictures(std::uint32_t count, bool in_cells) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  std::uint32_t seed = 12345;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (in_cells) {
      // One picture per row, all in column 0.
      sheet.place_picture_in_cell(i, 0, std::make_shared<const model::CellPicture>(
                                            model::CellPicture{picture_bytes(seed), "image/png", "picture"}));
      continue;
    }
    // Spreads the anchors out: picture 12 gets {36, 2}. Picture ids start at 1, hence i + 1 below.
    model::Anchor at{{i * 3, i % 10}, 2.0f, 2.0f, 120.0f, 40.0f};
    sheet.images.push_back(model::Image{i + 1, at, picture_bytes(seed), "image/png", "picture " + std::to_string(i)});
  }
  return workbook;
}

std::size_t pictures_of(const model::Sheet& sheet, bool in_cells) {
  // Floating and in-cell pictures live in separate containers, so the count must come from the one
  // that was filled.
  return in_cells ? sheet.cell_pictures.size() : sheet.images.size();
}

void BM_SavePictures(benchmark::State& state) {
  const model::Workbook workbook = book_of_pictures(static_cast<std::uint32_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    auto saved = xlsx::write_xlsx(workbook, xlsx::XlsxVariant::Xlsx);
    bench::abort_if(!saved, "package written");
    benchmark::DoNotOptimize(saved->bytes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SavePictures)->Args({1'000, 0})->Args({1'000, 1})->Unit(benchmark::kMillisecond);

void BM_OpenPictures(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  const bool in_cells = state.range(1) != 0;
  // Written once before the loop, so saving is not part of the opening time.
  auto saved = xlsx::write_xlsx(book_of_pictures(count, in_cells), xlsx::XlsxVariant::Xlsx);
  bench::abort_if(!saved, "package written");
  for (auto _ : state) {
    auto read = xlsx::read_xlsx(saved->bytes);
    // Without the count, an open that dropped pictures would pass as a faster one.
    bench::abort_if(!read || pictures_of(*read->workbook.sheet(0), in_cells) != count, "pictures read back");
    benchmark::DoNotOptimize(read->workbook.sheets.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_OpenPictures)->Args({1'000, 0})->Args({1'000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
