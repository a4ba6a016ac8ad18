// Saving a large book again, as a user's save of a file just opened: each iteration reads a
// fresh model from the file (bench/files/make_books.py writes the books into $TABULON_BOOKS,
// default /tmp/tabulon_books; a missing book skips its case) and times its save alone. Reported
// beside the time: the model's own heap bytes (model_MB), the most the save held above them at
// once (save_peak_MB) and the package written (out_MB), MB being 10^6 bytes.
//   adds   1,000,000 additions over two columns of numbers
//   pivot  300,000 rows and a PivotTable of 100,000 customers, its cache built at the save
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace save_book_bench {
namespace {

using namespace tabulon;

const char* const kBooks[] = {"adds", "pivot"};

void BM_SaveBookAgain(benchmark::State& state) {
  const char* dir = std::getenv("TABULON_BOOKS");
  const std::filesystem::path path =
      std::filesystem::path(dir != nullptr ? dir : "/tmp/tabulon_books") / (std::string(kBooks[state.range(0)]) + ".xlsx");
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("book missing: run bench/files/make_books.py");
    return;
  }
  std::string file;
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    file = bytes.str();
  }
  std::int64_t model = 0, peak = 0;
  std::size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t empty = bench::live_bytes();
    auto read = xlsx::read_xlsx(file);
    bench::abort_if(!read, "read");
    model = bench::live_bytes() - empty;
    const std::int64_t before = bench::restart_peak();
    state.ResumeTiming();
    auto saved = xlsx::write_xlsx_pieces(read->workbook, xlsx::XlsxVariant::Xlsx);
    state.PauseTiming();
    bench::abort_if(!saved, "save");
    peak = std::max(peak, bench::peak_live_bytes() - before);
    written = 0;
    for (const std::string& piece : saved->pieces) written += piece.size();
    { auto gone = std::move(*read); }
    { auto gone = std::move(*saved); }
    state.ResumeTiming();
  }
  state.SetLabel(kBooks[state.range(0)]);
  state.counters["model_MB"] = static_cast<double>(model) / 1e6;
  state.counters["save_peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["out_MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_SaveBookAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace save_book_bench
