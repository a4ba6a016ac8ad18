// Layout costs of the chart kinds from data already resolved: a small column chart with a
// trend line, a very long category chart, many long scatter series, a labelled pie, a large
// treemap, and a grid frame's worth of line sparklines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "../support/check.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/chart/sparkline.hpp"
#include "tabulon/core/unicode.hpp"

namespace {

using namespace tabulon;

// These benchmarks time layout alone: chart data is built in memory before each loop, with no
// workbook or range lookup behind it. Two helpers generate the numbers by formula, so runs see the
// same input, and each pass lays out a new scene from that unchanged data. The sparkline case
// skips chart layout and turns plain value rows into geometry. A minimum item count, or an exact
// one for sparklines, guards against timing an empty result.
class FixedKindsMeasure final : public chart::TextMeasure {
 public:
  // Width depends only on length, size and weight: six characters at size 10 give 30, or 33 in
  // bold.
  float text_width(std::string_view text, float size, bool bold) const override {
    return static_cast<float>(core::utf8_length(text)) * size * (bold ? 0.55F : 0.5F);
  }
};

// The zero-based index sets the name and colour: index 2 is Series 3, with 0x20 added to each
// channel of the base colour, giving 0x3580A2.
chart::SeriesData series(std::size_t index, std::size_t count, double phase) {
  chart::SeriesData s;
  s.name = "Series " + std::to_string(index + 1);
  s.color = chart::rgb(0x156082 + static_cast<std::uint32_t>(index) * 0x101010);
  s.values.reserve(count);
  // Values stay between 10 and 90, so none is zero or negative. One wave takes about 628 points,
  // so 12 points show a short stretch and 20,000 about 32 waves. The phase keeps series from lying
  // on each other.
  for (std::size_t i = 0; i < count; ++i) s.values.emplace_back(50 + 40 * std::sin(static_cast<double>(i) * 0.01 + phase));
  return s;
}

void BM_Chart_Column12WithTrend(benchmark::State& state) {
  model::Chart chart;
  chart.kind = model::ChartKind::ColumnClustered;
  chart.title = "Sales by month";
  chart.data_labels = true;
  chart::ChartData data;
  for (int m = 1; m <= 12; ++m) data.categories.push_back("Month " + std::to_string(m));
  for (std::size_t i = 0; i < 3; ++i) data.series.push_back(series(i, 12, static_cast<double>(i)));
  // Only the first series gets a trend line; its equation and R squared add fitting and text work
  // to the layout.
  chart::TrendlineData trend;
  trend.line.display_equation = true;
  trend.line.display_r_squared = true;
  data.series[0].trendlines.push_back(trend);
  const FixedKindsMeasure measure;
  for (auto _ : state) {
    chart::Scene scene = chart::layout_chart(chart, data, 480, 288, measure);
    // Three series of 12 values need at least one item per column, before axes, labels and the
    // trend line.
    bench::abort_if(scene.size() < 36, "36 columns");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_Chart_Column12WithTrend)->Unit(benchmark::kMicrosecond);

void BM_Chart_Categories20000x4(benchmark::State& state) {
  model::Chart chart;
  // Benchmark arguments are integers, so the registration below casts the chart kind to a number
  // and this casts it back.
  chart.kind = static_cast<model::ChartKind>(state.range(0));
  chart::ChartData data;
  for (int c = 0; c < 20'000; ++c) data.categories.push_back("Day " + std::to_string(c + 1));
  for (std::size_t i = 0; i < 4; ++i) data.series.push_back(series(i, 20'000, static_cast<double>(i)));
  const FixedKindsMeasure measure;
  for (auto _ : state) {
    chart::Scene scene = chart::layout_chart(chart, data, 800, 400, measure);
    // The bound is low because both kinds share it, and a line series can be a single item however
    // many points it has.
    bench::abort_if(scene.size() < 4, "four series drawn");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_Chart_Categories20000x4)
    ->Arg(static_cast<int>(model::ChartKind::ColumnClustered))
    ->Arg(static_cast<int>(model::ChartKind::Line))
    ->Unit(benchmark::kMillisecond);

void BM_Chart_Scatter10x5000(benchmark::State& state) {
  model::Chart chart;
  chart.kind = model::ChartKind::Scatter;
  chart::ChartData data;
  for (std::size_t i = 0; i < 10; ++i) {
    chart::SeriesData s = series(i, 5000, static_cast<double>(i));
    // The optional x list must be created before values can be added to it.
    s.x_values.emplace();
    // 7919 shares no factor with 5000, so the x values are 0 to 4999, each once but out of order:
    // 0, 2919, 838 and so on. The layout therefore cannot count on sorted input.
    for (std::size_t p = 0; p < 5000; ++p) s.x_values->emplace_back(static_cast<double>((p * 7919) % 5000));
    data.series.push_back(std::move(s));
  }
  const FixedKindsMeasure measure;
  for (auto _ : state) {
    chart::Scene scene = chart::layout_chart(chart, data, 800, 400, measure);
    bench::abort_if(scene.size() < 1000, "markers of ten series");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_Chart_Scatter10x5000)->Unit(benchmark::kMillisecond);

chart::ChartData one_series(std::size_t count) {
  chart::ChartData data;
  chart::SeriesData s;
  s.name = "Share";
  s.color = chart::rgb(0x156082);
  for (std::size_t i = 0; i < count; ++i) {
    data.categories.push_back("Item " + std::to_string(i + 1));
    // The remainder runs from 0 to 96 and the added 1 keeps every share positive: the first three
    // are 1, 63 and 28. Values repeat only after 97 items, so the 12 pie slices all differ.
    s.values.emplace_back(1 + static_cast<double>((i * 7919) % 97));
  }
  data.series.push_back(std::move(s));
  return data;
}

void BM_Chart_Pie12Labelled(benchmark::State& state) {
  model::Chart chart;
  chart.kind = model::ChartKind::Pie;
  chart.title = "Share by month";
  chart.data_labels = true;
  const chart::ChartData data = one_series(12);
  const FixedKindsMeasure measure;
  for (auto _ : state) {
    chart::Scene scene = chart::layout_chart(chart, data, 480, 288, measure);
    // Twelve slices and twelve labels make 24 items, so a pie that lost its labels would fail
    // here.
    bench::abort_if(scene.size() < 24, "12 slices with labels");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_Chart_Pie12Labelled)->Unit(benchmark::kMicrosecond);

void BM_Chart_Treemap5000(benchmark::State& state) {
  model::Chart chart;
  chart.kind = model::ChartKind::Treemap;
  chart.data_labels = true;
  chart.legend = model::LegendPos::None;
  const chart::ChartData data = one_series(5'000);
  const FixedKindsMeasure measure;
  for (auto _ : state) {
    chart::Scene scene = chart::layout_chart(chart, data, 960, 640, measure);
    // Tiles average at most about 123 square units of the 960 by 640 area, yet each must still
    // yield an item.
    bench::abort_if(scene.size() < 5'000, "5,000 tiles");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_Chart_Treemap5000)->Unit(benchmark::kMillisecond);

void BM_Sparkline_Line1000x50(benchmark::State& state) {
  std::vector<std::vector<std::optional<double>>> rows(1'000);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Each row starts one step further along the same wave, so neighbouring sparklines differ.
    for (int i = 0; i < 50; ++i) rows[r].emplace_back(std::sin(static_cast<double>(r + i) * 0.3));
  }
  for (auto _ : state) {
    std::size_t items = 0;
    for (const auto& values : rows) {
      chart::Scene scene = chart::sparkline_geometry(model::SparklineKind::Line, values, chart::rgb(0x156082), false,
                                                     64, 20);
      items += scene.size();
      benchmark::DoNotOptimize(scene);
    }
    // One iteration draws all 1,000 sparklines, so the reported time is for the whole set.
    bench::abort_if(items != rows.size(), "one line per sparkline");
  }
}
BENCHMARK(BM_Sparkline_Line1000x50)->Unit(benchmark::kMillisecond);

}  // namespace
