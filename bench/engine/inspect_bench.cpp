// Display text, conditional formats and range reads at grid and agent scale: ns per cell of
// formatted text, a 2,000-cell viewport under ten whole-column rules (cold: statistics
// computed; warm: cache reused), formula rules with relative references over a viewport, and
// "sheet.read" of 1,000,000 cells.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/engine.hpp"
#include "../support/check.hpp"

namespace tabulon::engine {
namespace {

using bench::fail;

using core::Value;

// 100,000 cells in ten columns, each column under its own format.
const model::Workbook& mixed_format_book() {
  // Built on the first call and kept for the whole run. The benchmark asks for it before its loop,
  // so filling the book is not timed.
  static const model::Workbook book = [] {
    model::Workbook wb;
    // One code per column: the loop below indexes this array with col, so its ten entries and the
    // bound of 10 have to change together.
    const char* codes[] = {"General", "0.00", "#,##0", "0%", "yyyy-mm-dd", "h:mm:ss", "mmm-yy",
                           "$#,##0.00;[Red]($#,##0.00)", "0.00E+00", "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"};
    model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t col = 0; col < 10; ++col) {
      model::Style style;
      style.num_fmt = model::make_format_code(codes[col]);
      const std::uint32_t id = wb.styles.intern(style);
      for (std::uint32_t row = 0; row < 10'000; ++row) {
        // Values run from 40,000 to 53,707.63, so the date codes get plausible day numbers and the
        // time code gets fractions of a day. None is negative, so the codes with several sections
        // use their first one.
        sheet.set_cell(row, col, model::Cell{Value::number(40'000 + row * 1.37 + col), nullptr, id});
      }
    }
    return wb;
  }();
  return book;
}

void BM_DisplayText_MixedFormats(benchmark::State& state) {
  const model::Workbook& wb = mixed_format_book();
  const model::Sheet& sheet = *wb.sheet(0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::uint32_t row = 0; row < 10'000; ++row) {
      for (std::uint32_t col = 0; col < 10; ++col) bytes += display::cell_text(wb, sheet, row, col).size();
    }
  }
  // The byte count is the only use made of the texts. Checking it also catches a renderer that
  // returns nothing, which would otherwise look very fast.
  if (bytes == 0) fail("no text rendered");
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_DisplayText_MixedFormats)->Unit(benchmark::kMillisecond);

// 1,000,000 numbers in ten columns of 100,000 rows; one whole-column rule per column.
const model::Workbook& conditional_book() {
  static const model::Workbook book = [] {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t row = 0; row < 100'000; ++row) {
      // 7919 shares no factor with 1000, so a column goes through all of 0 to 999 once in every
      // 1,000 rows, and each value occurs 100 times in it. The largest product, 99,999 * 7919,
      // still fits in 32 bits.
      for (std::uint32_t col = 0; col < 10; ++col) sheet.put_value(row, col, Value::number((row * 7919 + col) % 1000));
    }
    model::Style red;
    red.fill.pattern = model::PatternType::Solid;
    red.fill.fg = model::Color::rgb(0xFF0000);
    using model::CfRule;
    using model::CfValue;
    // The position in this list picks the column: the first rule goes to A, the last to J. Since
    // every value repeats within its column, the Duplicate rule has matches everywhere and the
    // Unique rule has none.
    const CfRule rules[] = {
        CfRule{CfRule::Top10{false, false, 10, red}},
        CfRule{CfRule::AboveAverage{false, false, 1, red}},
        CfRule{CfRule::Duplicate{red}},
        CfRule{CfRule::ColorScale{{{CfValue{CfValue::Min{}}, model::Color{}},
                                   {CfValue{CfValue::Percentile{50}}, model::Color::rgb(0xFFFF00)},
                                   {CfValue{CfValue::Max{}}, model::Color::rgb(0xFF0000)}}}},
        CfRule{CfRule::DataBar{CfValue{CfValue::Min{}}, CfValue{CfValue::Max{}}, {}, true, true}},
        CfRule{CfRule::IconSet{"3Arrows", {}, false, true}},
        CfRule{CfRule::CellIs{model::ValidationOp::Between, "100", "200", red}},
        CfRule{CfRule::Top10{true, true, 10, red}},
        CfRule{CfRule::AboveAverage{true, true, 0, red}},
        CfRule{CfRule::Unique{red}},
    };
    std::uint32_t col = 0;
    for (const CfRule& rule : rules) {
      // The range is the whole of one column, so a rule that needs statistics draws them from
      // 100,000 cells although only 200 rows are painted.
      sheet.cond_formats.push_back({{core::RangeRef::whole_columns(col, col)}, rule, col + 1, false});
      ++col;
    }
    return wb;
  }();
  return book;
}

// The viewport: 200 rows by the ten ruled columns.
std::size_t paint_viewport(CondFormatCache& cache, const model::Workbook& wb) {
  // Counts the cells for which a format came back, which gives the callers something to check. 200
  // rows by 10 columns make the 2,000 items they report.
  std::size_t drawn = 0;
  for (std::uint32_t row = 5'000; row < 5'200; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) drawn += condfmt::evaluate(cache, wb, 0, row, col) ? 1 : 0;
  }
  return drawn;
}

void BM_CondFormat_Viewport2000_Cold(benchmark::State& state) {
  const model::Workbook& wb = conditional_book();
  std::size_t drawn = 0;
  for (auto _ : state) {
    // Declared inside the loop so that every round starts with nothing computed. Moved outside, it
    // would turn this into the warm case after the first round.
    CondFormatCache cache;
    drawn = paint_viewport(cache, wb);
  }
  if (drawn == 0) fail("no conditional format applied");
  state.SetItemsProcessed(state.iterations() * 2'000);
}
BENCHMARK(BM_CondFormat_Viewport2000_Cold)->Unit(benchmark::kMillisecond);

void BM_CondFormat_Viewport2000_Warm(benchmark::State& state) {
  const model::Workbook& wb = conditional_book();
  CondFormatCache cache;
  // This untimed pass fills the cache, so that even the first timed round finds it ready.
  std::size_t drawn = paint_viewport(cache, wb);
  for (auto _ : state) drawn = paint_viewport(cache, wb);
  if (drawn == 0) fail("no conditional format applied");
  state.SetItemsProcessed(state.iterations() * 2'000);
}
BENCHMARK(BM_CondFormat_Viewport2000_Warm)->Unit(benchmark::kMicrosecond);

// Formula rules with relative references, written for the anchor and moved to each cell:
// ten columns of numbers, each compared with its left neighbour and with a fixed cell.
const model::Workbook& relative_rule_book() {
  static const model::Workbook book = [] {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t row = 0; row < 10'000; ++row) {
      // Eleven columns, A to K: the rules start at B, and A is there to be B's left neighbour.
      // Values rise by 17 from column to column and wrap at 100, so a cell is usually, but not
      // always, greater than the one to its left.
      for (std::uint32_t col = 0; col < 11; ++col) sheet.put_value(row, col, Value::number((row * 31 + col * 17) % 100));
    }
    model::Style red;
    red.fill.pattern = model::PatternType::Solid;
    red.fill.fg = model::Color::rgb(0xFF0000);
    using model::CfRule;
    // Written for B1, the first cell of the range. At C5001 it compares 34 with B5001, which is
    // 17, while $A$1 stays put and holds 0, so the test is 34 > 17 and 34 < 50, and the rule
    // holds.
    sheet.cond_formats.push_back(
        {{*core::RangeRef::parse_a1("B1:K10000")}, CfRule{CfRule::Expression{"AND(B1>A1,B1<$A$1+50)", red}}, 1, false});
    // F5001 is 85 and E5001 is 68: too large for the first rule, but between 68 and 136, so this
    // one holds. G5001 has wrapped to 2 and meets neither.
    sheet.cond_formats.push_back({{*core::RangeRef::parse_a1("B1:K10000")},
                                  CfRule{CfRule::CellIs{model::ValidationOp::Between, "A1", "A1*2", red}}, 2, false});
    return wb;
  }();
  return book;
}

void BM_CondFormat_RelativeRules_Viewport2000(benchmark::State& state) {
  const model::Workbook& wb = relative_rule_book();
  CondFormatCache cache;
  std::size_t drawn = 0;
  for (auto _ : state) {
    drawn = 0;
    for (std::uint32_t row = 5'000; row < 5'200; ++row) {
      // Starts at column 1, since column A lies outside both rules.
      for (std::uint32_t col = 1; col < 11; ++col) drawn += condfmt::evaluate(cache, wb, 0, row, col) ? 1 : 0;
    }
  }
  // References left unmoved would test B1 (17) against A1 (0) for each cell and hold for all
  // 2,000, so a full count is as wrong as an empty one.
  if (drawn == 0 || drawn == 2'000) fail("relative rules held everywhere or nowhere");
  state.SetItemsProcessed(state.iterations() * 2'000);
}
BENCHMARK(BM_CondFormat_RelativeRules_Viewport2000)->Unit(benchmark::kMicrosecond);

void BM_SheetRead_1M(benchmark::State& state) {
  Engine engine;
  model::Workbook wb = conditional_book();
  // Only this benchmark's own copy loses its rules, which leaves plain numbers to read.
  wb.sheet_mut(0)->cond_formats.clear();
  engine.add_document(Document(std::move(wb), std::nullopt, "Bench"));
  const JsonValue params = JsonValue::parse(R"({"range":"A1:J100000"})");
  for (auto _ : state) {
    auto result = engine.execute("sheet.read", params);
    // One entry per row is expected, so 100,000 entries of ten cells make the 1,000,000 items
    // reported below.
    if (!result || (*result)["values"].size() != 100'000) fail("sheet.read returned the wrong rows");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_SheetRead_1M)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::engine
