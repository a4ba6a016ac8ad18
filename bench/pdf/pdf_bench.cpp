// PDF costs: a large document of text drawn and written, and the font data a long document in
// another script embeds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace {

using namespace tabulon;

// 1,000 pages of 2,000 short text runs each, as a dense sheet prints: drawn, then written.
void BM_WriteTextPages(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  std::vector<std::string> texts;  // made once: the texts' own cost is not the library's
  for (int run = 0; run < 2000; ++run) texts.push_back("Cell " + std::to_string(run * 7 + 1));
  std::size_t bytes = 0;
  std::int64_t peak = 0;
  for (auto _ : state) {
    bench::restart_peak();
    const std::int64_t before = bench::live_bytes();
    pdf::PdfDocument doc;
    for (int p = 0; p < pages; ++p) {
      pdf::PdfPage& page = pdf::add_page(doc, 612, 792);
      for (int run = 0; run < 2000; ++run) {
        const float x = 20.0f + static_cast<float>(run % 10) * 58.5f;
        const float y = 20.0f + static_cast<float>(run / 10) * 3.7f;
        pdf::draw_text(page, x, y, 8, run % 3 == 0 ? 1 : 0, 0x202020, texts[static_cast<std::size_t>(run)]);
      }
    }
    const std::string file = pdf::write_document(std::move(doc));
    bytes = file.size();
    peak = bench::peak_live_bytes() - before;
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_mb"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_mb"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_WriteTextPages)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 200 pages with Cyrillic on each: one subset of one face, its size the font data written.
void BM_EmbeddedCyrillic(benchmark::State& state) {
  std::size_t font_bytes = 0;
  for (auto _ : state) {
    pdf::PdfDocument doc;
    for (int p = 0; p < 200; ++p) {
      pdf::PdfPage& page = pdf::add_page(doc, 612, 792);
      for (int row = 0; row < 40; ++row)
        pdf::draw_text(page, 40, 40.0f + static_cast<float>(row) * 18, 10, 0, 0,
                       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80 " +
                           std::to_string(p * 40 + row));
    }
    const std::string file = pdf::write_document(std::move(doc));
    const auto at = file.find("/FontFile2");
    const auto stream = file.find("/Length ", file.find("/Filter /FlateDecode"));
    font_bytes = at == std::string::npos || stream == std::string::npos ? 0 : std::stoul(file.substr(stream + 8));
    state.counters["font_files"] = 0;
    for (auto pos = at; pos != std::string::npos; pos = file.find("/FontFile2", pos + 1)) state.counters["font_files"] += 1;
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["font_kb"] = static_cast<double>(font_bytes) / 1000.0;
}
BENCHMARK(BM_EmbeddedCyrillic)->Unit(benchmark::kMillisecond);

}  // namespace
