// Conditional formats in packages: saving and opening a sheet of 10,000 rules of every common
// kind, with a few shared formats or with a format of their own each.
#include <benchmark/benchmark.h>

#include "../support/check.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace {

using namespace tabulon;
using model::CfRule;
using model::CfValue;

// The second argument picks the fill colours: i % 8 cycles through eight, and as bold follows the
// parity of i it adds no further combination, so the styles number eight in all. With own_styles
// the colour is i itself, so no two styles match.
model::Workbook book_of_rules(std::uint32_t count, bool own_styles) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    model::Style style;
    style.font.bold = i % 2 == 0;
    style.fill = {model::PatternType::Solid, model::Color::rgb(own_styles ? i : i % 8), {}};
    // One cell per rule, each on a row of its own, so no two rules overlap: i = 120 gives row 120,
    // column 20, counted from zero.
    const core::RangeRef where = core::RangeRef::single({i, i % 50});
    // A starting value only: the switch covers every remainder and replaces it. Only remainders 0
    // to 2 carry the style, so about half the rules have one.
    CfRule rule{CfRule::Blanks{style}};
    switch (i % 6) {
      case 0: rule = {CfRule::CellIs{model::ValidationOp::Greater, std::to_string(i), std::nullopt, style}}; break;
      case 1: rule = {CfRule::Expression{"MOD(ROW(),2)=0", style}}; break;
      case 2: rule = {CfRule::ContainsText{"x" + std::to_string(i), style}}; break;
      case 3: rule = {CfRule::ColorScale{{{CfValue{CfValue::Min{}}, model::Color::rgb(0xF8696B)},
                                          {CfValue{CfValue::Max{}}, model::Color::rgb(0x63BE7B)}}}}; break;
      // Here i is 4, 10, 16 and so on, so i % 4 == 0 alternates between true and false.
      case 4: rule = {CfRule::DataBar{{CfValue::Min{}}, {CfValue::Max{}}, model::Color::rgb(0x638EC6), i % 4 == 0, true}}; break;
      default: rule = {CfRule::IconSet{"3Arrows", CfRule::IconSet::default_thresholds("3Arrows"), false, true}}; break;
    }
    sheet.cond_formats.push_back({{where}, std::move(rule), i + 1, false});
  }
  return workbook;
}

void BM_SaveConditionalFormats(benchmark::State& state) {
  const model::Workbook workbook = book_of_rules(static_cast<std::uint32_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    auto saved = xlsx::write_xlsx(workbook, xlsx::XlsxVariant::Xlsx);
    bench::abort_if(!saved, "package written");
    benchmark::DoNotOptimize(saved->bytes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SaveConditionalFormats)->Args({10'000, 0})->Args({10'000, 1})->Unit(benchmark::kMillisecond);

void BM_OpenConditionalFormats(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  // Written once, before the loop, so that only reading is timed.
  auto saved = xlsx::write_xlsx(book_of_rules(count, state.range(1) != 0), xlsx::XlsxVariant::Xlsx);
  bench::abort_if(!saved, "package written");
  for (auto _ : state) {
    auto read = xlsx::read_xlsx(saved->bytes);
    // The test of read comes first, as the count can only be reached through a successful result.
    bench::abort_if(!read || read->workbook.sheet(0)->cond_formats.size() != count, "rules read back");
    benchmark::DoNotOptimize(read->workbook.sheets.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
// The second argument is 0 for the eight shared styles, 1 for distinct ones.
BENCHMARK(BM_OpenConditionalFormats)->Args({10'000, 0})->Args({10'000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
