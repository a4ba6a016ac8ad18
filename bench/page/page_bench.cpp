// Paginating a sheet of 1,000,000 rows and 20 columns: the bands come from the row heights
// (every tenth row has its own height), so the cost follows the rows walked, not the cells.
#include <benchmark/benchmark.h>

#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/page/pagination.hpp"

namespace tabulon::page {
namespace {

model::Workbook million_rows() {
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  sheet.put_value(0, 0, core::Value::number(1));
  sheet.put_value(999'999, 19, core::Value::number(1));
  for (std::uint32_t row = 0; row < 1'000'000; row += 10) sheet.rows[row].size = 30.0f;
  return book;
}

void BM_PaginateMillionRows(benchmark::State& state) {
  const model::Workbook book = million_rows();
  for (auto _ : state) {
    PrintJob job = paginate_workbook(book, {});
    benchmark::DoNotOptimize(job);
  }
}
BENCHMARK(BM_PaginateMillionRows)->Unit(benchmark::kMillisecond);

void BM_PaginateMillionRowsFitted(benchmark::State& state) {
  const model::Workbook book = million_rows();
  for (auto _ : state) {
    PrintJob job = paginate_workbook(book, {.fit_to_page = true});
    benchmark::DoNotOptimize(job);
  }
}
BENCHMARK(BM_PaginateMillionRowsFitted)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::page

BENCHMARK_MAIN();
