// The command-line tool as a user meets it: each iteration starts a fresh process and waits for
// it, over the books bench/files/make_books.py writes (into $TABULON_BOOKS, default
// /tmp/tabulon_books; run it with --scale; a missing book skips its case). Reported: the
// process's wall time (the benchmark's time) and its peak resident memory (peak_MB, 10^6 bytes).
// $TABULON_CLI runs another build of the tool instead of this tree's.
//   Start          `version`: loading and starting the program
//   Open           `run --in BOOK`: the book opened and recalculated, nothing written
//   Floor          what no open of BOOK goes below: floor_open maps the file and inflates its
//                  largest part into a buffer used again, nothing kept (not the tool)
//   Csv            `convert BOOK out.csv`
//   OpenForeign, CsvForeign  the same for the 1,000,000-cell .xls, .xlsb and .ods books
//                  (make_books.py --foreign)
//   RemoveDuplicates, PivotTable  a command on an opened book, the result saved as .xlsx;
//                  the open and the save alone beside them (`run --in BOOK --out out.xlsx`)
//   Save           a large book opened and saved again (`run --in BOOK --out out.xlsx`): 1,000,000
//                  additions (adds) and a PivotTable over 300,000 rows with its cache (pivot)
//   FirstEdit      the chain book (100,000 additions, each of the one above) opened, its head
//                  typed over and the chain's end printed; the open and the print alone beside it
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/check.hpp"

namespace {

namespace fs = std::filesystem;

fs::path books_dir() {
  const char* dir = std::getenv("TABULON_BOOKS");
  return dir != nullptr ? fs::path(dir) : fs::path("/tmp/tabulon_books");
}

fs::path scratch(const std::string& name) {
  return fs::temp_directory_path() / ("tabulon_process_bench_" + std::to_string(::getpid()) + "_" + name);
}

struct Ran {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs the tool (or `program`) with `args`, its output thrown away; aborts when it fails.
Ran run_cli(const std::vector<std::string>& args, const char* program_path = nullptr) {
  std::vector<char*> argv;
  const char* other = std::getenv("TABULON_CLI");  // another build of the tool, to compare
  std::string program = program_path != nullptr ? program_path : other != nullptr ? other : TABULON_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  tabulon::bench::abort_if(pid < 0, "fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  tabulon::bench::abort_if(::wait4(pid, &status, 0, &usage) != pid, "wait");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  tabulon::bench::abort_if(!WIFEXITED(status) || WEXITSTATUS(status) != 0, "the tool failed");
  return {seconds, usage.ru_maxrss};
}

// Times `args` once per iteration; false (the case skipped) when a book it names is missing.
void time_process(benchmark::State& state, const std::vector<std::string>& args, const std::string& label,
                  const char* program = nullptr) {
  long peak = 0;
  for (auto _ : state) {
    const Ran ran = run_cli(args, program);
    state.SetIterationTime(ran.seconds);
    peak = std::max(peak, ran.peak_kib);
  }
  state.SetLabel(label);
  state.counters["peak_MB"] = static_cast<double>(peak) * 1024 / 1e6;
}

bool have(benchmark::State& state, const fs::path& book) {
  if (fs::exists(book)) return true;
  state.SkipWithError("book missing: run bench/files/make_books.py --scale --foreign");
  return false;
}

const char* const kBooks[] = {"big10000", "big100000", "mix", "report", "big", "sheets", "strings", "dups", "sales"};

void BM_Cli_Start(benchmark::State& state) { time_process(state, {"version"}, "version"); }

void BM_Cli_Open(benchmark::State& state) {
  const fs::path book = books_dir() / (std::string(kBooks[state.range(0)]) + ".xlsx");
  if (!have(state, book)) return;
  time_process(state, {"run", "--in", book.string(), "--quiet"}, kBooks[state.range(0)]);
}

// What no open of the book goes below, as a fresh process: its largest part inflated.
void BM_Cli_Floor(benchmark::State& state) {
  const fs::path book = books_dir() / (std::string(kBooks[state.range(0)]) + ".xlsx");
  if (!have(state, book)) return;
  time_process(state, {book.string()}, kBooks[state.range(0)], TABULON_FLOOR_PATH);
}

void BM_Cli_Csv(benchmark::State& state) {
  const fs::path book = books_dir() / (std::string(kBooks[state.range(0)]) + ".xlsx");
  if (!have(state, book)) return;
  const fs::path out = scratch("out.csv");
  time_process(state, {"convert", book.string(), out.string()}, kBooks[state.range(0)]);
  fs::remove(out);
}

const char* const kForeignBooks[] = {"cells.xls", "cells.xlsb", "cells.ods"};

void BM_Cli_OpenForeign(benchmark::State& state) {
  const fs::path book = books_dir() / kForeignBooks[state.range(0)];
  if (!have(state, book)) return;
  time_process(state, {"run", "--in", book.string(), "--quiet"}, kForeignBooks[state.range(0)]);
}

void BM_Cli_CsvForeign(benchmark::State& state) {
  const fs::path book = books_dir() / kForeignBooks[state.range(0)];
  if (!have(state, book)) return;
  const fs::path out = scratch("out.csv");
  time_process(state, {"convert", book.string(), out.string()}, kForeignBooks[state.range(0)]);
  fs::remove(out);
}

// A command run on the book and the result saved; with `command` empty, the open and the save.
void command_case(benchmark::State& state, const char* name, const std::string& command, const std::string& label) {
  const fs::path book = books_dir() / (std::string(name) + ".xlsx");
  if (!have(state, book)) return;
  const fs::path out = scratch("out.xlsx");
  std::vector<std::string> args{"run", "--in", book.string()};
  if (!command.empty()) args.insert(args.end(), {"--cmd", command});
  args.insert(args.end(), {"--out", out.string(), "--quiet"});
  time_process(state, args, label);
  fs::remove(out);
}

void BM_Cli_RemoveDuplicates(benchmark::State& state) {
  command_case(state, "dups", state.range(0) ? R"(data.removeDuplicates={"range":"A1:E200001","header":true})" : "",
               state.range(0) ? "remove duplicates, saved" : "open and save only");
}

void BM_Cli_PivotTable(benchmark::State& state) {
  command_case(state, "sales",
               state.range(0) ? R"(insert.pivotTable={"source":"Data!$A$1:$D$100001","rows":["Product"],)"
                                R"("columns":["Region"],"values":["Amount"]})"
                              : "",
               state.range(0) ? "pivot table, saved" : "open and save only");
}

const char* const kSavedBooks[] = {"adds", "pivot"};

void BM_Cli_Save(benchmark::State& state) {
  command_case(state, kSavedBooks[state.range(0)], "", kSavedBooks[state.range(0)]);
}

void BM_Cli_FirstEdit(benchmark::State& state) {
  const fs::path book = books_dir() / "chain.xlsx";
  if (!have(state, book)) return;
  std::vector<std::string> args{"run", "--in", book.string()};
  if (state.range(0)) args.insert(args.end(), {"--cmd", R"(cell.set {"cell":"A1","input":"2"})"});
  args.insert(args.end(), {"--print", "A100000", "--quiet"});
  time_process(state, args, state.range(0) ? "open, edit the head, print the end" : "open and print only");
}

void books(benchmark::internal::Benchmark* b) {
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(kBooks)); ++i) b->Arg(i);
  b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}

BENCHMARK(BM_Cli_Start)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Cli_Open)->Apply(books);
BENCHMARK(BM_Cli_Floor)->Apply(books);
BENCHMARK(BM_Cli_Csv)->Apply(books);
BENCHMARK(BM_Cli_OpenForeign)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Cli_CsvForeign)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Cli_RemoveDuplicates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Cli_PivotTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Cli_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Cli_FirstEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

}  // namespace
