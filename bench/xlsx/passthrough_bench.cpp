// Kept package content: saving a workbook that keeps 4,000 parts (custom XML items of 2 KiB,
// each with a properties part, reached from the workbook), and opening that package again,
// which gathers them all within the import's budgets.
#include <benchmark/benchmark.h>

#include "../support/check.hpp"
#include "passthrough/passthrough.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace {

using namespace tabulon;

// Fills a workbook's passthrough content with generated parts, then times writing it in one
// benchmark and reading the written package in the other. The benchmark argument counts parts, and
// each item makes two of them, so both pass half of it to book_with_kept_parts but report the full
// number as items processed.
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

model::Workbook book_with_kept_parts(std::uint32_t items) {
  auto kept = std::make_shared<xlsx::KeptContent>();
  // One buffer of 2,061 bytes is shared by all the items through the pointer, so the model stays
  // small although the package carries the content once per item.
  const auto data = std::make_shared<const std::string>("<data>" + std::string(2048, 'x') + "</data>");
  const auto props = std::make_shared<const std::string>("<ds:datastoreItem xmlns:ds=\"urn:x\"/>");
  for (std::uint32_t i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    // The id rId1 can recur in each item because relationship ids need to be unique only within
    // the part that owns them.
    kept->parts.push_back({"customXml/item" + n + ".xml", "application/xml",
                           {{"rId1", std::string(kRel) + "customXmlProps", "customXml/itemProps" + n + ".xml", false}},
                           data});
    kept->parts.push_back({"customXml/itemProps" + n + ".xml",
                           "application/vnd.openxmlformats-officedocument.customXmlProperties+xml", {}, props});
    // The workbook points at the item alone; the properties part is reached through the item's own
    // relationship. These ids share one list, so they are numbered.
    kept->relationships.push_back({"rId" + n, std::string(kRel) + "customXml", "customXml/item" + n + ".xml", false});
  }
  model::Workbook workbook;
  workbook.sheet_mut(0)->put_value(0, 0, core::Value::number(1));
  // Comes after the loop because the move leaves kept empty.
  workbook.passthrough = std::move(kept);
  return workbook;
}

void BM_SaveKeptParts(benchmark::State& state) {
  const model::Workbook workbook = book_with_kept_parts(static_cast<std::uint32_t>(state.range(0) / 2));
  for (auto _ : state) {
    auto saved = xlsx::write_xlsx(workbook, xlsx::XlsxVariant::Xlsx);
    bench::abort_if(!saved, "package written");
    benchmark::DoNotOptimize(saved->bytes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SaveKeptParts)->Arg(4'000)->Unit(benchmark::kMillisecond);

void BM_OpenKeptParts(benchmark::State& state) {
  auto saved = xlsx::write_xlsx(book_with_kept_parts(static_cast<std::uint32_t>(state.range(0) / 2)),
                                xlsx::XlsxVariant::Xlsx);
  bench::abort_if(!saved, "package written");
  for (auto _ : state) {
    auto read = xlsx::read_xlsx(saved->bytes);
    // Asks that some kept content came back, without counting the parts.
    bench::abort_if(!read || !read->workbook.passthrough, "kept parts read");
    benchmark::DoNotOptimize(read->workbook.passthrough.get());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenKeptParts)->Arg(4'000)->Unit(benchmark::kMillisecond);

}  // namespace
