// The legend: what a chart's colours stand for, placed along one edge of the plot.
//
//   std::vector<LegendEntry> entries = legend_entries(chart, bounded_data);
//   if (!entries.empty()) plot = place_legend(scene, entries, chart.legend, measurer, plot, legend_text_size(chart));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame.hpp"

namespace tabulon::chart {

/// The symbol drawn before a legend text.
enum class LegendKey : std::uint8_t { KeyBox, KeyLine, KeyLineMarker, KeyMarker };

struct LegendEntry {
  std::string text;
  Rgba color;
  LegendKey key = LegendKey::KeyBox;
  friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};

/// The entries the chart lists: its series (then their trend lines), the points of pie-like
/// charts, the three of a waterfall, or none.
[[nodiscard]] std::vector<LegendEntry> legend_entries(const model::Chart& chart, const ChartData& data);

/// The colour of point `index` in pie-like charts: the first series' colour for point 0,
/// else the data's point colours in turn, else the default palette.
[[nodiscard]] Rgba point_color(const ChartData& data, std::size_t index);

/// Appends the key's items with their left edge at x and centre line at y.
void draw_legend_key(Scene& scene, LegendKey key, float x, float y, Rgba color);

/// Draws the entries that fit along the `position` edge, their texts `text_size` chart units
/// high, and returns the plot that remains.
[[nodiscard]] PlotRect place_legend(Scene& scene, const std::vector<LegendEntry>& entries,
                                    model::LegendPos position, const TextMeasure& measurer, PlotRect plot,
                                    float text_size);

}  // namespace tabulon::chart
