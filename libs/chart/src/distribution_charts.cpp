// Histograms (the first series counted into equal-width bins) and box-and-whisker charts
// (quartiles, whiskers within 1.5 interquartile ranges, mean and outliers per series).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "axes.hpp"
#include "kinds.hpp"
#include "scene_ops.hpp"

namespace tabulon::chart {

namespace {

// Turns series values into bars or boxes appended to a scene. Both layouts drop absent values,
// gather the value range, build an axis from it and draw in the plot rectangle that
// layout_axes_frame returns, stopping when it is not drawable. Marks get their heights from
// value_fraction on the same scale the axis was given, so the two agree. Drawing order matters:
// the white lines over a box are added after the box itself.
constexpr std::size_t kMaxBins = 100;
constexpr std::size_t kMaxOutliers = 5000;
constexpr double kFence = 1.5;
constexpr float kBoxShare = 0.4F;
constexpr float kWidestBox = 80;
constexpr float kWhiskerWidth = 1.25F;
constexpr float kCross = 3;

std::vector<double> present_values(const SeriesData& s) {
  std::vector<double> out;
  out.reserve(s.values.size());
  for (const auto& v : s.values) {
    if (v) out.push_back(*v);
  }
  return out;
}

// The square root of the count, rounded up: 10 values give 4 bins, and anything above 10,000 stays
// at 100. Equal values (span 0) or a span that is not finite give a single bin, which keeps the
// caller's division by the bin count harmless.
std::size_t bin_count(double span, std::size_t n) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n)))), 1, kMaxBins);
}

// The value at share p of the sorted values, interpolated between neighbours.
double quantile(const std::vector<double>& sorted, double p) {
  // Needs at least one value, since size() - 1 would wrap on an empty vector. For {1, 2, 4, 8} at
  // p = 0.25, u is 0.75 and k is 0, giving 1 + (2 - 1) * 0.75 = 1.75.
  const double u = p * static_cast<double>(sorted.size() - 1);
  const auto k = static_cast<std::size_t>(u);
  const double next = k + 1 < sorted.size() ? sorted[k + 1] : sorted[k];
  return sorted[k] + (next - sorted[k]) * (u - static_cast<double>(k));
}

void push_segment(Scene& scene, float x0, float y0, float x1, float y1, Rgba color, float width) {
  scene.emplace_back(Polyline{{{x0, y0}, {x1, y1}}, color, width, false});
}

}  // namespace

void layout_histogram(Scene& scene, const TextMeasure& measurer, bool data_labels, const AxisStyle& style,
                      std::span<const SeriesData> series, const PlotRect& area, float label_size) {
  if (series.empty()) return;
  const SeriesData& first = series.front();
  const std::vector<double> values = present_values(first);
  if (values.empty()) return;
  ValueRange range;
  for (double v : values) range.take(v);
  const double lo = range.lo, hi = range.hi;
  const double span = hi - lo;
  const std::size_t bins = bin_count(span, values.size());
  // With equal values there is one bin and the width of 1 only serves as the step for its label,
  // which would otherwise be 0.
  const double width = span > 0 ? span / static_cast<double>(bins) : 1;
  std::vector<double> edges(bins);
  // Each entry is a bin's upper edge. Values 0, 2, 5, 10 make 2 bins of width 5 with edges 5 and
  // 10, so the counts become 3 and 1.
  for (std::size_t i = 0; i + 1 < bins; ++i) edges[i] = lo + static_cast<double>(i + 1) * width;
  // The last edge is pinned to the highest value, because adding up rounded widths could end just
  // short of it. The max keeps the edges ascending, which the binary search below relies on.
  edges.back() = std::max(lo + static_cast<double>(bins - 1) * width, hi);

  // Bins are closed at the top: a value on an edge counts in the bin below it.
  std::vector<std::size_t> counts(bins, 0);
  for (double v : values) {
    const auto bin = static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end(), v) - edges.begin());
    ++counts[std::min(bin, bins - 1)];
  }

  const AxisNumberFormat format = axis_number_format(first.number_format);
  std::vector<std::string> labels(bins);
  for (std::size_t i = 0; i < bins; ++i) {
    const double lower = static_cast<double>(i) * width + lo;
    // The lowest value lands in the first bin, so only that label opens with a square bracket;
    // later bins leave out their lower edge.
    labels[i] = (i == 0 ? "[" : "(") + axis_label_text(format, lower, width / 10) + ", " +
                axis_label_text(format, edges[i], width / 10) + "]";
  }
  const std::size_t largest = *std::max_element(counts.begin(), counts.end());
  // The axis measures counts, so it starts at 0 and uses General; the series' own number format
  // goes to the bin labels instead.
  const ValueAxis axis{axis_number_format("General"), nice_axis_scale(0, static_cast<double>(largest), true)};
  const PlotRect plot = layout_axes_frame(scene, measurer, area, CategoryAxis{labels}, axis, std::nullopt, false, style);
  if (!is_drawable(plot)) return;

  const float slot = plot.width / static_cast<float>(bins);
  const float bottom = plot.bottom();
  for (std::size_t i = 0; i < bins; ++i) {
    const float top =
        bottom - static_cast<float>(value_fraction(static_cast<double>(counts[i]), axis.scale)) * plot.height;
    const float x = plot.left + static_cast<float>(i) * slot;
    scene.emplace_back(Rect{Stroke{rgb(0xFFFFFF), 0.75F}, x, top, slot, bottom - top, 0, first.color});
    if (data_labels) {
      push_text(scene, x + slot / 2, top - 2, std::to_string(counts[i]), label_size, kTextGrey, HAlign::Center,
                VAlign::Bottom);
    }
  }
}

void layout_box_whisker(Scene& scene, const TextMeasure& measurer, const AxisStyle& style, std::span<const SeriesData> series,
                        const PlotRect& area) {
  ValueRange range;
  std::vector<std::vector<double>> sorted;
  sorted.reserve(series.size());
  for (const SeriesData& s : series) {
    // A series without values still gets an empty entry, so sorted[i] keeps matching series[i] and
    // its slot.
    sorted.push_back(present_values(s));
    std::sort(sorted.back().begin(), sorted.back().end());
    for (double v : sorted.back()) range.take(v);
  }
  // An empty series list ends here too, before series.front() is read for the axis format.
  if (range.empty()) return;
  std::vector<std::string> names;
  names.reserve(series.size());
  for (const SeriesData& s : series) names.push_back(s.name);
  const ValueAxis axis{axis_number_format(series.front().number_format), nice_axis_scale(range.lo, range.hi, false)};
  const PlotRect plot = layout_axes_frame(scene, measurer, area, CategoryAxis{names}, axis, std::nullopt, false, style);
  if (!is_drawable(plot)) return;

  const float slot = plot.width / static_cast<float>(series.size());
  // A slot of 100 units gives a box 40 wide; from 200 units on it stays at 80. The whisker caps
  // are half as wide as the box.
  const float bw = std::min(kBoxShare * slot, kWidestBox);
  const float cw = 0.25F * bw, hw = 0.5F * bw;
  const auto y = [&](double v) { return plot.bottom() - static_cast<float>(value_fraction(v, axis.scale)) * plot.height; };
  for (std::size_t i = 0; i < series.size(); ++i) {
    const std::vector<double>& r = sorted[i];
    if (r.empty()) continue;
    const Rgba color = series[i].color;
    const float cx = plot.left + (static_cast<float>(i) + 0.5F) * slot;
    const double q1 = quantile(r, 0.25), median = quantile(r, 0.5), q3 = quantile(r, 0.75);
    const double iqr = q3 - q1;
    // For {1, 2, 3, 4, 100} the quartiles are 2 and 4, so the fences are -1 and 7: the whiskers
    // end at 1 and 4, and 100 becomes an outlier.
    const double low_fence = q1 - kFence * iqr, high_fence = q3 + kFence * iqr;
    // Whiskers stop at actual values, not at the fences: the first value not below the low fence,
    // and further down the last one not above the high fence.
    const auto low_it = std::lower_bound(r.begin(), r.end(), low_fence);
    const double low_end = low_it != r.end() ? *low_it : q1;
    const auto high_it = std::upper_bound(r.begin(), r.end(), high_fence);
    const double high_end = high_it != r.begin() ? *std::prev(high_it) : q3;
    double sum = 0;
    for (double v : r) sum += v;
    const double mean = sum / static_cast<double>(r.size());

    push_segment(scene, cx, y(high_end), cx, y(q3), color, kWhiskerWidth);
    push_segment(scene, cx, y(q1), cx, y(low_end), color, kWhiskerWidth);
    push_segment(scene, cx - cw, y(high_end), cx + cw, y(high_end), color, kWhiskerWidth);
    push_segment(scene, cx - cw, y(low_end), cx + cw, y(low_end), color, kWhiskerWidth);
    // Scene y grows downwards, so q1 lies below q3 on screen. The minimum height keeps a box
    // visible when both quartiles are equal.
    scene.emplace_back(Rect{std::nullopt, cx - hw, y(q3), bw, std::max(y(q1) - y(q3), 0.5F), 0, color});
    push_segment(scene, cx - hw, y(median), cx + hw, y(median), rgb(0xFFFFFF), 1.5F);
    const float ym = y(mean);
    push_segment(scene, cx - kCross, ym - kCross, cx + kCross, ym + kCross, rgb(0xFFFFFF), kWhiskerWidth);
    push_segment(scene, cx - kCross, ym + kCross, cx + kCross, ym - kCross, rgb(0xFFFFFF), kWhiskerWidth);
    std::size_t outliers = 0;
    for (double v : r) {
      // The limit is per series, and since values come in ascending order, it is the highest
      // outliers that are left out once it is reached.
      if (outliers == kMaxOutliers) break;
      if (v >= low_fence && v <= high_fence) continue;
      scene.emplace_back(Circle{Stroke{color, 1}, cx, y(v), 2.5F, std::nullopt});
      ++outliers;
    }
  }
}

}  // namespace tabulon::chart
