// Columns, bars, lines and areas against categories. Each series falls in a drawing group by
// its kind; stacking groups keep running sums per (axis, group); areas are drawn first, then
// bars, then lines, so lines stay on top.
#include <algorithm>
#include <array>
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

// Turns evaluated series into scene items for a chart with a category axis. layout_category_chart
// makes one SeriesPlan per series, compute_spans fills in where each value starts and ends in axis
// units, and axis_for reads those spans to choose the scales, so these steps must run in that
// order. Laying out the axes frame then yields the plot rectangle, from which Geometry maps
// categories and values to screen points for the draw functions. They append to one scene, where
// the order of the calls decides what covers what.
enum class Group : std::uint8_t { Clustered, Stacked, Percent, Lines, StackedLines, Areas, StackedAreas };
// Must equal the number of Group values: axis * kGroupCount + group indexes the per-axis arrays,
// so Percent on the secondary axis is entry 7 + 2 = 9 of 14.
constexpr std::size_t kGroupCount = 7;

constexpr float kCategoryLineWidth = 2.25F;
constexpr double kValueLimit = 1e300;

Group group_of(ChartKind kind) {
  switch (kind) {
    case ChartKind::ColumnStacked:
    case ChartKind::BarStacked:
      return Group::Stacked;
    case ChartKind::ColumnStacked100:
    case ChartKind::BarStacked100:
      return Group::Percent;
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::Scatter:
    case ChartKind::ScatterLines:
    case ChartKind::Radar:
    case ChartKind::Stock:
      return Group::Lines;
    case ChartKind::LineStacked:
      return Group::StackedLines;
    case ChartKind::Area:
      return Group::Areas;
    case ChartKind::AreaStacked:
      return Group::StackedAreas;
    default:
      return Group::Clustered;
  }
}

bool is_bar(Group g) { return g == Group::Clustered || g == Group::Stacked || g == Group::Percent; }
bool is_line(Group g) { return g == Group::Lines || g == Group::StackedLines; }
bool is_area(Group g) { return g == Group::Areas || g == Group::StackedAreas; }

bool is_moving_average(const model::Trendline& line) {
  return std::holds_alternative<model::TrendlineKind::MovingAverage>(line.kind.kind);
}

// One series' mark at one category, from base to top in axis units (shares of 1 for percent
// stacks). When it is not present, bars and lines skip the category, while areas use 0 for both
// ends.
struct Span {
  bool present = false;
  double base = 0, top = 0;
};

struct SeriesPlan {
  const SeriesData* data = nullptr;
  ChartKind kind = ChartKind::ColumnClustered;
  Group group = Group::Clustered;
  std::size_t axis = 0;  // 0 primary, 1 secondary
  std::size_t bar_slot = 0;
  std::vector<Span> spans;
  AxisNumberFormat label_format;
};

// A series shorter than the category count reads as blank past its end, so loops can run to n
// regardless of its length.
std::optional<double> value_at(const SeriesData& s, std::size_t j) {
  return j < s.values.size() ? s.values[j] : std::nullopt;
}

double bounded_total(double v) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -kValueLimit, kValueLimit);
}

void compute_spans(std::vector<SeriesPlan>& plans, std::size_t n) {
  std::array<std::vector<double>, 2> percent_totals;
  for (auto& totals : percent_totals) totals.assign(n, 0);
  for (const SeriesPlan& plan : plans) {
    if (plan.group != Group::Percent) continue;
    for (std::size_t j = 0; j < n; ++j) {
      if (const auto v = value_at(*plan.data, j)) percent_totals[plan.axis][j] += std::abs(*v);
    }
  }
  // Positive and negative running sums per (axis, group), created on first use.
  struct Stack {
    std::vector<double> positive, negative;
  };
  std::array<std::optional<Stack>, 2 * kGroupCount> stacks;
  for (SeriesPlan& plan : plans) {
    plan.spans.assign(n, Span{});
    const Group g = plan.group;
    if (g == Group::Clustered || g == Group::Lines || g == Group::Areas) {
      for (std::size_t j = 0; j < n; ++j) {
        if (const auto v = value_at(*plan.data, j)) plan.spans[j] = {true, 0, *v};
      }
      continue;
    }
    auto& stack = stacks[plan.axis * kGroupCount + static_cast<std::size_t>(g)];
    if (!stack) stack = Stack{std::vector<double>(n, 0), std::vector<double>(n, 0)};
    for (std::size_t j = 0; j < n; ++j) {
      const auto v = value_at(*plan.data, j);
      // Stacked lines and areas keep a single sum, and a blank counts as 0 so the outline has no
      // hole: 5, blank, -2 give 0..5, 5..5 and 5..3.
      if (g == Group::StackedLines || g == Group::StackedAreas) {
        const double base = stack->positive[j];
        const double top = bounded_total(base + v.value_or(0));
        plan.spans[j] = {true, base, top};
        stack->positive[j] = top;
        continue;
      }
      if (!v) continue;
      double share = *v;
      if (g == Group::Percent) {
        const double total = percent_totals[plan.axis][j];
        share = total > 0 ? share / total : 0;
      }
      // Picks the sum by sign, so negatives grow down from 0 apart from the positives: 3, -2, 4
      // give 0..3, 0..-2 and 3..7. The sum may advance only after the span has taken it as its
      // base.
      double& sum = share >= 0 ? stack->positive[j] : stack->negative[j];
      plan.spans[j] = {true, sum, sum + share};
      sum += share;
    }
  }
}

// Derives one axis from the spans of the series assigned to it, or nothing when it has none. Tick
// labels take the number format of the first such series, and a single bar or area series is
// enough to force zero onto the scale.
std::optional<ValueAxis> axis_for(const std::vector<SeriesPlan>& plans, std::size_t axis) {
  ValueRange range;
  bool any = false, all_percent = true, force_zero = false;
  const SeriesPlan* first = nullptr;
  for (const SeriesPlan& plan : plans) {
    if (plan.axis != axis) continue;
    any = true;
    if (!first) first = &plan;
    all_percent = all_percent && plan.group == Group::Percent;
    force_zero = force_zero || !is_line(plan.group);
    for (const Span& span : plan.spans) {
      if (!span.present) continue;
      range.take(span.top);
      // The base of an unstacked line is 0, and taking it would pull zero into a range such as
      // 90..97.
      if (!is_line(plan.group)) range.take(span.base);
    }
  }
  if (!any) return std::nullopt;
  const double lo = range.empty() ? 0 : range.lo, hi = range.empty() ? 0 : range.hi;
  if (all_percent) {
    // Percent axes reach 100% on the sides that hold shares: 0..1 for positives or no data, -1..0
    // for negatives only, -1..1 for both. The 1e-9 margin keeps rounding residue from opening a
    // side.
    const AxisScale scale{lo < -1e-9 ? -1.0 : 0.0, lo >= -1e-9 || hi > 1e-9 ? 1.0 : 0.0, 0.2};
    return ValueAxis{axis_number_format("0%"), scale};
  }
  return ValueAxis{axis_number_format(first->data->number_format), nice_axis_scale(lo, hi, force_zero)};
}

std::size_t forecast_positions(const std::vector<SeriesPlan>& plans) {
  double forward = 0;
  for (const SeriesPlan& plan : plans) {
    if (!draws_trendlines(plan.kind)) continue;
    for (const TrendlineData& t : plan.data->trendlines) {
      if (is_moving_average(t.line) || !std::isfinite(t.line.forward)) continue;
      // Bounded before the cast below, as converting an oversized double to an integer is
      // undefined.
      forward = std::max(forward, std::clamp(t.line.forward, 0.0, 1e9));
    }
  }
  return static_cast<std::size_t>(std::ceil(forward));
}

// Screen geometry of the plot: category centres and value coordinates in either orientation.
struct Geometry {
  PlotRect plot;
  bool horizontal = false;
  float slot = 0;
  // Indexed by SeriesPlan::axis; the second entry repeats the primary scale when there is no
  // secondary axis.
  std::array<AxisScale, 2> scales;
  float label_size = 9;  // of the data labels

  // Centre of slot j along the category axis: with 40-unit slots the first lies 20 in and the
  // second 60. Horizontal charts count up from the bottom edge, so the first category is the
  // lowest.
  [[nodiscard]] float centre(std::size_t j) const {
    const float offset = (static_cast<float>(j) + 0.5F) * slot;
    return horizontal ? plot.bottom() - offset : plot.left + offset;
  }
  // Screen y grows downwards, so upright values are subtracted from the bottom edge.
  // value_fraction clamps, which lets a mark overshoot the plot by at most half its size.
  [[nodiscard]] float value(double v, std::size_t axis) const {
    const auto t = static_cast<float>(value_fraction(v, scales[axis]));
    return horizontal ? plot.left + t * plot.width : plot.bottom() - t * plot.height;
  }
  [[nodiscard]] Point at(float c, float v) const { return horizontal ? Point{v, c} : Point{c, v}; }
};

// Builds one polygon from the top edge in category order and the base edge back again. Labels go
// to a separate scene because marks drawn later would cover them.
void draw_areas(Scene& scene, const Geometry& geo, const SeriesPlan& plan, std::size_t n, bool labels,
                Scene& deferred_labels) {
  std::vector<Point> tops, bases;
  tops.reserve(n + 1);
  bases.reserve(n + 1);
  for (std::size_t j = 0; j < n; ++j) {
    const Span& span = plan.spans[j];
    const float c = geo.centre(j);
    const float top = geo.value(span.present ? span.top : 0, plan.axis);
    const float base = geo.value(span.present ? span.base : 0, plan.axis);
    // A single category would give an outline without area, so it is widened to a block of 0.6
    // slots.
    if (n == 1) {
      const float half = 0.3F * geo.slot;
      tops = {geo.at(c - half, top), geo.at(c + half, top)};
      bases = {geo.at(c - half, base), geo.at(c + half, base)};
    } else {
      tops.push_back(geo.at(c, top));
      bases.push_back(geo.at(c, base));
    }
    if (labels) {
      if (const auto v = value_at(*plan.data, j)) {
        push_text(deferred_labels, c, top - 5, axis_label_text(plan.label_format, *v, std::nullopt), geo.label_size,
                  kTextGrey, HAlign::Center, VAlign::Bottom);
      }
    }
  }
  tops = decimate_points(std::move(tops), kAreaPointLimit);
  bases = decimate_points(std::move(bases), kAreaPointLimit);
  tops.insert(tops.end(), bases.rbegin(), bases.rend());
  if (tops.size() > 2) scene.emplace_back(Polygon{std::move(tops), std::nullopt, plan.data->color});
}

void draw_bars(Scene& scene, const Geometry& geo, const SeriesPlan& plan, std::size_t n, std::size_t slots,
               bool labels) {
  // Leaves 1.5 bar widths free in each slot: a 70-unit slot with 2 bars gives bars of 20, a
  // cluster of 40 and 15 on either side.
  const float bw = geo.slot / (static_cast<float>(slots) + 1.5F);
  const float cluster = static_cast<float>(slots) * bw;
  const auto s = static_cast<float>(plan.bar_slot);
  const Rgba color = plan.data->color;
  for (std::size_t j = 0; j < n; ++j) {
    const Span& span = plan.spans[j];
    if (!span.present) continue;
    const float c = geo.centre(j);
    const float pb = geo.value(span.base, plan.axis), pt = geo.value(span.top, plan.axis);
    const float lo = std::min(pb, pt);
    const float len = std::abs(pb - pt);
    float across = 0;  // the bar's centre across the value axis
    if (geo.horizontal) {
      // The first series sits lowest in its cluster, in step with the categories counting up from
      // the bottom.
      const float y = c + cluster / 2 - (s + 1) * bw;
      scene.emplace_back(Rect{std::nullopt, lo, y, len, bw, 0, color});
      across = y + bw / 2;
    } else {
      const float x = c - cluster / 2 + s * bw;
      scene.emplace_back(Rect{std::nullopt, x, lo, bw, len, 0, color});
      across = x + bw / 2;
    }
    // Labels show the source value and not the stacked position, so a percent bar for 30 out of 40
    // is labelled from 30, not 0.75.
    const auto v = labels ? value_at(*plan.data, j) : std::nullopt;
    if (!v) continue;
    const std::string text = axis_label_text(plan.label_format, *v, std::nullopt);
    if (plan.group != Group::Clustered) {
      const float mid = (pb + pt) / 2;
      const Point p = geo.horizontal ? Point{mid, across} : Point{across, mid};
      push_text(scene, p.x, p.y, text, geo.label_size, label_color_on(color), HAlign::Center, VAlign::Middle);
    } else if (geo.horizontal) {
      if (*v >= 0) {
        push_text(scene, std::max(pb, pt) + 3, across, text, geo.label_size, kTextGrey, HAlign::Left, VAlign::Middle);
      } else {
        push_text(scene, lo - 3, across, text, geo.label_size, kTextGrey, HAlign::Right, VAlign::Middle);
      }
    } else if (*v >= 0) {
      push_text(scene, across, lo - 2, text, geo.label_size, kTextGrey, HAlign::Center, VAlign::Bottom);
    } else {
      push_text(scene, across, lo + len + 2, text, geo.label_size, kTextGrey, HAlign::Center, VAlign::Top);
    }
  }
}

void draw_lines(Scene& scene, const Geometry& geo, const SeriesPlan& plan, std::size_t n, bool labels) {
  std::vector<SeriesPoint> points(n);
  for (std::size_t j = 0; j < n; ++j) {
    const Span& span = plan.spans[j];
    if (!span.present) continue;
    const Point p = geo.at(geo.centre(j), geo.value(span.top, plan.axis));
    points[j] = {true, p.x, p.y};
  }
  const SeriesData& s = *plan.data;
  draw_series_line(scene, points, s.color, kCategoryLineWidth, s.smooth ? std::optional(geo.plot) : std::nullopt);
  if (plan.kind == ChartKind::LineMarkers && geo.slot >= 3.0F) draw_point_markers(scene, points, s.color);
  if (!labels) return;
  for (std::size_t j = 0; j < n; ++j) {
    const auto v = value_at(s, j);
    // Stacked lines have a point even where the value is blank, so the value is tested before
    // labelling.
    if (!v || !points[j].present) continue;
    push_text(scene, points[j].x, points[j].y - 5, axis_label_text(plan.label_format, *v, std::nullopt), geo.label_size,
              kTextGrey, HAlign::Center, VAlign::Bottom);
  }
}

// The points handed on are source values against 1-based category numbers, not stacked spans. The
// texts list is shared by the series, so draw_trend_labels gets it once after the loop.
void draw_category_trendlines(Scene& scene, const Geometry& geo, const std::vector<SeriesPlan>& plans,
                              std::size_t n, std::size_t positions, const TextMeasure& measurer) {
  std::vector<std::string> texts;
  const auto count = static_cast<double>(positions);
  for (const SeriesPlan& plan : plans) {
    if (!draws_trendlines(plan.kind) || plan.data->trendlines.empty()) continue;
    std::vector<DataPoint> points;
    for (std::size_t j = 0; j < n; ++j) {
      if (const auto v = value_at(*plan.data, j)) points.push_back({static_cast<double>(j + 1), *v});
    }
    const AxisScale scale = geo.scales[plan.axis];
    // Subtracting 0.5 puts category 1 in the middle of its slot, as Geometry::centre does: with 10
    // positions it lands at 0.05. The count includes the forecast slots, and the scale's min < max
    // rules out a zero divisor.
    const auto normalise = [&](DataPoint p) { return DataPoint{(p.x - 0.5) / count, (p.y - scale.min) / (scale.max - scale.min)}; };
    const auto map = [&](double fx, double fy) {
      const PlotRect& r = geo.plot;
      if (geo.horizontal) {
        return Point{r.left + static_cast<float>(fy) * r.width, r.bottom() - static_cast<float>(fx) * r.height};
      }
      return Point{r.left + static_cast<float>(fx) * r.width, r.bottom() - static_cast<float>(fy) * r.height};
    };
    draw_trendlines(scene, plan.data->trendlines, points, normalise, map, texts);
  }
  draw_trend_labels(scene, geo.plot, texts, measurer);
}

}  // namespace

void layout_category_chart(Scene& scene, const TextMeasure& measurer, const model::Chart& chart,
                           const ChartData& data, const PlotRect& area, bool horizontal) {
  std::size_t longest = data.categories.size();
  for (const SeriesData& s : data.series) longest = std::max(longest, s.values.size());
  const std::size_t n = std::min(longest, kMaxCategoryPositions);
  if (n == 0 || data.series.empty()) return;

  std::vector<SeriesPlan> plans(data.series.size());
  // When every series asks for the secondary axis, they move to the primary one, and horizontal
  // charts ignore the request. Axis 0 therefore has at least one series, which the unchecked
  // *primary below relies on.
  const bool any_primary =
      std::any_of(data.series.begin(), data.series.end(), [](const SeriesData& s) { return !s.secondary; });
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const SeriesData& s = data.series[i];
    SeriesPlan& plan = plans[i];
    plan.data = &s;
    plan.kind = chart.kind == ChartKind::Combo ? s.kind : chart.kind;
    plan.group = group_of(plan.kind);
    plan.axis = s.secondary && !horizontal && any_primary ? 1 : 0;
    plan.label_format = axis_number_format(s.number_format);
  }
  compute_spans(plans, n);

  const std::optional<ValueAxis> primary = axis_for(plans, 0);
  const std::optional<ValueAxis> secondary = axis_for(plans, 1);
  // n is already within the cap, so positions cannot drop below it; the forecast slots keep empty
  // labels.
  const std::size_t positions = std::min(n + forecast_positions(plans), kMaxCategoryPositions);
  std::vector<std::string> labels(positions);
  for (std::size_t j = 0; j < n; ++j) labels[j] = category_label(data, j);

  const PlotRect plot = layout_axes_frame(scene, measurer, area, CategoryAxis{labels}, *primary, secondary, horizontal,
                                          axis_style(chart));
  if (!is_drawable(plot)) return;

  Geometry geo{plot, horizontal, (horizontal ? plot.height : plot.width) / static_cast<float>(positions),
               {primary->scale, secondary ? secondary->scale : primary->scale}, data_label_text_size(chart)};

  // Clustered series take a slot each; a stacked group on one axis shares one.
  std::size_t slots = 0;
  // Two clustered series followed by two stacked ones on the same axis get slots 0, 1, 2 and 2, so
  // the cluster is 3 bars wide.
  std::array<std::optional<std::size_t>, 2 * kGroupCount> shared_slot;
  for (SeriesPlan& plan : plans) {
    if (!is_bar(plan.group)) continue;
    if (plan.group == Group::Clustered) {
      plan.bar_slot = slots++;
      continue;
    }
    auto& shared = shared_slot[plan.axis * kGroupCount + static_cast<std::size_t>(plan.group)];
    if (!shared) shared = slots++;
    plan.bar_slot = *shared;
  }
  slots = std::max<std::size_t>(slots, 1);

  const bool labels_on = chart.data_labels && n <= kMaxLabelledPositions;
  // Long bar series add one item per point (two with labels): grow the scene once.
  const auto bar_series = static_cast<std::size_t>(
      std::count_if(plans.begin(), plans.end(), [](const SeriesPlan& p) { return is_bar(p.group); }));
  scene.reserve(scene.size() + bar_series * n * (labels_on ? 2 : 1) + 2 * plans.size());
  Scene area_labels;
  for (const SeriesPlan& plan : plans) {
    if (is_area(plan.group)) draw_areas(scene, geo, plan, n, labels_on, area_labels);
  }
  for (const SeriesPlan& plan : plans) {
    if (is_bar(plan.group)) draw_bars(scene, geo, plan, n, slots, labels_on);
  }
  for (const SeriesPlan& plan : plans) {
    if (is_line(plan.group)) draw_lines(scene, geo, plan, n, labels_on);
  }
  // Appended after the lines so that no area, bar or line covers these labels.
  scene.insert(scene.end(), std::make_move_iterator(area_labels.begin()), std::make_move_iterator(area_labels.end()));
  draw_category_trendlines(scene, geo, plans, n, positions, measurer);
}

}  // namespace tabulon::chart
