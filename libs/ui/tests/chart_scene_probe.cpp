// Prints where the sales sample's "Revenue by Region" chart puts its first column, laid out as
// the window lays it out (at the window's scale, its texts measured with the screen's fonts),
// so that the window test can look for the series colour at that point of its screenshot.
//   chart_scene_probe SCALE
//   → {"anchor":[w,h],"column":[x,y],"color":[r,g,b],"sparkline":[r,g,b]}
// With "pie" after the scale the chart is laid out as a pie and the middle of its first wedge
// (half way along its radius and its sweep) is printed instead:
//   chart_scene_probe SCALE pie → {"anchor":[w,h],"wedge":[x,y],"color":[r,g,b]}
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "paint/chart_view.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

int main(int argc, char** argv) {
  using namespace tabulon;
  if (argc < 2) {
    std::fprintf(stderr, "usage: chart_scene_probe SCALE\n");
    return 2;
  }
  const float scale = std::strtof(argv[1], nullptr);
  ui::HeadlessPlatform platform;
  ui::App app(engine::Engine{}, ui::HostCallbacks{});
  if (!app.engine.execute("file.new", engine::JsonValue{{"sample", "sales"}})) return 1;
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  const model::Workbook& book = *(*app.engine.active_document())->workbook;
  const model::Sheet& sheet = *book.sheets[0];
  const bool pie = argc > 2 && std::string_view(argv[2]) == "pie";
  for (model::Chart c : sheet.charts) {
    if (c.title != "Revenue by Region") continue;
    if (pie) c.kind = model::ChartKind::Pie;
    const chart::ChartData data = chart::build_chart_data(book, 0, c);
    if (data.series.empty()) return 1;
    const ui::paint::ScreenTextMeasure measure(scale);
    const chart::Scene scene = chart::layout_chart(c, data, c.anchor.width, c.anchor.height, measure);
    const chart::Rgba want = data.series[0].color;
    if (pie) {
      for (const chart::ChartItem& item : scene) {
        const auto* wedge = std::get_if<chart::Wedge>(&item);
        if (wedge == nullptr) continue;
        const float angle = (wedge->start_angle + wedge->end_angle) / 2.0f;
        const float radius = (wedge->inner_radius + wedge->outer_radius) / 2.0f;
        const engine::JsonValue out{
            {"anchor", engine::JsonValue::array({c.anchor.width, c.anchor.height})},
            {"wedge", engine::JsonValue::array({wedge->cx + radius * std::sin(angle), wedge->cy - radius * std::cos(angle)})},
            {"color", engine::JsonValue::array({wedge->fill.r, wedge->fill.g, wedge->fill.b})}};
        std::printf("%s\n", out.dump().c_str());
        return 0;
      }
      return 1;
    }
    for (const chart::ChartItem& item : scene) {
      const auto* bar = std::get_if<chart::Rect>(&item);
      if (bar == nullptr || bar->fill != want || bar->width < 2 || bar->height < 2) continue;
      const model::Sparkline& spark = sheet.sparklines.at(0);
      const auto own = spark.color.resolve_rgb(book.theme);
      const model::Rgb8 line = own ? *own : model::Rgb8{43, 124, 211};
      const engine::JsonValue out{
          {"anchor", engine::JsonValue::array({c.anchor.width, c.anchor.height})},
          {"column", engine::JsonValue::array({bar->x + bar->width / 2, bar->y + bar->height / 2})},
          {"color", engine::JsonValue::array({want.r, want.g, want.b})},
          {"sparklineCell", spark.cell.to_a1()},
          {"sparkline", engine::JsonValue::array({line.r, line.g, line.b})}};
      std::printf("%s\n", out.dump().c_str());
      return 0;
    }
    return 1;
  }
  return 1;
}
