// Exporting a formatted sheet of 10,000 rows by 10 columns (about 200 pages) as PDF through
// "file.exportPdf": the time and the most heap held at once beyond what was live before
// (targets: 1 s and 400 MB); and the cost of one page as the job grows from 10 to 10,000
// pages, which should stay flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"
#include "cmd/print/page_render.hpp"
#include "tabulon/page/pagination.hpp"

namespace tabulon::engine {
namespace {

model::Workbook formatted_book(std::uint32_t rows = 10'000) {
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
  for (std::uint32_t r = 0; r < rows; ++r) {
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

// A sheet holding only A1 and XFD1048576 exported fit to one page into a file: the fit cannot
// go below 10 %, so the job is every page of the whole sheet, nearly all of them empty. What
// the user waits for is the file written; the counters give the pages and the most heap held.
void BM_ExportPdf_FitToPage_A1AndXFD1048576(benchmark::State& state) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  sheet.set_cell(0, 0, model::Cell{core::Value::number(1), nullptr, 0});
  sheet.set_cell(core::kLastRow, core::kLastCol, model::Cell{core::Value::number(2), nullptr, 0});
  Engine engine;
  engine.add_document(Document(std::move(book), std::nullopt, "Bench"));
  const std::string path = (std::filesystem::temp_directory_path() / "tabulon-fit-to-page-bench.pdf").string();
  std::vector<double> nanos;
  double peak_mb = 0;
  std::uint64_t pages = 0, bytes = 0;
  for (auto _ : state) {
    const std::int64_t before = bench::restart_peak();
    const auto start = std::chrono::steady_clock::now();
    const auto result = engine.execute("file.exportPdf", JsonValue{{"path", path}, {"fitToPage", true}});
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    if (!result) bench::fail("the export failed");
    pages = (*result)["pages"].get<std::uint64_t>();
    bytes = (*result)["bytes"].get<std::uint64_t>();
    peak_mb = std::max(peak_mb, static_cast<double>(bench::peak_live_bytes() - before) / 1e6);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  bench::report_percentiles(state, nanos);
  state.counters["peak_MB"] = peak_mb;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportPdf_FitToPage_A1AndXFD1048576)->Unit(benchmark::kMillisecond)->Iterations(3);

// The active sheet's layout banded down, then over, with no page limit: the job's own cut
// would stop the curve at its limit, and the cost of a page is what is measured here.
page::PrintLayout every_page(const model::Workbook& book) {
  auto layout = page::print_layout_sheet(book, book.active_sheet, {}, std::nullopt);
  if (!layout) bench::fail("no layout");
  std::tie(layout->row_bands, layout->col_bands) =
      page::print_bands(*book.sheet(book.active_sheet), *layout, std::numeric_limits<std::size_t>::max());
  layout->pages.clear();
  for (std::uint32_t c = 0; c < layout->col_bands.size(); ++c)
    for (std::uint32_t r = 0; r < layout->row_bands.size(); ++r) layout->pages.emplace_back(r, c);
  return std::move(*layout);
}

// The formatted sheet grown to the argument's pages, paginated, drawn and written; the
// counter "s/page" should stay flat from 10 to 10,000 pages.
void BM_PdfPages(benchmark::State& state) {
  const auto wanted = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook probe = formatted_book(1'000);
  const page::PrintLayout probe_layout = every_page(probe);
  const page::Band first = probe_layout.row_bands.front();
  const std::uint32_t rows_per_page = first.second - first.first + 1;
  const model::Workbook book = formatted_book(wanted * rows_per_page);
  std::size_t pages = 0, bytes = 0;
  for (auto _ : state) {
    const page::PrintLayout layout = every_page(book);
    const print::RenderedPdf pdf = print::render_pages_pdf(book, std::span(&layout, 1), "Bench", "");
    pages = pdf.pages;
    bytes = pdf.bytes.size();
    benchmark::DoNotOptimize(pdf.bytes.data());
  }
  if (pages != wanted) bench::fail("a page count other than the one asked for");
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["s/page"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PdfPages)->Arg(10)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tabulon::engine
