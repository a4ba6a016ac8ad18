// Stock charts: the series' roles (open, high, low, close) follow from how many there are.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "axes.hpp"
#include "kinds.hpp"
#include "series_lines.hpp"

namespace tabulon::chart {

namespace {

// Draws one group of marks per category position: a high-low line, then a mark for the close. The
// mark is a body when there is an open value, else a tick when the chart has a high series, else a
// dot. One value range over all series sets the axis, and layout_axes_frame returns the plot
// rectangle that the marks are placed in. The body is appended after the high-low line so that its
// fill covers it.
constexpr Rgba kStockGrey = rgb(0x404040);
constexpr float kStockLine = 1.25F;
constexpr float kDotRadius = 2.5F;
constexpr float kMinBody = 0.75F;

struct Roles {
  const SeriesData* open = nullptr;
  const SeriesData* high = nullptr;
  const SeriesData* low = nullptr;
  const SeriesData* close = nullptr;
};

// Two series give high and low without a close, so only the vertical lines appear. Series past the
// fourth get no role. The pointers refer into the span's data and are valid only as long as it is.
Roles roles_of(std::span<const SeriesData> s) {
  switch (s.size()) {
    case 0: return {};
    case 1: return {nullptr, nullptr, nullptr, &s[0]};
    case 2: return {nullptr, &s[0], &s[1], nullptr};
    case 3: return {nullptr, &s[0], &s[1], &s[2]};
    default: return {&s[0], &s[1], &s[2], &s[3]};
  }
}

// A missing role, a series that is too short and an empty value all come back as nullopt, so the
// drawing loop needs one test for the three.
std::optional<double> at(const SeriesData* s, std::size_t i) {
  if (s == nullptr || i >= s->values.size()) return std::nullopt;
  return s->values[i];
}

}  // namespace

void layout_stock_chart(Scene& scene, const TextMeasure& measurer, const AxisStyle& style, const ChartData& data,
                        const PlotRect& area) {
  std::size_t longest = data.categories.size();
  for (const SeriesData& s : data.series) longest = std::max(longest, s.values.size());
  const std::size_t n = std::min(longest, kMaxCategoryPositions);
  if (n == 0 || data.series.empty()) return;

  ValueRange range;
  // Series without a role widen the range too, as do values past the last drawn position.
  for (const SeriesData& s : data.series) {
    for (const auto& v : s.values) {
      if (v) range.take(*v);
    }
  }
  // Without a single number there is no scale, and nothing is drawn, not even the axes.
  if (range.empty()) return;
  std::vector<std::string> labels(n);
  for (std::size_t i = 0; i < n; ++i) labels[i] = category_label(data, i);
  const ValueAxis axis{axis_number_format(data.series.front().number_format), nice_axis_scale(range.lo, range.hi, false)};
  const PlotRect plot = layout_axes_frame(scene, measurer, area, CategoryAxis{labels}, axis, std::nullopt, false, style);
  if (!is_drawable(plot)) return;

  const Roles roles = roles_of(data.series);
  // A plot 200 wide with 10 positions has slots of 20, bodies of 10, ticks of 5 and its first
  // centre 10 from the left.
  const float slot = plot.width / static_cast<float>(n);
  const float tick = std::max(0.25F * slot, 1.0F);
  const float body = std::max(0.5F * slot, 1.0F);
  const auto y = [&](double v) { return plot.bottom() - static_cast<float>(value_fraction(v, axis.scale)) * plot.height; };
  for (std::size_t i = 0; i < n; ++i) {
    const float cx = plot.left + (static_cast<float>(i) + 0.5F) * slot;
    const auto high = at(roles.high, i), low = at(roles.low, i);
    if (high && low) scene.emplace_back(Polyline{{{cx, y(*high)}, {cx, y(*low)}}, kStockGrey, kStockLine, false});
    const auto close = at(roles.close, i);
    // Without a close the position keeps only its high-low line, even if it has an open value.
    if (!close) continue;
    if (const auto open = at(roles.open, i)) {
      const float yo = y(*open), yc = y(*close);
      // An equal open and close counts as rising, hence a white body, and kMinBody keeps it from
      // collapsing to no height.
      const bool rising = *close >= *open;
      scene.emplace_back(Rect{Stroke{kStockGrey, 1}, cx - body / 2, std::min(yo, yc), body,
                              std::max(std::abs(yo - yc), kMinBody), 0, rising ? rgb(0xFFFFFF) : kStockGrey});
    } else if (roles.high != nullptr) {
      // Tests the role, not the value, so a position that lacks its open in a four-series chart
      // also gets this tick to the right.
      scene.emplace_back(Polyline{{{cx, y(*close)}, {cx + tick, y(*close)}}, kStockGrey, kStockLine, false});
    } else {
      scene.emplace_back(Circle{std::nullopt, cx, y(*close), kDotRadius, kStockGrey});
    }
  }
}

}  // namespace tabulon::chart
