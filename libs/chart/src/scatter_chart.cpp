// Scatter, scatter-line and bubble charts: both axes are value axes scaled from the data,
// never forced to include zero.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "axes.hpp"
#include "frame.hpp"
#include "kinds.hpp"
#include "scene_ops.hpp"
#include "series_lines.hpp"
#include "trend.hpp"

namespace tabulon::chart {

namespace {

using model::ChartKind;

constexpr float kScatterLineWidth = 2;
// Lines with more points than this are drawn without markers.
constexpr std::size_t kMaxLineMarkers = 500;
constexpr std::size_t kMaxBubbles = 5000;
// The radius of the largest bubble as a share of the plot's shorter side.
constexpr float kBubbleShare = 0.12F;
// About three quarters opaque, so overlapping bubbles show through.
constexpr std::uint8_t kBubbleAlpha = 192;

struct XYPoint {
  bool present = false;
  double x = 0, y = 0;
};

std::vector<XYPoint> xy_points(const SeriesData& s) {
  // Keeps one entry per value, gaps included, so an index also finds the matching bubble size and
  // screen point.
  std::vector<XYPoint> out(s.values.size());
  for (std::size_t i = 0; i < s.values.size(); ++i) {
    const auto& y = s.values[i];
    if (!s.x_values) {
      // Without x values the points stand at 1, 2, 3 and so on.
      out[i] = {y.has_value(), static_cast<double>(i + 1), y.value_or(0)};
      continue;
    }
    // If the x list is shorter than the values, the points past its end count as absent.
    const auto x = i < s.x_values->size() ? (*s.x_values)[i] : std::nullopt;
    out[i] = {x.has_value() && y.has_value(), x.value_or(0), y.value_or(0)};
  }
  return out;
}

// The largest backward and forward periods of a series' fitted trend lines.
std::pair<double, double> trend_extensions(const SeriesData& s) {
  // Negative and non-finite periods become 0 and huge ones are capped, so they cannot ruin the
  // axis range.
  const auto period = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1e9) : 0.0; };
  double backward = 0, forward = 0;
  for (const TrendlineData& t : s.trendlines) {
    // Moving averages are not extended beyond the data, so their periods must not widen the axis.
    if (std::holds_alternative<model::TrendlineKind::MovingAverage>(t.line.kind.kind)) continue;
    backward = std::max(backward, period(t.line.backward));
    forward = std::max(forward, period(t.line.forward));
  }
  return {backward, forward};
}

void draw_bubbles(Scene& scene, const SeriesData& s, const std::vector<XYPoint>& xy,
                  const std::vector<SeriesPoint>& screen, const PlotRect& plot) {
  const bool has_sizes = s.bubble_sizes && !s.bubble_sizes->empty();
  // Without sizes each bubble has size 1 against a maximum of 1, so all get the full radius.
  double maximum = 1;
  if (has_sizes) {
    maximum = 0;
    for (const auto& size : *s.bubble_sizes) {
      if (size && !std::isnan(*size)) maximum = std::max(maximum, *size);
    }
  }
  struct Bubble {
    std::size_t index;
    double size;
  };
  std::vector<Bubble> bubbles;
  // The limit counts bubbles accepted, not points looked at, so absent points do not use it up.
  for (std::size_t i = 0; i < xy.size() && bubbles.size() < kMaxBubbles; ++i) {
    if (!xy[i].present) continue;
    if (!has_sizes) {
      bubbles.push_back({i, 1.0});
      continue;
    }
    const auto size = i < s.bubble_sizes->size() ? (*s.bubble_sizes)[i] : std::nullopt;
    // Missing, zero, negative and NaN sizes draw nothing.
    if (size && *size > 0) bubbles.push_back({i, *size});
  }
  // Larger bubbles first, so the small ones stay visible on top.
  std::stable_sort(bubbles.begin(), bubbles.end(), [](const Bubble& a, const Bubble& b) { return a.size > b.size; });
  const float side = std::min(plot.width, plot.height);
  Rgba fill = s.color;
  fill.a = kBubbleAlpha;
  for (const Bubble& b : bubbles) {
    // The square root makes the area follow the size. In a plot whose shorter side is 200, the
    // largest bubble has radius 24 and one a quarter its size has 12. Tiny ones keep radius 1.
    const auto radius = std::max(static_cast<float>(std::sqrt(b.size / maximum)) * side * kBubbleShare, 1.0F);
    scene.emplace_back(Circle{Stroke{rgb(0xFFFFFF), 0.75F}, screen[b.index].x, screen[b.index].y, radius, fill});
  }
}

}  // namespace

// Works in passes: the ranges of all series, then the axes frame, then the marks, then the trend
// lines. No point can be placed before the frame has fixed scales and plot.
void layout_scatter_chart(Scene& scene, const TextMeasure& measurer, const model::Chart& chart,
                          std::span<const SeriesData> series, const PlotRect& area) {
  std::vector<std::vector<XYPoint>> points;
  points.reserve(series.size());
  ValueRange xs, ys;
  for (const SeriesData& s : series) {
    points.push_back(xy_points(s));
    // Each series needs its own x range because its trend lines extend from its own ends, not from
    // those of the whole chart.
    ValueRange own;
    for (const XYPoint& p : points.back()) {
      if (!p.present) continue;
      own.take(p.x);
      ys.take(p.y);
    }
    if (own.empty()) continue;
    xs.take(own.lo);
    xs.take(own.hi);
    if (s.trendlines.empty()) continue;
    // Points from 1 to 10 with a forward period of 2 widen the x range to 12, leaving room for the
    // extended line.
    const auto [backward, forward] = trend_extensions(s);
    xs.take(own.lo - backward);
    xs.take(own.hi + forward);
  }
  // Without a single complete point there is no range to scale, so not even the axes are drawn.
  if (xs.empty() || ys.empty()) return;

  const ValueAxis x_axis{axis_number_format("General"), nice_axis_scale(xs.lo, xs.hi, false)};
  // The first series' number format serves the y axis and also the data labels of every series.
  const ValueAxis y_axis{axis_number_format(series.empty() ? "General" : series.front().number_format),
                         nice_axis_scale(ys.lo, ys.hi, false)};
  const PlotRect plot = layout_axes_frame(scene, measurer, area, x_axis, y_axis, std::nullopt, false, axis_style(chart));
  if (!is_drawable(plot)) return;

  const auto screen_x = [&](double x) {
    return plot.left + static_cast<float>(value_fraction(x, x_axis.scale)) * plot.width;
  };
  const auto screen_y = [&](double y) {
    // Measured up from the bottom edge because screen y grows downwards.
    return plot.bottom() - static_cast<float>(value_fraction(y, y_axis.scale)) * plot.height;
  };
  for (std::size_t i = 0; i < series.size(); ++i) {
    const SeriesData& s = series[i];
    const std::vector<XYPoint>& xy = points[i];
    // Absent points keep a default entry, so screen positions share their index with `xy`.
    std::vector<SeriesPoint> screen(xy.size());
    for (std::size_t j = 0; j < xy.size(); ++j) {
      if (xy[j].present) screen[j] = {true, screen_x(xy[j].x), screen_y(xy[j].y)};
    }
    if (chart.kind == ChartKind::Bubble) {
      draw_bubbles(scene, s, xy, screen, plot);
    } else if (chart.kind == ChartKind::ScatterLines || s.kind == ChartKind::ScatterLines) {
      draw_series_line(scene, screen, s.color, kScatterLineWidth, s.smooth ? std::optional(plot) : std::nullopt);
      if (xy.size() <= kMaxLineMarkers) draw_point_markers(scene, screen, s.color);
    } else {
      draw_point_markers(scene, screen, s.color);
    }
    // Judged per series: one with too many points loses its labels while the others keep theirs.
    if (!chart.data_labels || xy.size() > kMaxLabelledPositions) continue;
    for (std::size_t j = 0; j < xy.size(); ++j) {
      if (!xy[j].present) continue;
      push_text(scene, screen[j].x, screen[j].y - 6, axis_label_text(y_axis.format, xy[j].y, std::nullopt), data_label_text_size(chart),
                kTextGrey, HAlign::Center, VAlign::Bottom);
    }
  }

  // Gathers label texts across all series so that they can be placed together at the end.
  std::vector<std::string> texts;
  const AxisScale& sx = x_axis.scale;
  const AxisScale& sy = y_axis.scale;
  // Turns data values into fractions of the axes, which `map` then turns into screen points. On an
  // axis from 0 to 20, x = 5 becomes 0.25, and in a plot starting at 40 and 200 wide it lands at
  // 90.
  const auto normalise = [&](DataPoint p) { return DataPoint{(p.x - sx.min) / (sx.max - sx.min), (p.y - sy.min) / (sy.max - sy.min)}; };
  const auto map = [&](double fx, double fy) {
    return Point{plot.left + static_cast<float>(fx) * plot.width, plot.bottom() - static_cast<float>(fy) * plot.height};
  };
  // A separate loop, so trend lines come after the marks of every series and not just their own.
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (series[i].trendlines.empty()) continue;
    std::vector<DataPoint> present;
    // Only complete points go to the trend lines; the zeros held by absent ones would distort the
    // fit.
    for (const XYPoint& p : points[i]) {
      if (p.present) present.push_back({p.x, p.y});
    }
    draw_trendlines(scene, series[i].trendlines, present, normalise, map, texts);
  }
  draw_trend_labels(scene, plot, texts, measurer);
}

}  // namespace tabulon::chart
