// Files through the engine: open and save a 100,000-row book by command, CSV export of
// 1,000,000 × 20 cells (MB/s), and CSV import of about 100 MB (MB/s, peak memory).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "cmd/file/file_format.hpp"
#include "tabulon/engine/engine.hpp"

namespace {

using namespace tabulon;
using namespace tabulon::engine;

// The process id in the name keeps benchmark processes running at the same time from overwriting
// each other's files.
std::string scratch(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("tabulon_file_bench_") +
                                                     std::to_string(::getpid()) + "_" + name))
      .string();
}

// Fills the first sheet with r * 0.5 + c, so row 3, column 2 holds 3.5. Odd rows give fractions
// and even rows whole numbers, so the writers meet both.
model::Workbook numbers(std::uint32_t rows, std::uint32_t cols) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c) sheet.put_value(r, c, core::Value::number(r * 0.5 + c));
  return workbook;
}

void BM_OpenSaveByCommand(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string source = scratch("source.xlsx"), target = scratch("target.xlsx");
  {
    // Writes the file that the timed loop opens. The engine lives only in this block, so its book
    // is freed before timing starts.
    Engine engine;
    engine.add_document(Document(numbers(rows, 10), std::nullopt, "Book1"));
    bench::abort_if(!engine.execute("file.save", JsonValue{{"path", source}}), "first save");
  }
  for (auto _ : state) {
    // A fresh engine for each pass, so no document from an earlier pass is still open. Its
    // destruction at the end of the pass is timed too.
    Engine engine;
    bench::abort_if(!engine.execute("file.open", JsonValue{{"path", source}}), "open");
    bench::abort_if(!engine.execute("file.save", JsonValue{{"path", target}}), "save");
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(source)) / 1e6;
  std::filesystem::remove(source);
  std::filesystem::remove(target);
}
BENCHMARK(BM_OpenSaveByCommand)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CsvExport(benchmark::State& state) {
  const model::Workbook workbook = numbers(static_cast<std::uint32_t>(state.range(0)), 20);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Calls the writer directly rather than through a command, so no command overhead or file
    // writing is included.
    auto text = write_delimited_text(*workbook.sheets[0], ',', kDelimitedTextLimit, workbook);
    bench::abort_if(!text, "export");
    bytes = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["cells"] = static_cast<double>(state.range(0)) * 20;
}
BENCHMARK(BM_CsvExport)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CsvImport(benchmark::State& state) {
  // Numbers, quoted texts with commas, dates and plain words, ten fields a row.
  std::string text;
  // The argument is in MiB: 100 << 20 is 104,857,600 bytes.
  const auto target = static_cast<std::size_t>(state.range(0)) << 20;
  // The loop tests the size before it appends, so the text can pass the target by part of one
  // line. The extra 256 bytes hold that line without a reallocation.
  text.reserve(target + 256);
  for (std::size_t row = 0; text.size() < target; ++row) {
    // The comma in "Smith, Jane" belongs to the field, and the doubled quotes stand for single
    // ones, so the parser has to follow the quoting to find ten fields.
    text += std::to_string(row) + ",3.25,\"Smith, Jane\",2024-03-15,word,-17,\"say \"\"hi\"\"\",0.5,TRUE,last\n";
  }
  std::int64_t peak = 0;
  for (auto _ : state) {
    // The baseline is taken with the text already in memory, so the peak leaves the input out. It
    // includes the imported workbook, which is still alive when the peak is read.
    const std::int64_t before = bench::restart_peak();
    auto imported = import_csv(text, CsvImportOptions{});
    bench::abort_if(!imported || imported->workbook.sheets[0]->cells.size() == 0, "import");
    peak = std::max(peak, bench::peak_live_bytes() - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1048576.0;
}
BENCHMARK(BM_CsvImport)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
