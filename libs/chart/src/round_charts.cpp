// Pie-like and radar charts: marks laid around the plot's centre, with no axes frame.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "axis.hpp"
#include "kinds.hpp"
#include "legend.hpp"
#include "scene_ops.hpp"
#include "series_lines.hpp"

namespace tabulon::chart {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr Rgba kRoundWhite = rgb(0xFFFFFF);
constexpr Rgba kGridGrey = rgb(0xD9D9D9);

constexpr std::size_t kMaxSlices = 20'000;
// In radians, about 0.0016 % of a full turn; slices no wider than this get no wedge.
constexpr float kMinSweep = 0.0001F;

constexpr std::size_t kMaxSpokes = 1'000;
constexpr std::size_t kMaxLabelledSpokes = 72;
// Used for value rings when there are fewer than three spokes.
constexpr std::size_t kRoundRingSegments = 48;

// A slice label held back until the wedges are in the scene, so that a later wedge does not cover
// it.
struct PendingLabel {
  std::string text;
  float x = 0, y = 0;
  Rgba color;
};

// The inner radius as a share of the outer one; zero gives a full pie.
float hole_ratio(model::ChartKind kind) noexcept {
  switch (kind) {
    case model::ChartKind::Doughnut: return 0.5F;
    case model::ChartKind::Sunburst: return 0.2F;
    default: return 0;
  }
}

// How far each of the n slices is pulled out of the centre, as a fraction of the radius: its
// own distance, else the series'; only pies and doughnuts pull slices out.
std::vector<float> slice_explosions(const model::Series* series, model::ChartKind kind, std::size_t n) {
  std::vector<float> out(n, 0.0F);
  if (series == nullptr || (kind != model::ChartKind::Pie && kind != model::ChartKind::Doughnut)) return out;
  // Percentages above 400 are capped, so a slice moves at most four radii.
  const auto fraction = [](std::uint32_t percent) { return static_cast<float>(std::min<std::uint32_t>(percent, 400)) / 100.0F; };
  // The series' distance goes in first so that single points can override it; if a point is listed
  // twice, the last entry wins.
  if (series->explosion) std::fill(out.begin(), out.end(), fraction(*series->explosion));
  for (const model::PointExplosion& point : series->point_explosions)
    if (point.index < n) out[point.index] = fraction(point.percent);
  return out;
}

}  // namespace

// Checks the total and the radius before drawing, then walks the slices clockwise with a running
// angle. Wedges go into the scene at once, labels after the loop.
void layout_pie(Scene& scene, const ChartData& data, const PlotRect& plot, bool data_labels, model::ChartKind kind,
                const model::Series* first_series, const TextMeasure& measurer, float label_size) {
  if (data.series.empty()) return;
  const SeriesData& first = data.series.front();
  const std::size_t n = std::min(first.values.size(), kMaxSlices);
  std::vector<double> magnitudes(n);
  double total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Negative values count by magnitude and missing ones as zero, so every index still matches
    // its category, colour and pull.
    magnitudes[i] = first.values[i] ? std::abs(*first.values[i]) : 0;
    total += magnitudes[i];
  }
  // Shares are divided by the total, so a zero, NaN or overflowed sum leaves nothing to draw.
  if (!std::isfinite(total) || !(total > 0)) return;
  const std::vector<float> pulled = slice_explosions(first_series, kind, n);
  // A plot 200 by 100 gives 50 * 0.92 = 46. If one slice is pulled out by 0.25, the radius becomes
  // 36.8 and that slice moves 9.2, ending again at 46.
  const float furthest = pulled.empty() ? 0.0F : *std::max_element(pulled.begin(), pulled.end());
  // The pie shrinks so that its furthest slice still ends inside the plot.
  const float outer = std::min(plot.width, plot.height) * 0.5F * 0.92F / (1.0F + furthest);
  // Written as a negation so that a NaN radius also ends here.
  if (!(outer >= 2)) return;

  const AxisNumberFormat format = axis_number_format(first.number_format);
  const float cx = plot.left + plot.width / 2, cy = plot.top + plot.height / 2;
  const float inner = hole_ratio(kind) * outer;
  // Labels sit midway through a ring, or at 0.65 of the radius in a full pie: 37.5 for a doughnut
  // of radius 50, 32.5 for a pie.
  const float label_radius = inner > 0 ? (outer + inner) / 2 : 0.65F * outer;
  const bool sunburst = kind == model::ChartKind::Sunburst;
  // Sunbursts show their category names even with data labels off.
  const bool labelled = n <= kMaxLabelledPositions && (sunburst || data_labels);

  std::vector<PendingLabel> labels;
  float angle = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float sweep = static_cast<float>(magnitudes[i] / total) * kTwoPi;
    if (sweep <= kMinSweep) {
      // A skipped slice still advances the angle, so those after it keep their true position.
      angle += sweep;
      continue;
    }
    const Rgba color = point_color(data, i);
    const float middle = angle + sweep / 2, away = pulled[i] * outer;
    // The slice moves along its own bisector. Angles run clockwise from the top and y grows
    // downwards, hence sine for x and minus cosine for y.
    const float sx = cx + away * std::sin(middle), sy = cy - away * std::cos(middle);
    // The end angle is capped at a full turn because rounding can add up past it over many slices.
    scene.emplace_back(
        Wedge{Stroke{kRoundWhite, 1.5F}, sx, sy, outer, inner, angle, std::min(angle + sweep, kTwoPi), color});
    if (labelled) {
      std::string text = sunburst ? category_label(data, i)
                                  : axis_label_text(format, first.values[i].value_or(0), std::nullopt);
      const float width = safe_text_width(measurer, text, label_size, false);
      const float arc = sweep * label_radius;
      // The arc must be as long as the text is high, and either the arc or the ring's depth must
      // hold its width. A quarter of a pie of radius 50 has an arc of about 51 and a depth of 50,
      // so a label 40 wide is drawn and one 60 wide is dropped.
      if (arc >= label_size && std::max(arc, outer - inner) >= width) {
        labels.push_back({std::move(text), sx + label_radius * std::sin(middle), sy - label_radius * std::cos(middle),
                          label_color_on(color)});
      }
    }
    angle += sweep;
  }
  for (const PendingLabel& label : labels) {
    push_text(scene, label.x, label.y, label.text, label_size, label.color, HAlign::Center, VAlign::Middle);
  }
}

// Settles the radius from the label widths first, then the value scale, and draws rings, spokes
// and series in that order, so the series lie on top.
void layout_radar(Scene& scene, const ChartData& data, const PlotRect& plot, const AxisStyle& style,
                  const TextMeasure& measurer) {
  // Category labels at the axes' size, the rings' values a tenth smaller.
  const float size = style.label_size, tick_size = size * 9 / 10;
  const bool gridlines = style.gridlines;
  // The longest list decides the number of spokes, whether categories or some series' values.
  std::size_t n = data.categories.size();
  for (const SeriesData& s : data.series) n = std::max(n, s.values.size());
  n = std::min(n, kMaxSpokes);
  if (n == 0) return;

  std::vector<std::string> labels(n);
  float label_width = 0;
  for (std::size_t i = 0; i < n; ++i) {
    labels[i] = category_label(data, i);
    label_width = std::max(label_width, safe_text_width(measurer, labels[i], size, false));
  }
  // Long names get at most a fifth of the plot's width and are elided later.
  label_width = std::min(label_width, 0.2F * plot.width);
  // Above and below, a label's line and a gap each.
  const float radius = std::max(std::min(plot.height - size * 124 / 30, plot.width - 2 * (label_width + 8)) / 2, 0.0F);
  // With size 9 and labels 40 wide, a 300 by 200 plot leaves the smaller of 162.8 and 204, so the
  // radius is 81.4. Below 5 nothing is drawn.
  if (!(radius >= 5)) return;
  const float cx = plot.left + plot.width / 2, cy = plot.top + plot.height / 2;

  bool any = false;
  double lo = 0, hi = 0;
  for (const SeriesData& s : data.series) {
    for (const std::optional<double>& v : s.values) {
      if (!v) continue;
      // The first value replaces the initial zeros; without any value the range stays 0 to 0.
      lo = any ? std::min(lo, *v) : *v;
      hi = any ? std::max(hi, *v) : *v;
      any = true;
    }
  }
  const AxisScale scale = nice_axis_scale(lo, hi, true);
  const AxisNumberFormat format =
      axis_number_format(data.series.empty() ? std::string_view{} : data.series.front().number_format);
  const std::vector<double> ticks = axis_tick_values(scale);

  const double span = scale.max - scale.min;
  const auto radius_of = [&](double v) {
    // A scale without a usable span, or a value that is not finite, lands on the centre.
    if (!std::isfinite(span) || !(span > 0) || !std::isfinite(v)) return 0.0F;
    // The clamp bounds how far a value outside the scale can go: half a radius past the centre, or
    // one and a half radii out.
    return static_cast<float>(std::clamp((v - scale.min) / span, -0.5, 1.5)) * radius;
  };
  const auto spoke_angle = [n](std::size_t i) { return static_cast<float>(i) / static_cast<float>(n) * kTwoPi; };
  const auto at = [&](float r, float theta) { return Point{cx + r * std::sin(theta), cy - r * std::cos(theta)}; };

  // Rings with their tick labels, thinned so labels stay apart.
  const float tick_gap = radius / static_cast<float>(std::max<std::size_t>(ticks.size(), 2) - 1);
  // A label needs 1.3 text sizes. At size 9 that is 11.7: with radius 81.4, six ticks are 16.3
  // apart and all are labelled, while eleven are 8.1 apart and every second one is.
  const std::size_t label_step =
      std::max<std::size_t>(static_cast<std::size_t>(std::ceil(size * 13 / 10 / std::max(tick_gap, 0.001F))), 1);
  for (std::size_t j = 0; j < ticks.size(); ++j) {
    const float r = radius_of(ticks[j]);
    // A ring this close to the centre would be a dot, so it is left out; its label below is still
    // considered.
    if (r > 0.5F && gridlines) {
      Polyline ring{{}, kGridGrey, 0.75F, false};
      // One or two spokes would collapse the polygon to a point or a line, so those charts get
      // near-circular rings instead.
      if (n > 2) {
        for (std::size_t i = 0; i < n; ++i) ring.points.push_back(at(r, spoke_angle(i)));
        ring.points.push_back(ring.points.front());
      } else {
        for (std::size_t k = 0; k <= kRoundRingSegments; ++k) {
          ring.points.push_back(at(r, static_cast<float>(k) / kRoundRingSegments * kTwoPi));
        }
      }
      scene.emplace_back(std::move(ring));
    }
    if (j % label_step == 0) {
      push_text(scene, cx - 3, cy - r, axis_label_text(format, ticks[j], scale.step), tick_size, kTextGrey, HAlign::Right,
                VAlign::Middle);
    }
  }

  // Spokes, each with its category label; between labelled spokes none are drawn.
  const std::size_t spoke_step = std::max<std::size_t>((n + kMaxLabelledSpokes - 1) / kMaxLabelledSpokes, 1);
  for (std::size_t i = 0; i < n; i += spoke_step) {
    const float theta = spoke_angle(i);
    const float s = std::sin(theta), k = std::cos(theta);
    scene.emplace_back(Polyline{{{cx, cy}, at(radius, theta)}, kGridGrey, 0.75F, false});
    // Text grows away from the circle: to the right of it on the right side, to the left on the
    // left. Within 0.1 of the vertical it is centred.
    const HAlign h = s > 0.1F ? HAlign::Left : s < -0.1F ? HAlign::Right : HAlign::Center;
    const VAlign v = k > 0.1F ? VAlign::Bottom : k < -0.1F ? VAlign::Top : VAlign::Middle;
    const Point anchor = at(radius + 6, theta);
    // Narrow labels still get 20 units.
    push_text(scene, anchor.x, anchor.y, elide_text(measurer, labels[i], size, std::max(label_width, 20.0F)), size,
              kTextGrey, h, v);
  }

  for (const SeriesData& s : data.series) {
    Polyline line{{}, s.color, 2, false};
    line.points.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      // A missing value is drawn at the scale's minimum, which is the centre, so each line has one
      // point per spoke.
      const double v = i < s.values.size() && s.values[i] ? *s.values[i] : scale.min;
      line.points.push_back(at(radius_of(v), spoke_angle(i)));
    }
    // Repeating the first point closes the line; at least one exists because zero spokes returned
    // earlier.
    line.points.push_back(line.points.front());
    scene.emplace_back(std::move(line));
  }
}

}  // namespace tabulon::chart
