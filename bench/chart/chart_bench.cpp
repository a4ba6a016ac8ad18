// Chart drawing costs: a chart's data and layout rebuilt as every frame does, a long line
// series, and the bytes a scene holds per item.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "axis.hpp"
#include "frame.hpp"
#include "scene_ops.hpp"
#include "series_lines.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/core/unicode.hpp"

namespace {

using namespace tabulon;
using chart::Scene;

// Three benchmarks measure what a chart costs to resolve, lay out and hold in memory. Two of them
// write cells into a workbook and point the chart at ranges by text, so each pass reads the cells
// again through the chart data; the third fills scenes directly and compares live heap counts
// around each step. Text widths come from a fixed formula, so layout does not depend on installed
// fonts. Checks inside the timed loops stop a run whose result has the wrong shape.
class FixedMeasure final : public chart::TextMeasure {
 public:
  // Seven characters at size 10 measure 7 * 10 * 0.5 = 35, or 38.5 in bold.
  float text_width(std::string_view text, float size, bool bold) const override {
    return static_cast<float>(core::utf8_length(text)) * size * (bold ? 0.55F : 0.5F);
  }
};

// Rows and columns count from zero, so row 0 and column 1 is B1. The sheet pointer is used
// unchecked, which relies on a new workbook already having its first sheet.
void put(model::Workbook& wb, std::uint32_t row, std::uint32_t col, core::Value value) {
  wb.sheet_mut(0)->set_cell(row, col, model::Cell{.value = std::move(value)});
}

// Months in A2:A13, three named series of numbers beside them.
model::Workbook monthly_book(model::Chart& chart) {
  // Series are appended to the caller's chart, so it must arrive with none. The chart refers to
  // cells only by text and is useful only together with the returned workbook.
  model::Workbook wb;
  const char* const kColumns[] = {"B", "C", "D"};
  // Row 0 is left for the series names, so rows 1 to 12 are A1 rows 2 to 13. Each number tells its
  // place: row 3, column 2 holds 32.
  for (std::uint32_t row = 1; row <= 12; ++row) {
    put(wb, row, 0, core::Value::text_from_str("Month " + std::to_string(row)));
    for (std::uint32_t col = 1; col <= 3; ++col) put(wb, row, col, core::Value::number(row * 10.0 + col));
  }
  chart.kind = model::ChartKind::Line;
  chart.title = "Sales by month";
  for (std::uint32_t col = 1; col <= 3; ++col) {
    put(wb, 0, col, core::Value::text_from_str("Region " + std::to_string(col)));
    const std::string letter = kColumns[col - 1];
    model::Series series;
    series.name = "Sheet1!$" + letter + "$1";
    series.values = "Sheet1!$" + letter + "$2:$" + letter + "$13";
    series.categories = "Sheet1!$A$2:$A$13";
    chart.series.push_back(series);
  }
  return wb;
}

void BM_Chart_DataAndLayout_12x3(benchmark::State& state) {
  model::Chart chart;
  const model::Workbook wb = monthly_book(chart);
  const FixedMeasure measure;
  for (auto _ : state) {
    const chart::ChartData data = chart::build_chart_data(wb, 0, chart);
    Scene scene = chart::layout_chart(chart, data, 480, 288, measure);
    // The sizes are tested first, so series[2] exists when its name is read. The name Region 3
    // shows that the reference to D1 was resolved to the cell's text.
    bench::abort_if(data.categories.size() != 12 || data.series.size() != 3 || data.series[2].name != "Region 3",
                    "chart data of 12 months and 3 series");
    bench::abort_if(scene.size() < 8, "frame, title and legend");
    benchmark::DoNotOptimize(scene);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Chart_DataAndLayout_12x3)->Unit(benchmark::kMicrosecond);

// What a line layout does with one long series: evaluate it, scale it, map it onto the plot,
// draw it decimated, and clip the scene.
void BM_Chart_LineSeries(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  model::Workbook wb;
  for (std::uint32_t row = 0; row < count; ++row) {
    // A slow wave between -100 and 100 with a sawtooth of 0 to 6 on top gives neighbouring points
    // different heights, so the line has fine detail to decimate.
    put(wb, row, 1, core::Value::number(std::sin(row * 0.001) * 100 + row % 7));
  }
  model::Chart chart;
  chart.kind = model::ChartKind::Line;
  chart.legend = model::LegendPos::None;
  chart.series.push_back(model::Series{.values = "Sheet1!$B$1:$B$" + std::to_string(count)});
  const FixedMeasure measure;
  for (auto _ : state) {
    const chart::ChartData built = chart::build_chart_data(wb, 0, chart);
    // The reference below is obtained from both built and storage, so both must live until the
    // iteration ends.
    std::optional<chart::ChartData> storage;
    const chart::ChartData& data = chart::bounded_data(built, storage);
    Scene scene;
    const auto plot = chart::layout_frame(scene, chart, data, 800, 400, measure);
    const auto& values = data.series[0].values;
    // Starting both bounds at zero keeps zero inside the range even when all values lie on one
    // side of it. Missing values are skipped.
    double lo = 0, hi = 0;
    for (const auto& v : values) {
      if (v) lo = std::min(lo, *v), hi = std::max(hi, *v);
    }
    const chart::AxisScale scale = chart::nice_axis_scale(lo, hi, false);
    std::vector<chart::SeriesPoint> points;
    points.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // This is the value's share of the axis: on a scale from -150 to 150, zero gives 0.5. A
      // missing value gets 0 as a placeholder, and the point's first field marks it as absent. The
      // y coordinate is taken up from the bottom because it grows downwards.
      const double t = values[i] ? (*values[i] - scale.min) / (scale.max - scale.min) : 0;
      points.push_back({values[i].has_value(), plot->left + plot->width * static_cast<float>(i) / count,
                        plot->bottom() - static_cast<float>(t) * plot->height});
    }
    chart::draw_series_line(scene, points, data.series[0].color, 2.25F, std::nullopt);
    scene = chart::clip_items(std::move(scene), 800, 400);
    // The line is drawn last, so it is expected at the end of the scene; any other item type there
    // gives null, which the check tests before it reads the points.
    const auto* line = std::get_if<chart::Polyline>(&scene.back());
    bench::abort_if(line == nullptr || line->points.size() > 4 * chart::kLinePointLimit || line->points.size() < 1000,
                    "one decimated line");
    benchmark::DoNotOptimize(scene);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Chart_LineSeries)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Heap bytes of a scene per item, for scenes of markers (no owned data) and of labels.
void BM_Chart_SceneBytes(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::int64_t marker_bytes = 0, label_bytes = 0;
  for (auto _ : state) {
    const std::int64_t before = bench::live_bytes();
    Scene markers;
    std::vector<chart::SeriesPoint> points;
    // Points form a grid 100 wide with a step of 4: point 250 lands at x 200, y 8.
    for (std::size_t i = 0; i < count; ++i) points.push_back({true, static_cast<float>(i % 100) * 4, static_cast<float>(i / 100) * 4});
    // The baseline is taken once the points exist, so their memory is not charged to the markers.
    const std::int64_t with_points = bench::live_bytes();
    chart::draw_point_markers(markers, points, chart::rgb(0x156082));
    // Spare capacity from growth would otherwise count as bytes of the items.
    markers.shrink_to_fit();
    marker_bytes = bench::live_bytes() - with_points;
    Scene labels;
    for (std::size_t i = 0; i < count; ++i) {
      chart::push_text(labels, 1, 1, "Label " + std::to_string(i), 9, chart::kTextGrey, chart::HAlign::Left,
                       chart::VAlign::Top);
    }
    labels.shrink_to_fit();
    // Points and markers are still alive here, so both are subtracted. If the points bring the
    // count to 10, the markers to 14 and the labels to 20, the labels own 6.
    label_bytes = bench::live_bytes() - with_points - marker_bytes;
    bench::abort_if(markers.size() != count || labels.size() != count, "one item per point");
    benchmark::DoNotOptimize(before);
  }
  state.counters["marker_bytes_per_item"] = static_cast<double>(marker_bytes) / static_cast<double>(count);
  state.counters["label_bytes_per_item"] = static_cast<double>(label_bytes) / static_cast<double>(count);
}
BENCHMARK(BM_Chart_SceneBytes)->Arg(1000)->Arg(5000);

}  // namespace
