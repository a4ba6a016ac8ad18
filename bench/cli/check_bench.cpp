// The workbook check end to end on generated workbooks: many small files (files per second
// and peak heap), one workbook of 1,000,000 formulas, and the triage of many mismatches,
// which must grow about linearly and keep only max-report mismatch records.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/check/check_report.hpp"
#include "tabulon/engine/headless.hpp"
#include "tabulon/model/formula.hpp"

namespace {

using namespace tabulon;

// Workbooks are generated, recalculated and exported to bytes before timing starts, and the loops
// then run the check on those bytes from memory. Two cases expect every cached value to match and
// track peak heap above a baseline taken at the start of each pass. The third shifts the cached
// values first, so that every formula mismatches, and also builds the text report. The limit here
// is passed to every check and caps the mismatch records kept, while the mismatch count still
// covers all of them.
constexpr std::uint64_t kMaxReport = 20;

/// A workbook of `rows` numbers in A and the formula `B = A * 2` beside each, recalculated so
/// every formula has a cached value; with `wrong_cache` the cached values are all off by one,
/// and C = B + 1 sits beside each as a downstream cell.
std::string workbook_bytes(std::uint32_t rows, bool wrong_cache) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    const std::string r = std::to_string(row + 1);
    sheet.cells.append(row, 0, model::Cell{core::Value::number(row + 1.0), nullptr, 0});
    sheet.cells.append(row, 1, model::Cell::from_formula(model::Formula::parse("=A" + r + "*2")));
    if (wrong_cache) sheet.cells.append(row, 2, model::Cell::from_formula(model::Formula::parse("=B" + r + "+1")));
  }
  calc::CalcGraph graph;
  // This must come before the shift below, which reads the computed values and adds one to them.
  calc::recalc_all(graph, workbook);
  if (wrong_cache) {
    model::Sheet& out = *workbook.sheet_mut(0);
    // In row 1, A is 1, so B = 2 and C = 3 are stored as 3 and 4. The stored C still equals the
    // stored B plus 1, so C is wrong only because B is; this is what lets the triage call B
    // primary and C downstream. Shifting B alone would break that.
    for (std::uint32_t row = 0; row < rows; ++row) {
      (void)out.cells.set_value(row, 1, core::Value::number(out.cells.value_at(row, 1).as_number() + 1));
      (void)out.cells.set_value(row, 2, core::Value::number(out.cells.value_at(row, 2).as_number() + 1));
    }
  }
  auto bytes = engine::export_workbook_bytes(workbook, "bench.xlsx");
  bench::abort_if(!bytes, "writing the generated workbook");
  // The string is moved out of the result, which matters for a workbook of a million rows.
  return *std::move(bytes);
}

void BM_Check_SmallWorkbooks(benchmark::State& state) {
  const auto files = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> books;
  // Sizes cycle from 20 to 49 rows, so the files are not all alike.
  for (std::size_t i = 0; i < files; ++i) books.push_back(workbook_bytes(20 + static_cast<std::uint32_t>(i % 30), false));
  std::int64_t peak = 0;
  for (auto _ : state) {
    // The returned count already includes the generated books, so subtracting it leaves only what
    // the check adds.
    const std::int64_t before = bench::restart_peak();
    std::vector<check::FileCheck> results;
    // Results are kept until the pass ends, so the peak includes those of all files checked so
    // far.
    for (const std::string& book : books) results.push_back(check::check_file_guarded("small.xlsx", book, 1e-9, kMaxReport));
    peak = std::max(peak, bench::peak_live_bytes() - before);
    const check::CheckTotals totals = check::sum_check_totals(results);
    bench::abort_if(totals.opened != files || totals.mismatched != 0 || totals.round_trip_differing != 0,
                    "small workbooks check clean");
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files));
  // A rate counter is divided by elapsed time, which is wall time because the benchmark is
  // registered with UseRealTime.
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations() * files), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_Check_SmallWorkbooks)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Check_MillionFormulas(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string book = workbook_bytes(rows, false);
  std::int64_t peak = 0;
  for (auto _ : state) {
    const std::int64_t before = bench::restart_peak();
    const check::FileCheck result = check::check_file_guarded("million.xlsx", book, 1e-9, kMaxReport);
    peak = std::max(peak, bench::peak_live_bytes() - before);
    // Each row has one formula, so the match count must equal the row count.
    bench::abort_if(result.error.has_value() || result.matched != rows || check::file_check_failed(result),
                    "every formula matches and the round trip is equal");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
  state.counters["file_MB"] = static_cast<double>(book.size()) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
// A single iteration keeps the run short, as one pass already covers a million formulas.
BENCHMARK(BM_Check_MillionFormulas)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Check_MismatchTriage(benchmark::State& state) {
  // The argument counts formulas, and each row has two: 12,500 means 6,250 rows and 12,500
  // mismatches.
  const auto rows = static_cast<std::uint32_t>(state.range(0) / 2);
  const std::string book = workbook_bytes(rows, true);
  std::size_t report_bytes = 0;
  for (auto _ : state) {
    const check::FileCheck result = check::check_file_guarded("wrong.xlsx", book, 1e-9, kMaxReport);
    bench::abort_if(result.mismatched != 2ULL * rows || result.mismatches.size() != kMaxReport,
                    "every cached value is wrong and only max-report records are kept");
    // The check above has established that the list is not empty, so front() is valid. The
    // formulas use only operators, so they are grouped under the entry for no function, where only
    // the B cells may count as primary.
    bench::abort_if(!result.mismatches.front().primary || result.functions.at("(no function)").primary != rows,
                    "B is primary, C downstream");
    const std::vector<check::FileCheck> results = {result};
    // The callback adds to this total, so it restarts each pass; otherwise the counter would grow
    // with the iteration count. The extra 1 per line stands for its line break.
    report_bytes = 0;
    check::check_report_text(results, check::sum_check_totals(results), kMaxReport,
                             [&](std::string_view line) { report_bytes += line.size() + 1; });
    benchmark::DoNotOptimize(report_bytes);
  }
  // The fit uses the number of formulas, which here is also the number of mismatches, not the
  // number of rows.
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.counters["report_bytes"] = static_cast<double>(report_bytes);
}
// The sizes are the two ends and the powers of two between them: 12,500, 16,384, 32,768, 65,536
// and 100,000. All are even, so halving them into rows loses nothing.
BENCHMARK(BM_Check_MismatchTriage)
    ->RangeMultiplier(2)
    ->Range(12'500, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace
