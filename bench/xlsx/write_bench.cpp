// Saving workbook packages: a 100,000-row book of numbers with a SUM per row (time, and the
// peak memory of the save against the model's own), a book of 50,000 distinct styles, and one
// of 100,000 defined names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace write_bench {
namespace {

using namespace tabulon;

// Columns A to J hold the values and the sum goes in the next one, K, so a row has kColumns + 1
// cells. The formula text below spells out J and has to change with this number.
constexpr std::uint32_t kColumns = 10;

// The workbook and the bytes its construction left live.
struct BuiltBook {
  std::unique_ptr<model::Workbook> workbook;
  std::int64_t model_bytes = 0;
};

BuiltBook numbers_with_row_sums(std::uint32_t rows) {
  // Read before the workbook is allocated, so the difference covers the workbook object as well as
  // its cells and formulas.
  const std::int64_t before = bench::live_bytes();
  BuiltBook built{std::make_unique<model::Workbook>()};
  model::Sheet& sheet = *built.workbook->sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    double sum = 0;
    for (std::uint32_t col = 0; col < kColumns; ++col) {
      const double value = row * 0.5 + col;
      sum += value;
      sheet.cells.set(row, col, model::Cell{core::Value::number(value)});
    }
    // The model counts rows from 0 and formula text from 1: row 0 gets SUM(A1:J1).
    const std::string text = "SUM(A" + std::to_string(row + 1) + ":J" + std::to_string(row + 1) + ")";
    model::Cell total = model::Cell::from_formula(model::Formula::parse(text));
    // The sum is stored beside the formula because nothing here recalculates the book; row 0 holds
    // 0 + 1 + ... + 9 = 45.
    total.value = core::Value::number(sum);
    sheet.cells.set(row, kColumns, std::move(total));
  }
  built.model_bytes = bench::live_bytes() - before;
  return built;
}

void BM_SaveNumbersWithRowSums(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const BuiltBook built = numbers_with_row_sums(rows);
  std::int64_t peak = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    // The model is already live at this point, so subtracting the baseline leaves what the save
    // adds, including the package bytes it returns.
    const std::int64_t before = bench::restart_peak();
    auto saved = xlsx::write_xlsx(*built.workbook, xlsx::XlsxVariant::Xlsx);
    peak = std::max(peak, bench::peak_live_bytes() - before);
    // A floor of 20 bytes a row, 2,000,000 for 100,000 rows, catches a package that was written
    // without its cells.
    bench::abort_if(!saved || saved->bytes.size() < rows * 20, "package written");
    size = saved->bytes.size();
    benchmark::DoNotOptimize(saved->bytes.data());
  }
  // The sum cell counts too: 100,000 rows make 1,100,000 items an iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows * (kColumns + 1));
  state.counters["model_MiB"] = static_cast<double>(built.model_bytes) / (1 << 20);
  state.counters["save_peak_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["peak_per_model"] =
      static_cast<double>(peak) / static_cast<double>(built.model_bytes);
  state.counters["file_MiB"] = static_cast<double>(size) / (1 << 20);
}
BENCHMARK(BM_SaveNumbersWithRowSums)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_SaveStyles(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    model::Style style;
    style.font.size = 8.0f + static_cast<float>(i % 40);
    // The unsigned product wraps modulo 2^32, which is well defined; the multiplier is odd, so
    // different i give different products.
    style.font.color = model::Color::rgb(i * 2654435761u);
    style.fill = {model::PatternType::Solid, model::Color::rgb(i), {}};
    // One to seven decimals: i = 0 gives 0.0;[Red]-0 and i = 6 gives seven zeros after the point.
    // Formats repeat every 7 styles and font sizes every 40, so the colours have to keep the
    // styles distinct.
    style.num_fmt = model::make_format_code("0." + std::string(1 + i % 7, '0') + ";[Red]-0");
    const std::uint32_t id = workbook.styles.intern(style);
    sheet.cells.set(i, 0, model::Cell{core::Value::number(i), nullptr, id});
  }
  // The extra one is the style a new workbook starts with. Two styles interned as one would make
  // the table smaller and the benchmark easier than its name says.
  bench::abort_if(workbook.styles.size() != count + 1, "distinct styles");
  for (auto _ : state) {
    auto saved = xlsx::write_xlsx(workbook, xlsx::XlsxVariant::Xlsx);
    bench::abort_if(!saved, "package written");
    benchmark::DoNotOptimize(saved->bytes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_SaveStyles)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_SaveDefinedNames(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  model::Workbook workbook;
  // The number in each name keeps it unique, while the modulo holds the row between 1 and
  // 1,000,000 for larger arguments.
  for (std::size_t i = 0; i < count; ++i)
    workbook.names.push_back({"Name" + std::to_string(i), std::nullopt,
                              "Sheet1!$A$" + std::to_string(i % 1'000'000 + 1), "", false});
  for (auto _ : state) {
    auto saved = xlsx::write_xlsx(workbook, xlsx::XlsxVariant::Xlsx);
    bench::abort_if(!saved, "package written");
    benchmark::DoNotOptimize(saved->bytes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_SaveDefinedNames)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace write_bench
