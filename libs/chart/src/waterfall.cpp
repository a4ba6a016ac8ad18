// Waterfall charts: floating bars of the first series' running total, ending in a total bar
// that stands on zero: the last category when its label says so, else an appended "Total".
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "axes.hpp"
#include "kinds.hpp"
#include "scene_ops.hpp"
#include "series_lines.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::chart {

namespace {

constexpr Rgba kIncrease = rgb(0x3E9B5F);
constexpr Rgba kDecrease = rgb(0xD64F45);
constexpr Rgba kConnector = rgb(0xBFBFBF);
constexpr std::size_t kMaxConnectedPoints = 500;
constexpr float kMinBar = 0.5F;
// Running totals stay within this magnitude, so the difference of two of them is at most 2e300 and
// still finite.
constexpr double kValueLimit = 1e300;

enum class Step : std::uint8_t { Total, Increase, Decrease };

struct Segment {
  double start = 0, end = 0;
  Step step = Step::Increase;
};

}  // namespace

void layout_waterfall(Scene& scene, const TextMeasure& measurer, bool data_labels, const AxisStyle& style,
                      const ChartData& data, const PlotRect& area, float label_size) {
  if (data.series.empty()) return;
  const SeriesData& first = data.series.front();
  // Whichever list is longer sets the bar count. The cap comes before a "Total" is appended, so n
  // can end one above it.
  std::size_t n = std::min(std::max(data.categories.size(), first.values.size()), kMaxCategoryPositions);
  if (n == 0) return;

  std::vector<std::string> labels(n);
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i) {
    labels[i] = category_label(data, i);
    values[i] = i < first.values.size() ? first.values[i].value_or(0) : 0;
  }
  // Any last label containing "total" counts, in any case: "Grand TOTAL" and "Subtotal" both do.
  // back() needs the n == 0 return above.
  const bool labelled_total = core::to_lower(labels.back()).find("total") != std::string::npos;
  if (!labelled_total) {
    labels.emplace_back("Total");
    // This 0 only keeps values as long as labels; the loop below stops before the last entry, and
    // the total falls back to the running sum.
    values.push_back(0);
    ++n;
  }

  std::vector<Segment> segments;
  segments.reserve(n);
  double running = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double v = values[i];
    double next = running + v;
    // An infinite or NaN sum restarts the running total at 0, so one such value does not spread to
    // the later bars.
    next = std::isfinite(next) ? std::clamp(next, -kValueLimit, kValueLimit) : 0;
    segments.push_back({running, next, v < 0 || std::isnan(v) ? Step::Decrease : Step::Increase});
    running = next;
  }
  // A total row of the data's own shows its value; a zero or appended one the running sum.
  const double total = labelled_total && values.back() != 0 ? values.back() : running;
  // Values 10 and -4 give the segments 0 to 10, 10 to 6 and a total of 0 to 6.
  segments.push_back({0, total, Step::Total});

  ValueRange range;
  for (const Segment& s : segments) {
    range.take(s.start);
    range.take(s.end);
  }
  // The scale is forced to include zero because the total bar stands on it.
  const ValueAxis axis{axis_number_format(first.number_format), nice_axis_scale(range.lo, range.hi, true)};
  const PlotRect plot = layout_axes_frame(scene, measurer, area, CategoryAxis{labels}, axis, std::nullopt, false, style);
  if (!is_drawable(plot)) return;

  const float slot = plot.width / static_cast<float>(n);
  // The bar takes two thirds of its slot: a slot of 30 gives a bar of 20 with 5 free on either
  // side.
  const float bar = slot / 1.5F;
  const auto y = [&](double v) { return plot.bottom() - static_cast<float>(value_fraction(v, axis.scale)) * plot.height; };
  const bool connectors = n <= kMaxConnectedPoints;
  const bool value_labels = data_labels && n <= kMaxLabelledPositions;
  for (std::size_t j = 0; j < n; ++j) {
    const Segment& s = segments[j];
    const float left = plot.left + (static_cast<float>(j) + 0.5F) * slot - bar / 2;
    const float y0 = y(s.start), y1 = y(s.end);
    const Rgba fill = s.step == Step::Increase ? kIncrease : s.step == Step::Decrease ? kDecrease : first.color;
    // The smaller y is the upper edge whether the step rises or falls. A step of no change still
    // shows as a thin sliver.
    scene.emplace_back(Rect{std::nullopt, left, std::min(y0, y1), bar, std::max(std::abs(y0 - y1), kMinBar), 0, fill});
    if (connectors && j + 1 < n) {
      // The connector runs at this segment's end level from the bar's right edge to the next bar's
      // left edge, which lies one slot further on.
      scene.emplace_back(Polyline{{{left + bar, y1}, {left + slot, y1}}, kConnector, 0.75F, true});
    }
    if (value_labels) {
      // A step shows its change, not the level reached: 10 to 6 is labelled as -4.
      const double shown = s.step == Step::Total ? s.end : s.end - s.start;
      push_text(scene, left + bar / 2, std::min(y0, y1) - 2, axis_label_text(axis.format, shown, std::nullopt), label_size,
                kTextGrey, HAlign::Center, VAlign::Bottom);
    }
  }
}

}  // namespace tabulon::chart
