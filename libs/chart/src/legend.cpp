// Legend entries, their keys, and rows or a column of them beside the plot.
#include "legend.hpp"

#include <algorithm>
#include <cmath>

#include "scene_ops.hpp"
#include "series_lines.hpp"
#include "trend.hpp"

namespace tabulon::chart {

using model::ChartKind;
using model::LegendPos;

namespace {

// A row is 1.6 text sizes tall with its centre line half way; entries in a row are 1.3 text
// sizes apart.
constexpr float kRowHeight = 1.6F;
constexpr float kEntryGap = 1.3F;
// Rows may use at most this share of the plot's height. At text size 10 a row is 16 high, so a
// plot 200 high has 60 to give, which holds 3 rows.
constexpr float kRowShare = 0.3F;
constexpr float kColumnShare = 0.35F;
constexpr float kRowsGap = 4;
constexpr float kColumnGap = 8;
// Equal to the slice limit in the pie layout, so slices and entries stop at the same point.
constexpr std::size_t kMaxPointEntries = 20'000;

constexpr float kBoxSide = 7.2F;
constexpr float kLineLength = 14.4F;
constexpr float kLegendLineWidth = 2;

// The room a key takes, including a gap of 4 before the text: 7.2 + 4 for a box, 14.4 + 4 for a
// line. A lone marker sits at the middle of the line's length, so it takes the same room as a
// line.
float key_width(LegendKey key) { return key == LegendKey::KeyBox ? 11.2F : 18.4F; }

bool is_pie_like(ChartKind kind) {
  return kind == ChartKind::Pie || kind == ChartKind::Doughnut || kind == ChartKind::Treemap ||
         kind == ChartKind::Sunburst;
}

LegendKey series_key(ChartKind kind) {
  switch (kind) {
    case ChartKind::Line:
    case ChartKind::LineStacked:
    case ChartKind::ScatterLines:
    case ChartKind::Radar:
    case ChartKind::Combo:
      return LegendKey::KeyLine;
    case ChartKind::LineMarkers:
      return LegendKey::KeyLineMarker;
    case ChartKind::Scatter:
    case ChartKind::Bubble:
      return LegendKey::KeyMarker;
    // Every other kind, such as the bar and area ones, gets a filled box.
    default:
      return LegendKey::KeyBox;
  }
}

// A combination lists every series' trend lines.
bool lists_trendlines(ChartKind kind) { return kind == ChartKind::Combo || draws_trendlines(kind); }

// A count from a float: negative or NaN gives 0.
std::size_t count_of(float v) { return v >= 1 ? static_cast<std::size_t>(std::min(v, 1e9F)) : 0; }

// `text_room` is the width of the whole entry, key included; the text gets what the key leaves.
void draw_entry(Scene& scene, const TextMeasure& measurer, const LegendEntry& entry, float x, float y,
                float text_room, float size) {
  draw_legend_key(scene, entry.key, x, y, entry.color);
  const float k = key_width(entry.key);
  // The extra half unit absorbs rounding: the room is normally the measured width plus the key,
  // and subtracting the key again could come out slightly short and elide a text that fits.
  const std::string shown = elide_text(measurer, entry.text, size, std::max(text_room - k, 0.0F) + 0.5F);
  push_text(scene, x + k, y, shown, size, kTextGrey, HAlign::Left, VAlign::Middle);
}

// Fills rows greedily in entry order, then centres each row, and returns the plot without the
// strip the rows took. `widths` runs parallel to `entries`.
PlotRect place_rows(Scene& scene, const std::vector<LegendEntry>& entries, const std::vector<float>& widths,
                    bool top_edge, const TextMeasure& measurer, PlotRect plot, float size) {
  const float w = plot.width;
  const float row_height = kRowHeight * size, entry_gap = kEntryGap * size;
  // At least one row is allowed even when the plot is too low for its share.
  const std::size_t row_limit = std::max<std::size_t>(count_of(kRowShare * plot.height / row_height), 1);
  // Each row: the index of its first entry and its widths; entries past the row limit are left out.
  struct Row {
    std::size_t first = 0, count = 0;
    float used = 0;
  };
  std::vector<Row> rows;
  std::vector<float> shown_width;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An entry wider than the plot is narrowed to it and later elided.
    const float e = std::isnan(w) ? widths[i] : std::min(widths[i], w);
    // A row's first entry is accepted whatever its width. At text size 10 the gap is 13, so in a
    // plot 120 wide, widths 40 and 50 share a row (103), and a third of 60 would need 176 and
    // starts the next one.
    if (rows.empty() || (rows.back().used > 0 && rows.back().used + entry_gap + e > w)) {
      // Stops at the first entry that needs a row too many, so even a narrower one behind it is
      // left out and the entries shown are an unbroken run from the start.
      if (rows.size() == row_limit) break;
      rows.push_back({i, 0, 0});
    }
    Row& row = rows.back();
    row.used += row.used > 0 ? entry_gap + e : e;
    ++row.count;
    shown_width.push_back(e);
  }
  const float height = static_cast<float>(rows.size()) * row_height;
  // The strip's height is known only after the rows are filled, which is why drawing waits for a
  // second loop.
  const float y0 = top_edge ? plot.top : plot.top + plot.height - height;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const float y = y0 + row_height * static_cast<float>(r) + row_height / 2;
    // A row gets its first entry in the same pass that creates it, so the count is at least 1 and
    // the unsigned subtraction cannot wrap.
    float row_width = entry_gap * static_cast<float>(row.count - 1);
    for (std::size_t i = row.first; i < row.first + row.count; ++i) row_width += shown_width[i];
    // Centres the row; the lower bound of zero keeps it from starting left of the plot.
    float x = plot.left + std::max(w - row_width, 0.0F) / 2;
    for (std::size_t i = row.first; i < row.first + row.count; ++i) {
      draw_entry(scene, measurer, entries[i], x, y, shown_width[i], size);
      x += shown_width[i] + entry_gap;
    }
  }
  // Rows at the bottom need only the smaller height; rows at the top also push the plot's top edge
  // down.
  if (top_edge) plot.top += height + kRowsGap;
  plot.height -= height + kRowsGap;
  return plot;
}

PlotRect place_column(Scene& scene, const std::vector<LegendEntry>& entries, const std::vector<float>& widths,
                      bool left_edge, const TextMeasure& measurer, PlotRect plot, float size) {
  const float row_height = kRowHeight * size;
  // Needs at least one width; `place_legend` returns early for an empty list.
  const float widest = *std::max_element(widths.begin(), widths.end());
  const float lw = std::min(widest, kColumnShare * plot.width);
  // Entries that do not fit are left out, but one is kept in any case. A plot 100 high with rows
  // of 16 takes 6.
  const std::size_t n = std::min(std::max<std::size_t>(count_of(plot.height / row_height), 1), entries.size());
  const float y0 = plot.top + std::max(plot.height - row_height * static_cast<float>(n), 0.0F) / 2;
  const float x = left_edge ? plot.left : plot.left + plot.width - lw;
  for (std::size_t i = 0; i < n; ++i) {
    draw_entry(scene, measurer, entries[i], x, y0 + row_height * static_cast<float>(i) + row_height / 2, lw, size);
  }
  // A column on the left moves the plot's left edge as well; one on the right only narrows the
  // plot.
  if (left_edge) plot.left += lw + kColumnGap;
  plot.width -= lw + kColumnGap;
  return plot;
}

}  // namespace

Rgba point_color(const ChartData& data, std::size_t index) {
  if (index == 0 && !data.series.empty()) return data.series.front().color;
  // The index is not shifted for point 0: with three colours, point 1 takes the second and point 3
  // wraps round to the first.
  if (!data.point_colors.empty()) return data.point_colors[index % data.point_colors.size()];
  return palette_color(index);
}

std::vector<LegendEntry> legend_entries(const model::Chart& chart, const ChartData& data) {
  std::vector<LegendEntry> entries;
  const ChartKind kind = chart.kind;
  if (chart.legend == LegendPos::None) return entries;
  if (is_pie_like(kind)) {
    // Points are listed even where their value is missing, so entry i keeps the name and colour of
    // slice i.
    const std::size_t n = data.series.empty() ? 0 : std::min(data.series.front().values.size(), kMaxPointEntries);
    for (std::size_t i = 0; i < n; ++i) entries.push_back({category_label(data, i), point_color(data, i), LegendKey::KeyBox});
    return entries;
  }
  if (kind == ChartKind::Histogram || kind == ChartKind::Funnel || kind == ChartKind::Stock) return entries;
  if (kind == ChartKind::Waterfall) {
    if (data.series.empty()) return entries;
    return {{"Increase", rgb(0x3E9B5F), LegendKey::KeyBox},
            {"Decrease", rgb(0xD64F45), LegendKey::KeyBox},
            {"Total", data.series.front().color, LegendKey::KeyBox}};
  }
  // In a combination each series picks its key by its own kind; elsewhere the chart's kind decides
  // for all.
  const auto drawn_as = [&](const SeriesData& s) { return kind == ChartKind::Combo ? s.kind : kind; };
  // Series come first and their trend lines follow in a second pass, so the two groups do not mix.
  for (const SeriesData& s : data.series) entries.push_back({s.name, s.color, series_key(drawn_as(s))});
  if (!lists_trendlines(kind)) return entries;
  for (const SeriesData& s : data.series) {
    // `lists_trendlines` accepts Combo itself, so a series whose own kind is Combo has to be
    // excluded separately.
    if (kind == ChartKind::Combo && (s.kind == ChartKind::Combo || !lists_trendlines(s.kind))) continue;
    for (const TrendlineData& t : s.trendlines) {
      entries.push_back({t.line.name ? *t.line.name : trend_legend_name(t.line.kind, s.name), t.color,
                         LegendKey::KeyLine});
    }
  }
  return entries;
}

void draw_legend_key(Scene& scene, LegendKey key, float x, float y, Rgba color) {
  switch (key) {
    case LegendKey::KeyBox:
      scene.emplace_back(Rect{std::nullopt, x, y - kBoxSide / 2, kBoxSide, kBoxSide, 0, color});
      return;
    case LegendKey::KeyLine:
    case LegendKey::KeyLineMarker:
      scene.emplace_back(Polyline{{{x, y}, {x + kLineLength, y}}, color, kLegendLineWidth, false});
      // Half of the line length 14.4 is 7.2, the same as the box side, so this centres the marker
      // on the line.
      if (key == LegendKey::KeyLineMarker) scene.emplace_back(Circle{std::nullopt, x + kBoxSide, y, 2.52F, color});
      return;
    case LegendKey::KeyMarker:
      scene.emplace_back(Circle{std::nullopt, x + kBoxSide, y, 2.88F, color});
      return;
  }
}

PlotRect place_legend(Scene& scene, const std::vector<LegendEntry>& entries, LegendPos position,
                      const TextMeasure& measurer, PlotRect plot, float text_size) {
  // Besides leaving the plot whole, this guarantees `place_column` a non-empty list of widths.
  if (entries.empty() || position == LegendPos::None) return plot;
  std::vector<float> widths;
  widths.reserve(entries.size());
  for (const LegendEntry& entry : entries) {
    // Measured at the size the text is drawn in; a width the measurer cannot give counts as zero,
    // leaving just the key.
    widths.push_back(safe_text_width(measurer, entry.text, text_size, false) + key_width(entry.key));
  }
  switch (position) {
    case LegendPos::Top:
    case LegendPos::Bottom:
      return place_rows(scene, entries, widths, position == LegendPos::Top, measurer, plot, text_size);
    case LegendPos::Left:
    case LegendPos::Right:
      return place_column(scene, entries, widths, position == LegendPos::Left, measurer, plot, text_size);
    case LegendPos::None:
      break;
  }
  return plot;
}

}  // namespace tabulon::chart
