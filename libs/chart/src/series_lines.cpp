// Series lines, point decimation, markers, trend labels and category labels.
#include "series_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "scene_ops.hpp"

namespace tabulon::chart {

namespace {

// Turns points already placed on screen into scene items for the line-like layouts.
// draw_series_line cuts a series at its gaps and hands each run to draw_run, which thins it,
// optionally smooths it and appends one Polyline. Thinning comes before smoothing, so the curve is
// built from the reduced points. Markers start again from the full point list and keep their own
// set of occupied cells.
constexpr std::size_t kSmoothPointBudget = 4000;
constexpr std::size_t kMaxSubdivisions = 100;
constexpr std::size_t kMaxMarkers = 5000;
constexpr float kMarkerRadius = 3.5F;
constexpr float kMarkerEdge = 0.75F;
constexpr float kTrendRow = 11.7F;
constexpr float kTrendInset = 4;
constexpr float kSeriesLabelSize = 9;

// The uniform Catmull-Rom point between p1 and p2 at t.
float catmull_rom(float p0, float p1, float p2, float p3, float t) {
  // At t = 0 this gives p1 and at t = 1 it gives p2, so neighbouring segments meet exactly at the
  // data points.
  return 0.5F * (2 * p1 + t * (p2 - p0) + t * t * (2 * p0 - 5 * p1 + 4 * p2 - p3) +
                 t * t * t * (3 * p1 - p0 - 3 * p2 + p3));
}

std::vector<Point> smooth_run(const std::vector<Point>& run, const PlotRect& clip) {
  const std::size_t n = run.size();
  // Subdivisions per segment shrink as the run grows: 3 points give 100, 1000 give 4. A thinned
  // run can still exceed 4000 points; then k is 1 and the points pass through without extra
  // samples. The division needs a run that is not empty.
  const std::size_t k = n <= kSmoothPointBudget ? std::min(kSmoothPointBudget / n, kMaxSubdivisions) : 1;
  // Ordered pairs, because std::clamp requires its low bound not to exceed the high one.
  const float x_lo = std::min(clip.left, clip.right()), x_hi = std::max(clip.left, clip.right());
  const float y_lo = std::min(clip.top, clip.bottom()), y_hi = std::max(clip.top, clip.bottom());
  // The curve may overshoot between points; clamped, it runs along the plot's border.
  const auto clamped = [&](float x, float y) { return Point{std::clamp(x, x_lo, x_hi), std::clamp(y, y_lo, y_hi)}; };
  std::vector<Point> out;
  out.reserve((n - 1) * k + 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // The end points stand in for their missing neighbours: the first segment uses p0 = p1, the
    // last p3 = p2.
    const Point& p0 = run[i == 0 ? 0 : i - 1];
    const Point& p1 = run[i];
    const Point& p2 = run[i + 1];
    const Point& p3 = run[std::min(i + 2, n - 1)];
    for (std::size_t s = 0; s < k; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(k);
      out.push_back(clamped(catmull_rom(p0.x, p1.x, p2.x, p3.x, t), catmull_rom(p0.y, p1.y, p2.y, p3.y, t)));
    }
  }
  // Each segment stops short of t = 1, so the final point has to be added here.
  out.push_back(clamped(run.back().x, run.back().y));
  return out;
}

void draw_run(Scene& scene, std::vector<Point> run, Rgba color, float width, const std::optional<PlotRect>& clip) {
  run = decimate_points(std::move(run), kLinePointLimit);
  if (run.size() < 2) return;
  if (clip && run.size() > 2) run = smooth_run(run, *clip);
  scene.emplace_back(Polyline{std::move(run), color, width, false});
}

// A marker cell coordinate: truncated toward zero, saturating, NaN as 0.
std::int64_t cell_of(float v) {
  // Halving makes cells two units wide: 7.9 falls in cell 3. Truncation puts -1 and 1 both in cell
  // 0.
  const float half = v * 0.5F;
  if (std::isnan(half)) return 0;
  constexpr float kLow = static_cast<float>(std::numeric_limits<std::int32_t>::min());
  // The int32 maximum itself would round up to 2^31 as a float, and casting that to int32 is
  // undefined.
  constexpr float kHigh = 2147483520.0F;  // the largest float below 2^31
  return static_cast<std::int32_t>(std::clamp(half, kLow, kHigh));
}

}  // namespace

std::vector<Point> decimate_points(std::vector<Point> points, std::size_t limit) {
  if (points.size() <= limit) return points;
  std::vector<Point> kept;
  for (std::size_t start = 0; start < points.size();) {
    // One unit column: the points whose x has the same floor (a NaN x stands alone).
    const float column = std::floor(points[start].x);
    std::size_t end = start + 1;
    if (!std::isnan(column)) {
      while (end < points.size() && std::floor(points[end].x) == column) ++end;
    }
    std::size_t lowest = start, highest = start;
    // Strict comparisons keep the earliest of equal extremes.
    for (std::size_t i = start + 1; i < end; ++i) {
      if (points[i].y < points[lowest].y) lowest = i;
      if (points[i].y > points[highest].y) highest = i;
    }
    // Sorting the indices restores drawing order and puts repeats side by side, where the loop
    // skips them. A flat column of ten points keeps two, its first and last.
    std::size_t picks[] = {start, lowest, highest, end - 1};
    std::sort(std::begin(picks), std::end(picks));
    for (std::size_t i = 0; i < 4; ++i) {
      if (i == 0 || picks[i] != picks[i - 1]) kept.push_back(points[picks[i]]);
    }
    start = end;
  }
  if (kept.size() <= 4 * limit) return kept;
  // Only reached when columns alone did not thin enough. With limit 2000, 10000 kept points give
  // step 10000 / 4000 + 1 = 3 and leave 3334; this pass ignores columns, so an extreme may go.
  const std::size_t step = kept.size() / (2 * limit) + 1;
  std::vector<Point> thinned;
  thinned.reserve(kept.size() / step + 2);
  for (std::size_t i = 0; i < kept.size(); i += step) thinned.push_back(kept[i]);
  // The stride can step over the last point, which would shorten the line.
  if (!(thinned.back() == kept.back())) thinned.push_back(kept.back());
  return thinned;
}

void draw_series_line(Scene& scene, const std::vector<SeriesPoint>& points, Rgba color, float width,
                      const std::optional<PlotRect>& clip) {
  std::vector<Point> run;
  for (const SeriesPoint& p : points) {
    if (p.present) {
      run.push_back({p.x, p.y});
      continue;
    }
    if (run.size() >= 2) draw_run(scene, std::move(run), color, width, clip);
    // Also makes the vector usable again after the move. A lone point between two gaps is dropped
    // without a line.
    run.clear();
  }
  if (run.size() >= 2) draw_run(scene, std::move(run), color, width, clip);
}

void draw_point_markers(Scene& scene, const std::vector<SeriesPoint>& points, Rgba color) {
  std::unordered_set<std::uint64_t> occupied;
  for (const SeriesPoint& p : points) {
    if (occupied.size() >= kMaxMarkers) break;
    if (!p.present) continue;
    // Both halves pass through uint32 so that a negative y cannot spread its sign bits into the x
    // half.
    const std::uint64_t cell = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell_of(p.x))) << 32) |
                               static_cast<std::uint32_t>(cell_of(p.y));
    // The first point in a cell wins and is drawn at its own position, not at the cell's centre.
    if (!occupied.insert(cell).second) continue;
    scene.emplace_back(Circle{Stroke{rgb(0xFFFFFF), kMarkerEdge}, p.x, p.y, kMarkerRadius, color});
  }
}

void draw_trend_labels(Scene& scene, const PlotRect& rect, const std::vector<std::string>& texts,
                       const TextMeasure& measure) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const float y = rect.top + kTrendInset + static_cast<float>(i) * kTrendRow;
    // With top 0 and bottom 30, rows start at 4 and 15.7; a third would end at 39.1, so it stops
    // there. The negated test also stops on NaN.
    if (!(y + kTrendRow <= rect.bottom())) break;
    const std::string shown = elide_text(measure, texts[i], kSeriesLabelSize, rect.width - 2 * kTrendInset);
    push_text(scene, rect.right() - kTrendInset, y, shown, kSeriesLabelSize, kTextGrey, HAlign::Right, VAlign::Top);
  }
}

std::string category_label(const ChartData& data, std::size_t index) {
  // An empty category text is returned as it is; the number serves only positions past the list.
  if (index < data.categories.size()) return data.categories[index];
  return std::to_string(index + 1);
}

}  // namespace tabulon::chart
