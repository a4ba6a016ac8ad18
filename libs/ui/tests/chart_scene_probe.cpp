// Prints where the sales sample's "Revenue by Region" chart puts its first column, laid out as
// the window lays it out (at the window's scale, its texts measured with the screen's fonts),
// so that the window test can look for the series colour at that point of its screenshot.
//   chart_scene_probe SCALE
//   → {"anchor":[w,h],"column":[x,y],"color":[r,g,b],"sparkline":[r,g,b]}
// With "pie" after the scale the chart is laid out as a pie and the middle of its first wedge
// (half way along its radius and its sweep) is printed instead:
//   chart_scene_probe SCALE pie → {"anchor":[w,h],"wedge":[x,y],"color":[r,g,b]}
// With "--book PATH" the first chart of each sheet of that workbook is laid out and a point of
// its largest filled mark (else the middle of its longest line) is printed with the mark's
// colour; for a pie or doughnut with slices pulled out also a point its furthest slice covers
// when nothing is pulled out, and leaves when it is:
//   chart_scene_probe SCALE --book PATH
//   → [{"sheet":"Pie","anchor":[w,h],"mark":[x,y],"color":[r,g,b],"line":false,"hub":[x,y]},…]
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <variant>

#include "paint/chart_view.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace {

using namespace tabulon;

bool is_white(chart::Rgba c) { return c.r == 255 && c.g == 255 && c.b == 255; }

engine::JsonValue xy(float x, float y) { return engine::JsonValue::array({x, y}); }
engine::JsonValue rgb_of(chart::Rgba c) { return engine::JsonValue::array({c.r, c.g, c.b}); }

// The largest filled mark of the scene past its background, as a point inside it and its
// colour; without one, the middle point of the longest line.
engine::JsonValue largest_mark(const chart::Scene& scene) {
  float best = 0;
  engine::JsonValue out;
  for (std::size_t i = 1; i < scene.size(); ++i) {
    const chart::ChartItem& item = scene[i];
    float area = 0, x = 0, y = 0;
    chart::Rgba color{};
    if (const auto* r = std::get_if<chart::Rect>(&item); r != nullptr && r->fill) {
      area = r->width * r->height, x = r->x + r->width / 2, y = r->y + r->height / 2, color = *r->fill;
    } else if (const auto* w = std::get_if<chart::Wedge>(&item)) {
      const float sweep = w->end_angle - w->start_angle, mid = (w->start_angle + w->end_angle) / 2;
      const float radius = (w->inner_radius + w->outer_radius) / 2;
      area = sweep * (w->outer_radius * w->outer_radius - w->inner_radius * w->inner_radius) / 2;
      x = w->cx + radius * std::sin(mid), y = w->cy - radius * std::cos(mid), color = w->fill;
    } else if (const auto* g = std::get_if<chart::Polygon>(&item); g != nullptr && g->points.size() >= 4) {
      // An area band: the upper path, then the lower one reversed; half way between partners.
      const std::size_t n = g->points.size(), k = n / 4;
      const chart::Point up = g->points[k], down = g->points[n - 1 - k];
      area = std::abs(up.y - down.y) * 4, x = (up.x + down.x) / 2, y = (up.y + down.y) / 2, color = g->fill;
    } else if (const auto* c = std::get_if<chart::Circle>(&item); c != nullptr && c->fill) {
      area = std::numbers::pi_v<float> * c->radius * c->radius, x = c->cx, y = c->cy, color = *c->fill;
    }
    if (area > best && !is_white(color)) {
      best = area;
      out = engine::JsonValue{{"mark", xy(x, y)}, {"color", rgb_of(color)}, {"line", false}};
    }
  }
  if (!out.is_null()) return out;
  std::size_t most = 0;
  for (const chart::ChartItem& item : scene)
    if (const auto* l = std::get_if<chart::Polyline>(&item); l != nullptr && l->points.size() > most) {
      most = l->points.size();
      const chart::Point& p = l->points[l->points.size() / 2];
      out = engine::JsonValue{{"mark", xy(p.x, p.y)}, {"color", rgb_of(l->color)}, {"line", true}};
    }
  return out;
}

int probe_book(float scale, const char* path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, got);
    std::fclose(file);
  }
  auto read = xlsx::read_xlsx(bytes);
  if (!read) return 1;
  const model::Workbook& book = read->workbook;
  const ui::paint::ScreenTextMeasure measure(scale);
  engine::JsonValue list = engine::JsonValue::array();
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    if (book.sheets[i]->charts.empty()) continue;
    model::Chart c = book.sheets[i]->charts.front();
    const chart::ChartData data = chart::build_chart_data(book, i, c);
    engine::JsonValue entry = largest_mark(chart::layout_chart(c, data, c.anchor.width, c.anchor.height, measure));
    entry["sheet"] = book.sheets[i]->name;
    entry["anchor"] = xy(c.anchor.width, c.anchor.height);
    // The slice pulled out furthest, and where it lay before, a tenth of the way in from its
    // inner edge: the slice has left that point.
    std::size_t furthest = 0;
    std::uint32_t pull = 0;
    if (!c.series.empty()) {
      pull = c.series.front().explosion.value_or(0);
      for (const model::PointExplosion& point : c.series.front().point_explosions)
        if (point.percent > pull) pull = point.percent, furthest = point.index;
    }
    for (model::Series& s : c.series) {
      s.explosion.reset();
      s.point_explosions.clear();
    }
    std::size_t wedge = 0;
    for (const chart::ChartItem& item : chart::layout_chart(c, data, c.anchor.width, c.anchor.height, measure))
      if (const auto* w = std::get_if<chart::Wedge>(&item); w != nullptr && wedge++ == furthest && pull > 0) {
        const float mid = (w->start_angle + w->end_angle) / 2;
        const float r = w->inner_radius + 0.1F * (w->outer_radius - w->inner_radius);
        entry["hub"] = xy(w->cx + r * std::sin(mid), w->cy - r * std::cos(mid));
      }
    list.push_back(std::move(entry));
  }
  std::printf("%s\n", list.dump().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tabulon;
  if (argc < 2) {
    std::fprintf(stderr, "usage: chart_scene_probe SCALE\n");
    return 2;
  }
  const float scale = std::strtof(argv[1], nullptr);
  ui::HeadlessPlatform platform;
  ui::App app(engine::Engine{}, ui::HostCallbacks{});
  if (argc > 3 && std::string_view(argv[2]) == "--book") {
    for (int i = 0; i < 3; ++i) platform.run_frame(app);  // the fonts the window measures with
    return probe_book(scale, argv[3]);
  }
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
