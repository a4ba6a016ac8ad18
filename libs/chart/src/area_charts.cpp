// Funnel and treemap charts: the first series as areas filling the plot, with no axes frame.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "axis.hpp"
#include "kinds.hpp"
#include "legend.hpp"
#include "scene_ops.hpp"
#include "series_lines.hpp"

namespace tabulon::chart {

namespace {

constexpr Rgba kWhite = rgb(0xFFFFFF);
// Rows past this count are dropped, bars as well as labels.
constexpr std::size_t kMaxFunnelRows = 20'000;
// Later labels are still drawn when the rows are tall enough, but they don't widen the label
// column, so a longer one is elided.
constexpr std::size_t kMaxMeasuredLabels = 2'000;
constexpr std::size_t kMaxTiles = 5'000;
// Floor for the divisions by a side or a thickness, which can reach 0 once the area is used up.
constexpr double kMinDivisor = 1e-6;

struct TileRect {
  double left = 0, top = 0, width = 0, height = 0;
};

// The worse aspect ratio of a row's tiles laid along side `side`; infinite for nothing to lay.
double worst_ratio(double side, double sum, double largest, double smallest) {
  if (side <= 0 || sum <= 0) return std::numeric_limits<double>::infinity();
  const double side2 = side * side;
  // A tile of area a is a * side / sum long and sum / side thick, so the largest tile is the worst
  // one lengthwise and the smallest the worst crosswise. Areas 6 and 6 along side 6 give max(36 *
  // 6 / 144, 144 / (36 * 6)) = 1.5, which is two tiles of 3 x 2.
  return std::max(side2 * largest / (sum * sum), sum * sum / (side2 * smallest));
}

}  // namespace

// One row per position, each with a centred bar scaled against the largest magnitude. The first
// pass finds that magnitude, the second the width of the label column, and only then can bars be
// placed.
void layout_funnel(Scene& scene, const ChartData& data, const PlotRect& plot, bool data_labels,
                   const TextMeasure& measurer, float label_size) {
  if (data.series.empty()) return;
  const SeriesData& first = data.series.front();
  // The longer list decides: a category without a value keeps magnitude 0 and gets a label but no
  // bar.
  const std::size_t n = std::min(std::max(data.categories.size(), first.values.size()), kMaxFunnelRows);
  if (n == 0) return;
  std::vector<double> magnitudes(n, 0);
  double largest = 0;
  for (std::size_t i = 0; i < n && i < first.values.size(); ++i) {
    // Size alone sets the bar, so -50 is drawn as wide as 50; the data label below still prints
    // the sign.
    magnitudes[i] = first.values[i] ? std::abs(*first.values[i]) : 0;
    largest = std::max(largest, magnitudes[i]);
  }
  if (!(largest > 0)) return;

  std::vector<std::string> labels(n);
  float column = 0;
  for (std::size_t i = 0; i < n; ++i) {
    labels[i] = category_label(data, i);
    if (i < kMaxMeasuredLabels) column = std::max(column, safe_text_width(measurer, labels[i], 9, false));
  }
  // A widest label of 60 asks for 68, and a plot 400 wide allows up to 140. The cap leaves the
  // bars at least 65% of the width.
  column = std::min(column + 8, 0.35F * plot.width);
  const float width = plot.width - column;
  if (!std::isfinite(width) || !(width > 4)) return;
  const float x0 = plot.left + column;

  const float row = plot.height / static_cast<float>(n);
  const float bar = 0.85F * row;
  const float gap = (row - bar) / 2;
  const AxisNumberFormat format = axis_number_format(first.number_format);
  for (std::size_t i = 0; i < n; ++i) {
    // With a largest magnitude of 200 and a width of 300, the value 50 gives a bar 75 wide,
    // starting 112.5 right of x0.
    const float bar_width = static_cast<float>(magnitudes[i] / largest) * width;
    const float y = plot.top + static_cast<float>(i) * row + gap;
    if (bar_width > 0) {
      scene.emplace_back(Rect{std::nullopt, x0 + (width - bar_width) / 2, y, bar_width, bar, 0, first.color});
    }
    // Rows too low for text keep their bars only.
    if (row < 8.1F) continue;
    const float middle = y + bar / 2;
    if (data_labels) {
      const double v = i < first.values.size() ? first.values[i].value_or(0) : 0;
      const std::string text = axis_label_text(format, v, std::nullopt);
      const float raw = measurer.text_width(text, label_size, false);
      const float needed = std::isfinite(raw) ? std::max(raw, 0.0F) + 4 : 4;
      // The text is centred on the bar and spills over both ends when the bar is narrower, so it
      // then takes the grey meant for the background instead of a colour contrasting with the bar.
      const Rgba color = bar_width >= needed ? label_color_on(first.color) : kTextGrey;
      push_text(scene, x0 + width / 2, middle, text, label_size, color, HAlign::Center, VAlign::Middle);
    }
    // The 8 taken off matches the 8 added to the column, so the widest measured label is elided
    // only when the column was capped.
    push_text(scene, x0 - 6, middle, elide_text(measurer, labels[i], 9, column - 8), 9, kTextGrey, HAlign::Right,
              VAlign::Middle);
  }
}

// Cuts a strip off `remaining` along its shorter side and splits it among the row. Areas must
// already be in plot units: 6 and 6 in a 6 x 4 area give a strip 12 / 4 = 3 wide with two tiles 2
// high, leaving 3 x 4.
void layout_treemap_row(const std::vector<std::pair<std::size_t, double>>& row, TreemapArea& remaining,
                        std::vector<TreemapTile>& tiles) {
  double sum = 0;
  for (const auto& item : row) sum += item.second;
  if (!(sum > 0)) return;
  if (remaining.width < remaining.height) {
    const double thickness = sum / std::max(remaining.width, kMinDivisor);
    double x = remaining.left;
    for (const auto& [index, area] : row) {
      const double w = area / std::max(thickness, kMinDivisor);
      tiles.push_back({index, x, remaining.top, w, thickness});
      x += w;
    }
    remaining.top += thickness;
    // Rounding can make the last strip slightly thicker than what is left; a negative side must
    // not reach the next row.
    remaining.height = std::max(remaining.height - thickness, 0.0);
  } else {
    const double thickness = sum / std::max(remaining.height, kMinDivisor);
    double y = remaining.top;
    for (const auto& [index, area] : row) {
      const double h = area / std::max(thickness, kMinDivisor);
      tiles.push_back({index, remaining.left, y, thickness, h});
      y += h;
    }
    remaining.left += thickness;
    remaining.width = std::max(remaining.width - thickness, 0.0);
  }
}

// Grows a row while the worst aspect ratio gets no worse, then lays it out and starts another in
// the area left over. Each tile keeps the value's original index, since sorting loses the position
// that colour and label are looked up by.
std::vector<TreemapTile> squarify_tiles(const std::vector<std::optional<double>>& values, const PlotRect& plot) {
  std::vector<std::pair<std::size_t, double>> items;
  // The cap counts positions, including the skipped empty, zero and negative ones.
  for (std::size_t i = 0; i < values.size() && i < kMaxTiles; ++i) {
    if (values[i] && *values[i] > 0) items.emplace_back(i, *values[i]);
  }
  // Rows are built from the largest area down; equal values stay in their original order.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  double total = 0;
  for (const auto& item : items) total += item.second;
  const double plot_area = static_cast<double>(plot.width) * static_cast<double>(plot.height);
  std::vector<TreemapTile> tiles;
  if (items.empty() || !(plot_area > 0) || !(total > 0) || !std::isfinite(total)) return tiles;
  // Scales the values so that together they fill the plot: 3 and 1 in a 20 x 10 plot become 150
  // and 50.
  for (auto& item : items) item.second = item.second * plot_area / total;

  TreemapArea remaining{plot.left, plot.top, plot.width, plot.height};
  std::vector<std::pair<std::size_t, double>> row;
  double sum = 0, largest = 0, smallest = 0;
  std::size_t next = 0;
  while (next < items.size()) {
    const double side = std::min(remaining.width, remaining.height);
    const double area = items[next].second;
    // An empty row scores infinity, so the next item is taken even when no side is left and its
    // own score is infinite too.
    const double current = row.empty() ? std::numeric_limits<double>::infinity()
                                       : worst_ratio(side, sum, largest, smallest);
    const double grown = row.empty() ? worst_ratio(side, area, area, area)
                                     : worst_ratio(side, sum + area, std::max(largest, area), std::min(smallest, area));
    if (current >= grown) {
      row.push_back(items[next++]);
      largest = row.size() == 1 ? area : std::max(largest, area);
      smallest = row.size() == 1 ? area : std::min(smallest, area);
      sum += area;
    } else {
      // `next` has not moved, so the rejected item is tried again as the start of a new row,
      // against the new shorter side.
      layout_treemap_row(row, remaining, tiles);
      row.clear();
      sum = largest = smallest = 0;
    }
  }
  // The loop ends with the last row still open.
  if (!row.empty()) layout_treemap_row(row, remaining, tiles);
  return tiles;
}

void layout_treemap(Scene& scene, const ChartData& data, const PlotRect& plot, bool data_labels,
                    const TextMeasure& measurer, float label_size) {
  if (data.series.empty()) return;
  const SeriesData& first = data.series.front();
  const AxisNumberFormat format = axis_number_format(first.number_format);
  for (const TreemapTile& tile : squarify_tiles(first.values, plot)) {
    const Rgba color = point_color(data, tile.index);
    const auto x = static_cast<float>(tile.x), y = static_cast<float>(tile.y);
    const auto w = static_cast<float>(tile.width), h = static_cast<float>(tile.height);
    scene.emplace_back(Rect{Stroke{kWhite, 1.5F}, x, y, w, h, 0, color});
    // Small tiles stay as plain coloured areas; the text has a 4 unit inset on both sides, hence
    // the w - 8 below.
    if (!(w > 24 && h > 14.4F)) continue;
    const Rgba label = label_color_on(color);
    push_text(scene, x + 4, y + 4, elide_text(measurer, category_label(data, tile.index), 9, w - 8), 9, label,
              HAlign::Left, VAlign::Top);
    if (h > 28.8F && data_labels) {
      // The tiles come only from present, positive values, so the optional holds a number here.
      const std::string value = axis_label_text(format, *first.values[tile.index], std::nullopt);
      push_text(scene, x + 4, y + 16.6F, elide_text(measurer, value, label_size, w - 8), label_size, label, HAlign::Left,
                VAlign::Top);
    }
  }
}

}  // namespace tabulon::chart
