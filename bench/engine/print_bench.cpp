// Exporting a formatted sheet of 10,000 rows by 10 columns (about 200 pages) as PDF through
// "file.exportPdf": the time and the most heap held at once beyond what was live before
// (targets: 1 s and 400 MB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"

namespace tabulon::engine {
namespace {

model::Workbook formatted_book() {
  model::Workbook book;
  model::Style money;
  money.num_fmt = model::make_format_code("#,##0.00");
  money.borders.bottom.style = model::BorderStyle::Thin;
  model::Style label;
  label.font.bold = true;
  label.fill.pattern = model::PatternType::Solid;
  label.fill.fg = model::Color::rgb(0xDDEBF7);
  const std::uint32_t money_id = book.styles.intern(money);
  const std::uint32_t label_id = book.styles.intern(label);
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t r = 0; r < 10'000; ++r) {
    sheet.set_cell(r, 0, model::Cell{core::Value::text_from_str("Item " + std::to_string(r)), nullptr, label_id});
    for (std::uint32_t c = 1; c < 10; ++c)
      sheet.set_cell(r, c, model::Cell{core::Value::number(r * 10.0 + c + 0.25), nullptr, money_id});
  }
  sheet.print.gridlines = true;
  sheet.print.footer = "Page &P of &N";
  return book;
}

void BM_ExportPdf_10000x10(benchmark::State& state) {
  Engine engine;
  engine.add_document(Document(formatted_book(), std::nullopt, "Bench"));
  std::vector<double> nanos;
  double peak_mb = 0;
  std::uint64_t pages = 0;
  for (auto _ : state) {
    const std::int64_t before = bench::restart_peak();
    const auto start = std::chrono::steady_clock::now();
    const auto result = engine.execute("file.exportPdf", JsonValue::object());
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    if (!result) bench::fail("the export failed");
    pages = (*result)["pages"].get<std::uint64_t>();
    peak_mb = std::max(peak_mb, static_cast<double>(bench::peak_live_bytes() - before) / 1e6);
    state.ResumeTiming();
  }
  bench::report_percentiles(state, nanos);
  state.counters["peak_MB"] = peak_mb;
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_ExportPdf_10000x10)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tabulon::engine
