// The file path as a user meets it, over the books bench/files/make_books.py writes (into
// $TABULON_BOOKS, default /tmp/tabulon_books; a missing book skips its cases):
//   Open      file bytes -> open command -> recalculated model (what `tabulon-cli run --in FILE` does; `info` does not recalculate)
//   Engine    the same bytes read into the model and recalculated, nothing else: the floor
//   Read      the bytes (already in memory) read into the model, not recalculated
//   Floor     the largest part of the bytes (in memory) inflated as a stream into a buffer
//             used again, on one thread, nothing kept, its check sum left to other threads
//             (as an open does): what no reading of the book goes below
//   Recalc    a full recalculation of the opened model
//   Save      the model saved as .xlsx through the command path
//   Csv       the model saved as CSV (what `tabulon-cli convert x.xlsx x.csv` adds to Open)
//   EditChainHead  the chain book's first cell typed over (every link recomputed)
//   FirstEditChainHead  the same edit as the first one after a fresh open (only the edit timed)
// Each reports the peak of live heap bytes during the case (peak_MiB) and per cell (B/cell).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/headless.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace file_path_bench {
namespace {

using namespace tabulon;
using namespace tabulon::engine;

const char* const kBooks[] = {"sums",   "chain", "mix",     "big100000", "big300000",
                              "big500000", "big", "sheets", "strings",   "report"};

std::filesystem::path book_path(std::int64_t book) {
  const char* dir = std::getenv("TABULON_BOOKS");
  return std::filesystem::path(dir != nullptr ? dir : "/tmp/tabulon_books") / (std::string(kBooks[book]) + ".xlsx");
}

std::string scratch(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("tabulon_path_bench_") + std::to_string(::getpid()) + "_" + name))
      .string();
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool have_book(benchmark::State& state) {
  if (std::filesystem::exists(book_path(state.range(0)))) return true;
  state.SkipWithError("book missing: run bench/files/make_books.py --scale");
  return false;
}

std::size_t cell_count(const model::Workbook& workbook) {
  std::size_t cells = 0;
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) cells += workbook.sheet(s)->cells.size();
  return cells;
}

void report(benchmark::State& state, std::int64_t peak, std::size_t cells) {
  state.SetLabel(kBooks[state.range(0)]);
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1048576.0;
  state.counters["B/cell"] = cells ? static_cast<double>(peak) / static_cast<double>(cells) : 0.0;
  state.counters["ns/cell"] = benchmark::Counter(static_cast<double>(cells) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

Engine open_book(const std::filesystem::path& path) {
  auto engine = open_input_workbook(path.string(), [](std::string_view) {});
  tabulon::bench::abort_if(!engine, "open");
  return std::move(*engine);
}

const model::Workbook& active(Engine& engine) { return *(*engine.active_document())->workbook; }

void BM_Open(benchmark::State& state) {
  if (!have_book(state)) return;
  std::int64_t peak = 0;
  std::size_t cells = 0;
  for (auto _ : state) {
    const std::int64_t before = tabulon::bench::restart_peak();
    Engine engine = open_book(book_path(state.range(0)));
    peak = std::max(peak, tabulon::bench::peak_live_bytes() - before);
    cells = cell_count(active(engine));
    state.PauseTiming();  // freeing the model is not part of opening it
    { Engine gone = std::move(engine); }
    state.ResumeTiming();
  }
  report(state, peak, cells);
}

void BM_Engine(benchmark::State& state) {
  if (!have_book(state)) return;
  std::int64_t peak = 0;
  std::size_t cells = 0;
  for (auto _ : state) {
    const std::int64_t before = tabulon::bench::restart_peak();
    const std::string bytes = read_bytes(book_path(state.range(0)));
    auto read = xlsx::read_xlsx(bytes);
    tabulon::bench::abort_if(!read, "read");
    calc::CalcGraph graph(7);
    calc::recalc_all(graph, read->workbook);
    peak = std::max(peak, tabulon::bench::peak_live_bytes() - before);
    cells = cell_count(read->workbook);
    state.PauseTiming();
    { auto gone = std::move(*read); }
    state.ResumeTiming();
  }
  report(state, peak, cells);
}

// The bytes read into the model and nothing else: the peak is what reading holds (the
// inflated text of a sheet beside the cells read from it); model_MiB is what stays. Second
// argument: reading threads, 0 for the default (one per hardware thread), 1 for one pass.
void BM_Read(benchmark::State& state) {
  if (!have_book(state)) return;
  const std::string bytes = read_bytes(book_path(state.range(0)));
  std::int64_t peak = 0, kept = 0;
  std::size_t cells = 0;
  for (auto _ : state) {
    const std::int64_t before = tabulon::bench::restart_peak();
    auto read = xlsx::read_xlsx(bytes, {.threads = static_cast<unsigned>(state.range(1))});
    tabulon::bench::abort_if(!read, "read");
    peak = std::max(peak, tabulon::bench::peak_live_bytes() - before);
    kept = tabulon::bench::live_bytes() - before;
    cells = cell_count(read->workbook);
    state.PauseTiming();
    { auto gone = std::move(*read); }
    state.ResumeTiming();
  }
  report(state, peak, cells);
  state.counters["model_MiB"] = static_cast<double>(kept) / 1048576.0;  // what the read model keeps
}

void BM_Floor(benchmark::State& state) {
  if (!have_book(state)) return;
  std::uint64_t inflated = 0;
  std::vector<char> room(std::size_t{1} << 20);
  const std::string bytes = read_bytes(book_path(state.range(0)));
  for (auto _ : state) {
    auto package = xlsx::open_package(bytes);
    tabulon::bench::abort_if(!package, "package");
    std::string_view largest;
    std::uint64_t most = 0;
    for (const std::string_view name : package->part_names()) {
      const std::uint64_t size = xlsx::part_declared_size(*package, name).value_or(0);
      if (size > most) most = size, largest = name;
    }
    std::optional<std::uint32_t> sum_left;  // an open sums the part on other threads
    auto read = xlsx::read_part_stream(
        *package, largest, std::uint64_t{1} << 40, [](std::string_view) { return true; }, 0, 0,
        [&] { return std::span<char>(room); }, &sum_left);
    tabulon::bench::abort_if(!read || !*read, "inflate");
    inflated = **read;
  }
  state.SetLabel(kBooks[state.range(0)]);
  state.counters["inflated_MB"] = static_cast<double>(inflated) / 1e6;
}

// Second argument: recalculation threads, 0 for the default (one per hardware thread). Every
// book must take no longer on all threads than on one.
void BM_Recalc(benchmark::State& state) {
  if (!have_book(state)) return;
  auto read = xlsx::read_xlsx(read_bytes(book_path(state.range(0))));
  tabulon::bench::abort_if(!read, "read");
  for (auto _ : state) {
    auto graph = std::make_unique<calc::CalcGraph>(7);
    graph->budget.threads = static_cast<unsigned>(state.range(1));
    calc::recalc_all(*graph, read->workbook);
    state.PauseTiming();  // freeing the graph is not part of recalculating (an open keeps it)
    graph.reset();
    state.ResumeTiming();
  }
  report(state, 0, cell_count(read->workbook));
}

// An edit at the head of the chain book: each of its 100,000 links is computed again.
void BM_EditChainHead(benchmark::State& state) {
  if (!have_book(state)) return;
  Engine engine = open_book(book_path(state.range(0)));
  int head = 1;
  for (auto _ : state) {
    ++head;
    tabulon::bench::abort_if(!engine.execute("cell.set", JsonValue{{"cell", "A1"}, {"input", std::to_string(head)}}),
                             "edit");
  }
  const model::Workbook& wb = active(engine);
  tabulon::bench::abort_if(wb.sheet(0)->value_at(99'999, 0).as_number() != head + 99'999, "the chain's end follows");
  report(state, 0, cell_count(wb));
}

// The same edit as the first one after an open, as `tabulon-cli run --in chain.xlsx --cmd
// cell.set` makes it: each iteration opens the file afresh (untimed) and times its first edit
// only, so whatever an edit builds the first time is counted every time.
void BM_FirstEditChainHead(benchmark::State& state) {
  if (!have_book(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>(open_book(book_path(state.range(0))));
    state.ResumeTiming();
    tabulon::bench::abort_if(!engine->execute("cell.set", JsonValue{{"cell", "A1"}, {"input", "2"}}), "edit");
    state.PauseTiming();
    tabulon::bench::abort_if(active(*engine).sheet(0)->value_at(99'999, 0).as_number() != 2 + 99'999,
                             "the chain's end follows");
    engine.reset();
    state.ResumeTiming();
  }
  report(state, 0, 100'000);
}

void save_case(benchmark::State& state, const char* extension) {
  if (!have_book(state)) return;
  Engine engine = open_book(book_path(state.range(0)));
  const std::string target = scratch(extension);
  std::int64_t peak = 0;
  for (auto _ : state) {
    const std::int64_t before = tabulon::bench::restart_peak();
    auto saved = save_output_file(engine, target, [](std::string_view) {});
    tabulon::bench::abort_if(!saved, "save");
    peak = std::max(peak, tabulon::bench::peak_live_bytes() - before);
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(target)) / 1e6;
  std::filesystem::remove(target);
  report(state, peak, cell_count(active(engine)));
}

void BM_Save(benchmark::State& state) { save_case(state, "out.xlsx"); }
void BM_Csv(benchmark::State& state) { save_case(state, "out.csv"); }

void books(benchmark::internal::Benchmark* b) {
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(kBooks)); ++i) b->Arg(i);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(BM_Open)->Apply(books);
BENCHMARK(BM_Engine)->Apply(books);
BENCHMARK(BM_Read)->Apply([](benchmark::internal::Benchmark* b) {
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(kBooks)); ++i)
    for (std::int64_t threads : {0, 1}) b->Args({i, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
});
BENCHMARK(BM_Floor)->Apply([](benchmark::internal::Benchmark* b) {
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(kBooks)); ++i) b->Arg(i);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
});
BENCHMARK(BM_Recalc)->Apply([](benchmark::internal::Benchmark* b) {
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(kBooks)); ++i)
    for (std::int64_t threads : {0, 1, 8}) b->Args({i, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
});
BENCHMARK(BM_EditChainHead)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_FirstEditChainHead)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Save)->Apply(books);
BENCHMARK(BM_Csv)->Apply(books);

}  // namespace
}  // namespace file_path_bench
