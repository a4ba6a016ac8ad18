// The pivot computation at scale: 1,000,000 source rows, row fields of 100 and 20 items, a
// column field of 12 items, Sum and Average of one column, then the same with a calculated
// field. Reports the computation's peak heap beside the bytes the source's cells take.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "cmd/pivot/pivot_compute.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::Value;

constexpr std::uint32_t kRows = 1'000'000;

struct Source {
  model::Workbook book;
  std::int64_t cell_bytes = 0;  // heap the sheet's cells hold
  double amount_total = 0;
};

// Region (100 texts), Product (20 texts), Month (1 to 12), Amount and Qty.
const Source& source() {
  // Built on the first call and shared by both benchmarks and all their repetitions, so they
  // summarize the same rows.
  static const Source built = [] {
    Source s;
    const std::int64_t before = bench::live_bytes();
    model::CellStore& cells = s.book.sheet_mut(0)->cells;
    const char* headers[] = {"Region", "Product", "Month", "Amount", "Qty"};
    for (std::uint32_t col = 0; col < 5; ++col) cells.append(0, col, model::Cell{Value::text_from_str(headers[col])});
    std::vector<Value> regions, products;
    // Each label is made once here and reused, instead of being put together again for every row.
    for (int i = 0; i < 100; ++i) regions.push_back(Value::text_from_str("Region " + std::to_string(i)));
    for (int i = 0; i < 20; ++i) products.push_back(Value::text_from_str("Product " + std::to_string(i)));
    // The seed must not be zero, since the shifts and XORs below would then give zero forever.
    // Being fixed, it yields the same data in every run.
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (std::uint32_t row = 1; row <= kRows; ++row) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      // Quarters from 0 to 2,499.75, which a double holds exactly. Their sum stays exact too, so
      // amount_total does not depend on the order of adding.
      const double amount = static_cast<double>(x % 10'000) / 4;
      s.amount_total += amount;
      // Region comes from the same low digits as the amount: a remainder of 1,234 gives amount
      // 308.5 and Region 34. The other columns use higher bits, so they do not simply follow the
      // region.
      cells.append(row, 0, model::Cell{regions[x % 100]});
      cells.append(row, 1, model::Cell{products[(x >> 8) % 20]});
      cells.append(row, 2, model::Cell{Value::number(static_cast<double>((x >> 16) % 12 + 1))});
      cells.append(row, 3, model::Cell{Value::number(amount)});
      cells.append(row, 4, model::Cell{Value::number(static_cast<double>((x >> 24) % 9 + 1))});
    }
    s.cell_bytes = bench::live_bytes() - before;
    return s;
  }();
  return built;
}

model::PivotTable report(bool calculated) {
  model::PivotTable pivot;
  // One more than kRows because row 1 holds the headers. The field names below have to match those
  // header texts.
  pivot.source = "A1:E" + std::to_string(kRows + 1);
  pivot.rows = {{"Region"}, {"Product"}};
  pivot.columns = {{"Month"}};
  pivot.values = {{"Amount", model::PivotFunc::Sum, "Sum of Amount"},
                  {"Amount", model::PivotFunc::Average, "Average of Amount"}};
  if (calculated) {
    pivot.calculated_fields = {{"Revenue", "=Amount*Qty"}};
    // Added at the end so that Sum of Amount stays value 0, which the grand total check in run
    // reads.
    pivot.values.push_back({"Revenue", model::PivotFunc::Sum, "Sum of Revenue"});
  }
  return pivot;
}

void run(benchmark::State& state, bool calculated) {
  const Source& s = source();
  const model::PivotTable pivot = report(calculated);
  std::int64_t peak = 0;
  for (auto _ : state) {
    // Restarted each round, so that the peak of one round does not carry over into the next.
    const std::int64_t before = bench::restart_peak();
    auto summary = summarize(s.book, pivot, 0);
    if (!summary) bench::fail("summarize");
    // Every cell of the report finished, as the layout asks for them.
    double total = 0;
    for (std::uint32_t row = 0; row < summary->rows.nodes.size(); ++row) {
      for (std::uint32_t col = 0; col < summary->columns.nodes.size(); ++col) {
        for (std::size_t k = 0; k < summary->values.size(); ++k) {
          const std::optional<Value> v = summary->shown_value(s.book, row, col, k);
          // Blank and non-numeric results are skipped. The total mixes sums with averages and
          // means nothing in itself; it only keeps the work from being dropped.
          if (v && v->is_number()) total += v->as_number();
        }
      }
    }
    benchmark::DoNotOptimize(total);
    // Node 0 on each axis is the overall total, so this is the sum of Amount over all rows. It is
    // compared with the total kept while the source was built, within one part in a million.
    const std::optional<Value> grand = summary->cell_value(s.book, 0, 0, 0);
    bench::abort_if(!grand || std::abs(grand->as_number() - s.amount_total) > 1e-6 * s.amount_total, "grand total");
    // One total, 100 regions and 20 products under each region make 2,101 nodes. With about 500
    // rows for each pair, no combination is expected to be missing.
    bench::abort_if(summary->rows.nodes.size() != 1 + 100 + 100 * 20, "row items");
    // Read while the summary is still alive and after its cells were finished, so the peak covers
    // both steps.
    peak = std::max(peak, bench::peak_live_bytes() - before);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["source_cells_MB"] = static_cast<double>(s.cell_bytes) / 1e6;
  state.counters["peak_per_source"] = static_cast<double>(peak) / static_cast<double>(s.cell_bytes);
}

void BM_PivotCompute_SumAverage(benchmark::State& state) { run(state, false); }
void BM_PivotCompute_WithCalculatedField(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_PivotCompute_SumAverage)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_PivotCompute_WithCalculatedField)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace
}  // namespace tabulon::engine::pivot
