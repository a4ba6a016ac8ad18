// Reading the benchmark books (bench/files/make_books.py writes them into $TABULON_BOOKS,
// default /tmp/tabulon_books; a missing book skips its cases) into the model, from bytes
// already in memory and without recalculating: the package, the sheet XML, the formulas and
// the styles, nothing of the engine. Second argument: reading threads, 0 for one per
// hardware thread, 1 for one pass.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/check.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace {

using namespace tabulon;

const char* const kBooks[] = {"mix", "sums", "chain"};

std::filesystem::path book_path(std::int64_t book) {
  const char* dir = std::getenv("TABULON_BOOKS");
  return std::filesystem::path(dir != nullptr ? dir : "/tmp/tabulon_books") / (std::string(kBooks[book]) + ".xlsx");
}

void BM_OpenBook(benchmark::State& state) {
  const std::filesystem::path path = book_path(state.range(0));
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("book missing: run bench/files/make_books.py --scale");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string book = bytes.str();
  std::size_t cells = 0;
  for (auto _ : state) {
    auto read = xlsx::read_xlsx(book, {.threads = static_cast<unsigned>(state.range(1))});
    bench::abort_if(!read, "read");
    cells = 0;
    for (const auto& sheet : read->workbook.sheets) cells += sheet->cells.size();
    state.PauseTiming();  // freeing the model is not part of opening it
    { auto gone = std::move(*read); }
    state.ResumeTiming();
  }
  state.SetLabel(kBooks[state.range(0)]);
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_OpenBook)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
