// The frame every chart shares: box check, bounded data, chart area, title, legend, axis
// titles, then the kind's marks in what is left, and the final clipping pass.
#include <algorithm>
#include <cmath>

#include "frame.hpp"
#include "legend.hpp"
#include "scene_ops.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::chart {

using model::ChartKind;

namespace {

// Builds the whole scene of a chart by carrying one plot rectangle through its stages. Title,
// legend and axis titles each cut their band off it before the next stage measures, so their order
// decides who gets which space. When too little is left, layout_frame returns nothing, but what it
// has drawn so far stays in the scene and is still clipped and returned. The kind layouts receive
// bounded data only, so the limits must be applied before any drawing starts.
constexpr float kMinBoxSide = 1;
constexpr float kMaxBoxSide = 1e7F;
constexpr float kMinPlotSide = 4;
constexpr float kUnitsPerPoint = 96.0F / 72.0F;
constexpr float kDefaultTitlePoints = 14;
constexpr float kDefaultTextPoints = 10;
constexpr float kUpwards = -1.5707964F;
constexpr double kMaxFrameMagnitude = 1e300;

bool usable_side(float v) { return std::isfinite(v) && v >= kMinBoxSide && v <= kMaxBoxSide; }
// Subtracting bands can make a side negative; that fails here as well, as does a side of exactly
// 4.
bool roomy(float v) { return std::isfinite(v) && v > kMinPlotSide; }
bool has_room(const PlotRect& plot) { return roomy(plot.width) && roomy(plot.height); }

// A value that is not finite becomes an absent entry instead of being removed, so later values
// keep their index and still line up with their categories. A value of 1e305 is pulled back to
// 1e300.
std::vector<std::optional<double>> bounded_values(const std::vector<std::optional<double>>& values) {
  std::vector<std::optional<double>> out;
  out.reserve(std::min(values.size(), kMaxLayoutValues));
  for (std::size_t i = 0; i < values.size() && i < kMaxLayoutValues; ++i) {
    if (values[i] && std::isfinite(*values[i])) {
      out.emplace_back(std::clamp(*values[i], -kMaxFrameMagnitude, kMaxFrameMagnitude));
    } else {
      out.emplace_back();
    }
  }
  return out;
}

// Must accept exactly what bounded_values would leave unchanged, because bounded_data skips the
// copy on its word. The size is tested first, so an oversized vector is not scanned.
bool values_bounded(const std::vector<std::optional<double>>& values) {
  return values.size() <= kMaxLayoutValues && std::all_of(values.begin(), values.end(), [](const std::optional<double>& v) {
           return !v || (std::isfinite(*v) && std::abs(*v) <= kMaxFrameMagnitude);
         });
}

// Covers each limit that bounded_copy applies. A limit added to one of them needs its counterpart
// in the other, or oversized data would pass through uncut.
bool is_bounded(const ChartData& data) {
  if (data.categories.size() > kMaxLayoutValues || data.point_colors.size() > kMaxLayoutValues ||
      data.series.size() > kMaxLayoutSeries) {
    return false;
  }
  return std::all_of(data.series.begin(), data.series.end(), [](const SeriesData& s) {
    return s.trendlines.size() <= kMaxLayoutTrendlines && values_bounded(s.values) &&
           (!s.x_values || values_bounded(*s.x_values)) && (!s.bubble_sizes || values_bounded(*s.bubble_sizes));
  });
}

template <class T>
std::vector<T> first(const std::vector<T>& items, std::size_t count) {
  return {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), count))};
}

// The title drawn: the record's own (trimmed) when set, else the name of a lone series.
std::optional<std::string> title_text(const model::Chart& chart, const ChartData& data) {
  // A title that is set but blank ends here with nothing, so it also keeps a lone series' name
  // from being shown.
  if (chart.title) {
    const std::string_view trimmed = core::trim_white_space(*chart.title);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  }
  if (data.series.size() == 1 && !data.series.front().name.empty()) return data.series.front().name;
  return std::nullopt;
}

// A missing title and a blank one both come out empty, so callers need one test for the two.
std::string_view axis_title(const std::optional<std::string>& title) {
  return title ? core::trim_white_space(*title) : std::string_view();
}

// A stored size in points as chart units; a size that is not finite and positive takes the
// fallback.
float units(std::optional<float> points, float fallback_points) {
  const float p = points && std::isfinite(*points) && *points > 0 ? *points : fallback_points;
  // The clamp works on points, before scaling: 14 points become about 18.7 units, while 1000
  // points are held at 400 and become about 533.
  return std::clamp(p, 1.0F, 400.0F) * kUnitsPerPoint;
}

// A title's text in its stored look: bold, colour (else grey) and typeface.
Text title_item(std::string text, float x, float y, float size, const model::ChartTextLook& look,
                const std::optional<Rgba>& color, HAlign halign, VAlign valign) {
  return Text{.text = std::move(text),
              .x = x,
              .y = y,
              .size = size,
              .color = color.value_or(kTextGrey),
              .angle = 0,
              .bold = look.bold.value_or(false),
              .halign = halign,
              .valign = valign,
              .font = look.font.value_or(std::string())};
}

// Each title present takes a band of 1.6 text sizes, about 21.3 units at the default 10 points,
// even when its text is elided to nothing. The X title goes first, so the Y title is fitted and
// centred on the height that remains.
void place_axis_titles(Scene& scene, const model::Chart& chart, const TitleColors& colors, const TextMeasure& measurer,
                       PlotRect& plot) {
  const float size = axis_title_text_size(chart);
  const float band = 1.6F * size;
  if (const std::string_view x_title = axis_title(chart.x_title); !x_title.empty()) {
    std::string shown = elide_text(measurer, x_title, size, plot.width);
    if (!shown.empty())
      scene.emplace_back(title_item(std::move(shown), plot.left + plot.width / 2, plot.top + plot.height, size,
                                    chart.x_title_look, colors.x_title, HAlign::Center, VAlign::Bottom));
    // Comes after the text was placed on the old bottom edge, so the text sits inside the band
    // given up here.
    plot.height -= band;
  }
  if (const std::string_view y_title = axis_title(chart.y_title); !y_title.empty()) {
    // The text will run vertically, so its length is limited by the plot's height, not its width.
    std::string shown = elide_text(measurer, y_title, size, plot.height);
    if (!shown.empty()) {
      // Turned to read upwards, the text lies just right of the plot's left edge.
      Text item = title_item(std::move(shown), plot.left, plot.top + plot.height / 2, size, chart.y_title_look,
                             colors.y_title, HAlign::Center, VAlign::Top);
      item.angle = kUpwards;
      scene.emplace_back(std::move(item));
    }
    plot.width -= band;
    // The left edge moves by what the width lost, so the right edge stays where it was.
    if (std::isfinite(plot.width)) plot.left += band;
  }
}

}  // namespace

// An absent title size goes straight to 14 points; the chart's base size is not consulted.
float title_text_size(const model::Chart& chart) noexcept {
  return units(chart.text_sizes.title, kDefaultTitlePoints);
}

// The base size steps in only when no legend size is stored. A stored size of 0 is still chosen
// here and then becomes 10 points in units. The axis and data label sizes follow the same rule.
float legend_text_size(const model::Chart& chart) noexcept {
  return units(chart.text_sizes.legend ? chart.text_sizes.legend : chart.text_sizes.base, kDefaultTextPoints);
}

float axis_label_text_size(const model::Chart& chart) noexcept {
  return units(chart.text_sizes.axis ? chart.text_sizes.axis : chart.text_sizes.base, kDefaultTextPoints);
}

float value_axis_label_text_size(const model::Chart& chart) noexcept {
  return units(chart.text_sizes.value_axis ? chart.text_sizes.value_axis : chart.text_sizes.base, kDefaultTextPoints);
}

float data_label_text_size(const model::Chart& chart) noexcept {
  return units(chart.text_sizes.data_labels ? chart.text_sizes.data_labels : chart.text_sizes.base, kDefaultTextPoints);
}

float axis_title_text_size(const model::Chart& chart) noexcept { return units(chart.text_sizes.base, kDefaultTextPoints); }

// Fields are copied one by one, so a field added to SeriesData needs a line here too; otherwise it
// would be lost only for charts over the limits. Of 300 series the first 255 are kept.
ChartData bounded_copy(const ChartData& data) {
  ChartData out;
  out.categories = first(data.categories, kMaxLayoutValues);
  out.point_colors = first(data.point_colors, kMaxLayoutValues);
  out.title_colors = data.title_colors;
  out.series.reserve(std::min(data.series.size(), kMaxLayoutSeries));
  for (std::size_t i = 0; i < data.series.size() && i < kMaxLayoutSeries; ++i) {
    const SeriesData& s = data.series[i];
    SeriesData& copy = out.series.emplace_back();
    copy.name = s.name;
    copy.number_format = s.number_format;
    copy.color = s.color;
    copy.secondary = s.secondary;
    copy.smooth = s.smooth;
    copy.kind = s.kind;
    copy.values = bounded_values(s.values);
    if (s.x_values) copy.x_values = bounded_values(*s.x_values);
    if (s.bubble_sizes) copy.bubble_sizes = bounded_values(*s.bubble_sizes);
    copy.trendlines = first(s.trendlines, kMaxLayoutTrendlines);
  }
  return out;
}

// The result refers to one of the two arguments, so both must outlive its use. Data within the
// limits is returned without a copy and leaves storage untouched.
const ChartData& bounded_data(const ChartData& data, std::optional<ChartData>& storage) {
  if (is_bounded(data)) return data;
  return storage.emplace(bounded_copy(data));
}

bool is_axis_kind(ChartKind kind) noexcept {
  switch (kind) {
    case ChartKind::Pie:
    case ChartKind::Doughnut:
    case ChartKind::Sunburst:
    case ChartKind::Radar:
    case ChartKind::Funnel:
    case ChartKind::Treemap:
      return false;
    // A kind not listed above counts as having axes, so a new kind without them must be added to
    // the list.
    default:
      return true;
  }
}

std::optional<PlotRect> layout_frame(Scene& scene, const model::Chart& chart, const ChartData& bounded, float width,
                                     float height, const TextMeasure& measurer) {
  scene.emplace_back(Rect{Stroke{rgb(0xD9D9D9), 1}, 0, 0, width, height, 0, rgb(0xFFFFFF)});
  // 4% of the shorter side, held between 2 and 10 units: a 100 by 100 box gets 4, a 400 by 300 box
  // gets 10 instead of 12.
  const float margin = std::clamp(0.04F * std::min(width, height), 2.0F, 10.0F);
  PlotRect plot{margin, margin, width - 2 * margin, height - 2 * margin};

  if (const auto title = title_text(chart, bounded)) {
    // A small box keeps room for its marks: the title takes at most a quarter of its height.
    const float size = std::min(title_text_size(chart), std::max(4.0F, 0.25F * height));
    std::string shown = elide_text(measurer, *title, size, plot.width);
    if (!shown.empty())
      scene.emplace_back(title_item(std::move(shown), width / 2, margin, size, chart.title_look,
                                    bounded.title_colors.title, HAlign::Center, VAlign::Top));
    // The band stays taken when not even the ellipsis fits, so the plot does not jump.
    const float band = 1.3F * size + 4;
    // In a 400 by 300 box with the default title size the band is about 28.3 units: the top moves
    // from 10 to 38.3 and the height drops from 280 to 251.7.
    plot.top += band;
    plot.height -= band;
  }

  const std::vector<LegendEntry> entries = legend_entries(chart, bounded);
  // The legend is left out when the title has already used up the room; otherwise place_legend
  // returns the smaller rectangle that the rest works with.
  if (!entries.empty() && has_room(plot)) plot = place_legend(scene, entries, chart.legend, measurer, plot, legend_text_size(chart));

  if (!has_room(plot) || bounded.series.empty()) return std::nullopt;
  if (is_axis_kind(chart.kind)) {
    place_axis_titles(scene, chart, bounded.title_colors, measurer, plot);
    // Checked again because the axis titles may just have taken the last of the room.
    if (!has_room(plot)) return std::nullopt;
  }
  return plot;
}

Scene layout_chart(const model::Chart& chart, const ChartData& data, float width, float height,
                   const TextMeasure& measurer) {
  // An unusable box yields an empty scene, without even the background.
  if (!usable_side(width) || !usable_side(height)) return {};
  // Declared at this level because bounded may refer into it until layout_kind has finished.
  std::optional<ChartData> storage;
  const ChartData& bounded = bounded_data(data, storage);
  Scene scene;
  if (const auto plot = layout_frame(scene, chart, bounded, width, height, measurer)) {
    layout_kind(scene, chart, bounded, *plot, measurer);
  }
  return clip_items(std::move(scene), width, height);
}

}  // namespace tabulon::chart
