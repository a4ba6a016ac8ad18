// Pivot caches built at save time from the source cells: a million data rows of region and
// product texts, dates and amounts, with and without the records part (kept up to 2,000,000
// record cells, so two columns keep them and four do not).
#include <benchmark/benchmark.h>

#include "../support/check.hpp"
#include "workbook/records/pivot_parts.hpp"

namespace {

using namespace tabulon;

model::Workbook source_book(std::uint32_t rows, std::uint32_t cols) {
  static const char* kRegions[] = {"North", "South", "East", "West", "Centre", "Coast", "Hills", "Islands"};
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  const char* kHeaders[] = {"Region", "Product", "Date", "Amount"};
  for (std::uint32_t c = 0; c < cols; ++c) sheet.put_value(0, c, core::Value::text_from_str(kHeaders[c]));
  for (std::uint32_t r = 1; r <= rows; ++r) {
    sheet.put_value(r, 0, core::Value::text_from_str(kRegions[r % 8]));
    if (cols > 1) sheet.put_value(r, 1, core::Value::text_from_str("Product " + std::to_string(r % 50)));
    if (cols > 2) sheet.put_value(r, 2, core::Value::number(45292 + r % 730));
    if (cols > 3) sheet.put_value(r, 3, core::Value::number((r % 10'000) / 4.0));
  }
  return workbook;
}

void BM_PivotCacheFromRows(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const auto cols = static_cast<std::uint32_t>(state.range(1));
  const model::Workbook workbook = source_book(rows, cols);
  model::PivotTable pivot;
  pivot.source = "Sheet1!A1:" + std::string(1, static_cast<char>('A' + cols - 1)) + std::to_string(rows + 1);
  pivot.rows.push_back({"Region"});
  if (cols > 2) pivot.columns.push_back({"Date", model::PivotSort::Asc, model::DateGroup::Years});
  pivot.values.push_back({cols > 3 ? "Amount" : "Region", model::PivotFunc::Count, "n"});
  for (auto _ : state) {
    auto cache = xlsx::build_pivot_cache(workbook, pivot, 0);
    bench::abort_if(!cache || cache->record_count != rows || cache->fields[0].items.size() != 8, "cache built");
    bench::abort_if(cache->records.has_value() != (rows * std::uint64_t{cols} <= 2'000'000), "records kept as the limit says");
    benchmark::DoNotOptimize(cache->fields.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
}
BENCHMARK(BM_PivotCacheFromRows)->Args({1'000'000, 2})->Args({1'000'000, 4})->Unit(benchmark::kMillisecond);

}  // namespace
