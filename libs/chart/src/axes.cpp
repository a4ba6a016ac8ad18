// The Cartesian axes frame, in the vertical orientation (values up the left edge) and the
// horizontal one of bar charts (values along the bottom, categories upwards from the bottom).
#include "axes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "scene_ops.hpp"

namespace tabulon::chart {

namespace {

constexpr Rgba kGridColor = rgb(0xD9D9D9);
constexpr Rgba kBaseColor = rgb(0xBFBFBF);
constexpr float kLineWidth = 0.75F;
constexpr float kLabelPad = 6;       // room beside the widest label
constexpr float kLabelGap = 4;       // tick label to plot edge
constexpr float kBelowGap = 3;       // plot bottom to category and X labels
// Bounds the measuring work on long category lists; labels after these don't affect the margin or
// the stride.
constexpr std::size_t kMaxMeasuredAxisLabels = 2000;

// Values and texts run in parallel, one text per tick; `widest` holds for the font size they were
// measured at.
struct TickLabels {
  std::vector<double> values;
  std::vector<std::string> texts;
  float widest = 0;
};

TickLabels tick_labels(const ValueAxis& axis, const TextMeasure& measurer, float size) {
  TickLabels out;
  out.values = axis_tick_values(axis.scale);
  out.texts.reserve(out.values.size());
  for (double v : out.values) {
    // The tick step goes to the formatter along with the value, as it does for the axis end
    // measured in vertical_frame.
    out.texts.push_back(axis_label_text(axis.format, v, axis.scale.step));
    out.widest = std::max(out.widest, safe_text_width(measurer, out.texts.back(), size, false));
  }
  return out;
}

float widest_label(std::span<const std::string> labels, const TextMeasure& measurer, float size) {
  float widest = 0;
  const std::size_t n = std::min(labels.size(), kMaxMeasuredAxisLabels);
  for (std::size_t i = 0; i < n; ++i) widest = std::max(widest, safe_text_width(measurer, labels[i], size, false));
  return widest;
}

// A margin limited by a share of the area; a NaN limit leaves the wanted margin.
float limited(float wanted, float limit) { return std::isnan(limit) ? wanted : std::min(wanted, limit); }

// ceil(x) as a count: negative or NaN gives 0, huge values saturate.
std::size_t saturating_count(double x) {
  if (!(x > 0)) return 0;
  const double c = std::ceil(x);
  // Converting a double beyond the integer's range is undefined behaviour, so the limit is tested
  // before the cast.
  if (c >= static_cast<double>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(c);
}

// How many positions one label takes when `width` units are wanted per label and `slot` are given.
std::size_t label_stride(float width, float slot) { return saturating_count(width / std::max(slot, 0.001F)); }

void push_line(Scene& scene, float x0, float y0, float x1, float y1, Rgba color) {
  scene.emplace_back(Polyline{{{x0, y0}, {x1, y1}}, color, kLineWidth, false});
}

// The fraction is taken off the bottom because y grows downwards: 50 on a 0..200 scale, in a plot
// 100 high with its bottom at 120, lands at 95.
float y_of(const PlotRect& plot, double v, const AxisScale& scale) {
  return plot.bottom() - static_cast<float>(value_fraction(v, scale)) * plot.height;
}

float x_of(const PlotRect& plot, double v, const AxisScale& scale) {
  return plot.left + static_cast<float>(value_fraction(v, scale)) * plot.width;
}

double base_value(const AxisScale& scale) { return scale.min <= 0 && 0 <= scale.max ? 0 : scale.min; }

// Thins the labels out evenly instead of shrinking or turning them, then elides what still doesn't
// fit.
void category_labels_below(Scene& scene, const TextMeasure& measurer, const PlotRect& plot,
                           std::span<const std::string> labels, float size) {
  const std::size_t n = labels.size();
  if (n == 0) return;
  const float slot = plot.width / static_cast<float>(n);
  // A widest label of 40 wants 46; with slots of 20 that is ceil(2.3) = 3, so labels 0, 3, 6 and
  // so on are shown.
  std::size_t k = label_stride(widest_label(labels, measurer, size) + kLabelPad, slot);
  // A stride of 0 would keep the loop below from advancing, and one above n would give a label
  // more room than the plot is wide.
  k = k == 0 ? 1 : std::min(k, n);
  const float room = static_cast<float>(k) * slot - 2;
  for (std::size_t i = 0; i < n; i += k) {
    const std::string shown = elide_text(measurer, labels[i], size, room);
    // The label is centred on its own category's slot, not on the k slots it may spread over.
    push_text(scene, plot.left + (static_cast<float>(i) + 0.5F) * slot, plot.bottom() + kBelowGap, shown, size,
              kTextGrey, HAlign::Center, VAlign::Top);
  }
}

void value_labels_below(Scene& scene, const TextMeasure& measurer, const PlotRect& plot, const ValueAxis& x_axis,
                        float size) {
  const TickLabels ticks = tick_labels(x_axis, measurer, size);
  const std::size_t m = ticks.values.size();
  // An average share per tick, used only to choose the stride; the labels themselves are placed by
  // value.
  const float slot = plot.width / static_cast<float>(std::max<std::size_t>(m, 1));
  // 11 ticks over 300 units have about 27.3 each; labels of 30 plus padding want 36, so every
  // second one is drawn.
  const std::size_t step = std::max<std::size_t>(label_stride((m == 0 ? 0 : ticks.widest) + kLabelPad, slot), 1);
  for (std::size_t i = 0; i < m; i += step) {
    push_text(scene, x_of(plot, ticks.values[i], x_axis.scale), plot.bottom() + kBelowGap, ticks.texts[i], size,
              kTextGrey, HAlign::Center, VAlign::Top);
  }
  // The vertical zero line is left out when the X scale doesn't contain zero.
  if (x_axis.scale.min <= 0 && 0 <= x_axis.scale.max) {
    const float x0 = x_of(plot, 0, x_axis.scale);
    push_line(scene, x0, plot.top, x0, plot.bottom(), kBaseColor);
  }
}

// Tick texts are measured first because their widths set the margins, and the margins set the plot
// that everything else is placed in. The returned plot is the area left for the series; if it is
// too small it is returned with nothing drawn, so callers can test it with is_drawable.
PlotRect vertical_frame(Scene& scene, const TextMeasure& measurer, const PlotRect& area, const XAxis& x_axis,
                        const ValueAxis& y_axis, const std::optional<ValueAxis>& y2_axis, const AxisStyle& style) {
  const float size = style.label_size, value_size = style.value_label_size;
  const bool gridlines = style.gridlines;
  const TickLabels primary = tick_labels(y_axis, measurer, value_size);
  std::optional<TickLabels> secondary;
  if (y2_axis) secondary = tick_labels(*y2_axis, measurer, value_size);

  const float left_wanted = primary.texts.empty() ? kLabelPad : primary.widest + kLabelPad;
  float right = 0;
  if (secondary) {
    // The right margin holds the secondary axis labels if there is such an axis; otherwise half of
    // the last X label, which is centred on its tick and can stick out past the plot; otherwise a
    // small fixed gap.
    right = limited(secondary->texts.empty() ? kLabelPad : secondary->widest + kLabelPad, 0.3F * area.width);
  } else if (const auto* values = std::get_if<ValueAxis>(&x_axis)) {
    const std::string last = axis_label_text(values->format, values->scale.max, values->scale.step);
    right = limited(0.5F * safe_text_width(measurer, last, size, false), 0.2F * area.width);
  } else {
    right = 4;
  }
  // Long labels may take at most 40% of the width: in an area 300 wide, a wanted 150 becomes 120.
  const float left = limited(left_wanted, 0.4F * area.width);
  // Half a label above the top tick, two and a bit below the plot for the labels there.
  const PlotRect plot{area.left + left, area.top + value_size * 7 / 10, area.width - left - right, area.height - size * 21 / 10 - 4.0F};
  if (!is_drawable(plot)) return plot;

  // Grid lines go in before the base line, so the base line covers the grid line at the same
  // height.
  for (std::size_t i = 0; i < primary.values.size(); ++i) {
    const float y = y_of(plot, primary.values[i], y_axis.scale);
    if (gridlines) push_line(scene, plot.left, y, plot.right(), y, kGridColor);
    push_text(scene, plot.left - kLabelGap, y, primary.texts[i], value_size, kTextGrey, HAlign::Right, VAlign::Middle);
  }
  if (secondary) {
    // The secondary ticks get labels but no grid lines, as their heights need not match the
    // primary ones.
    for (std::size_t i = 0; i < secondary->values.size(); ++i) {
      push_text(scene, plot.right() + kLabelGap, y_of(plot, secondary->values[i], y2_axis->scale), secondary->texts[i],
                value_size, kTextGrey, HAlign::Left, VAlign::Middle);
    }
  }
  // Only the primary scale decides where the base line runs.
  const float y0 = y_of(plot, base_value(y_axis.scale), y_axis.scale);
  push_line(scene, plot.left, y0, plot.right(), y0, kBaseColor);

  if (const auto* categories = std::get_if<CategoryAxis>(&x_axis)) {
    category_labels_below(scene, measurer, plot, categories->labels, size);
  } else {
    value_labels_below(scene, measurer, plot, std::get<ValueAxis>(x_axis), size);
  }
  return plot;
}

// The same steps with the directions swapped: `y_axis` runs along the bottom and the categories go
// up the left edge. An `x_axis` that holds no categories leaves `labels` empty, which gives a
// minimal left margin and no texts there.
PlotRect horizontal_frame(Scene& scene, const TextMeasure& measurer, const PlotRect& area, const XAxis& x_axis,
                          const ValueAxis& y_axis, const AxisStyle& style) {
  const float size = style.label_size, value_size = style.value_label_size;
  const bool gridlines = style.gridlines;
  std::span<const std::string> labels;
  if (const auto* categories = std::get_if<CategoryAxis>(&x_axis)) labels = categories->labels;
  const float left_wanted = labels.empty() ? kLabelPad : widest_label(labels, measurer, size) + kLabelPad;
  const TickLabels ticks = tick_labels(y_axis, measurer, value_size);
  // The last tick label is centred on its tick, so up to half of it can reach past the plot's
  // right edge.
  const float half_last =
      ticks.texts.empty() ? 0 : 0.5F * safe_text_width(measurer, ticks.texts.back(), value_size, false);
  const float left = limited(left_wanted, 0.35F * area.width);
  const float right = limited(half_last, 0.2F * area.width) + 2;
  const PlotRect plot{area.left + left, area.top + 2, area.width - left - right, area.height - value_size * 14 / 10 - 6.0F};
  if (!is_drawable(plot)) return plot;

  const std::size_t m = ticks.values.size();
  // Only the texts are thinned out; every tick keeps its grid line. The floor of 1 also keeps the
  // modulo below from dividing by zero.
  const std::size_t k =
      std::max<std::size_t>(label_stride(ticks.widest + kLabelPad, plot.width / static_cast<float>(std::max<std::size_t>(m, 1))), 1);
  for (std::size_t i = 0; i < m; ++i) {
    const float x = x_of(plot, ticks.values[i], y_axis.scale);
    if (gridlines) push_line(scene, x, plot.top, x, plot.bottom(), kGridColor);
    if (i % k == 0) {
      push_text(scene, x, plot.bottom() + kBelowGap, ticks.texts[i], value_size, kTextGrey, HAlign::Center, VAlign::Top);
    }
  }
  const float x0 = x_of(plot, base_value(y_axis.scale), y_axis.scale);
  push_line(scene, x0, plot.top, x0, plot.bottom(), kBaseColor);

  const std::size_t n = labels.size();
  if (n == 0) return plot;
  const float slot = plot.height / static_cast<float>(n);
  // A line of text takes 1.4 times its size: at size 9 that is 12.6, so slots 5 high show every
  // third category.
  const std::size_t rows = label_stride(size * 14 / 10, slot);
  const std::size_t step = rows == 0 ? 1 : std::min(rows, n);
  for (std::size_t i = 0; i < n; i += step) {
    // This is the margin without its padding, so a measured label is shortened only when the 35%
    // cap applied.
    const std::string shown = elide_text(measurer, labels[i], size, left - kLabelPad);
    // Counting starts at the bottom: with 4 categories in a plot 200 high, the first is centred 25
    // above the bottom edge and the last 175 above it.
    push_text(scene, plot.left - kLabelGap, plot.bottom() - (static_cast<float>(i) + 0.5F) * slot, shown, size,
              kTextGrey, HAlign::Right, VAlign::Middle);
  }
  return plot;
}

}  // namespace

// Maps the scale's range to 0..1 and lets values outside it overshoot by at most half a plot,
// which keeps coordinates bounded: on 0..100, 130 gives 1.3 and 900 gives 1.5. A value that is not
// finite, or a scale with an empty, reversed or overflowing span, gives 0, the lower end.
double value_fraction(double v, const AxisScale& scale) noexcept {
  const double span = scale.max - scale.min;
  if (!std::isfinite(v) || !(span > 0) || !std::isfinite(span)) return 0;
  return std::clamp((v - scale.min) / span, -0.5, 1.5);
}

// Margins can use up the whole area, so sides may come out negative or NaN; both are refused here,
// as is anything 4 units or less.
bool is_drawable(const PlotRect& plot) noexcept {
  return std::isfinite(plot.width) && std::isfinite(plot.height) && plot.width > 4 && plot.height > 4;
}

AxisStyle axis_style(const model::Chart& chart) noexcept {
  return {chart.gridlines, axis_label_text_size(chart), value_axis_label_text_size(chart)};
}

// The secondary axis is used only in the vertical orientation; a horizontal frame ignores it.
// Frame items are appended to the scene, so series added afterwards are painted over the grid.
PlotRect layout_axes_frame(Scene& scene, const TextMeasure& measurer, const PlotRect& area, const XAxis& x_axis,
                           const ValueAxis& y_axis, const std::optional<ValueAxis>& y2_axis, bool horizontal,
                           const AxisStyle& style) {
  if (horizontal) return horizontal_frame(scene, measurer, area, x_axis, y_axis, style);
  return vertical_frame(scene, measurer, area, x_axis, y_axis, y2_axis, style);
}

}  // namespace tabulon::chart
