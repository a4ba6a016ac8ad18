// Charts with their series and trend lines; references are kept as text.
//
//   Chart c; c.id = workbook.next_object_id(); c.kind = ChartKind::Line;
//   c.series.push_back(Series{.values = "Sheet1!$B$2:$B$9"});
//   sheet.charts.push_back(c);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabulon/model/color.hpp"
#include "tabulon/model/drawing.hpp"

namespace tabulon::model {

enum class ChartKind : std::uint8_t {
  ColumnClustered, ColumnStacked, ColumnStacked100, BarClustered, BarStacked, BarStacked100,
  Line, LineMarkers, LineStacked, Pie, Doughnut, Area, AreaStacked, Scatter, ScatterLines,
  Bubble, Radar, Histogram, Waterfall, Funnel, Treemap, Sunburst, BoxWhisker, Stock, Combo,
};
enum class LegendPos : std::uint8_t { None, Bottom, Top, Left, Right };
enum class LineDash : std::uint8_t {
  Solid, Dot, Dash, LgDash, DashDot, LgDashDot, LgDashDotDot, SysDash, SysDot, SysDashDot,
  SysDashDotDot,
};

/// The kind of a trend line; polynomials carry their order, moving averages their period.
struct TrendlineKind {
  struct Linear { friend bool operator==(const Linear&, const Linear&) = default; };
  struct Exponential { friend bool operator==(const Exponential&, const Exponential&) = default; };
  struct Logarithmic { friend bool operator==(const Logarithmic&, const Logarithmic&) = default; };
  struct Polynomial {
    std::uint8_t order = 2;
    friend bool operator==(const Polynomial&, const Polynomial&) = default;
  };
  struct Power { friend bool operator==(const Power&, const Power&) = default; };
  struct MovingAverage {
    std::uint32_t period = 2;
    friend bool operator==(const MovingAverage&, const MovingAverage&) = default;
  };

  std::variant<Linear, Exponential, Logarithmic, Polynomial, Power, MovingAverage> kind;
  friend bool operator==(const TrendlineKind&, const TrendlineKind&) = default;
};

struct Trendline {
  TrendlineKind kind;
  std::optional<std::string> name;
  double forward = 0;   ///< periods forecast forward
  double backward = 0;  ///< periods backward
  std::optional<double> intercept;
  bool display_equation = false;
  bool display_r_squared = false;
  std::optional<Color> color;
  std::optional<float> width;
  std::optional<LineDash> dash;
  friend bool operator==(const Trendline&, const Trendline&) = default;
};

/// One point pulled out of its pie or doughnut: the point's index and the distance, in percent
/// of the radius.
struct PointExplosion {
  std::uint32_t index = 0;
  std::uint32_t percent = 0;
  friend bool operator==(const PointExplosion&, const PointExplosion&) = default;
};

/// The point sizes a chart's texts are stored with; each absent one takes its default.
struct ChartTextSizes {
  std::optional<float> base;    ///< every text of the chart without a size of its own
  std::optional<float> title;   ///< the chart's title
  std::optional<float> legend;  ///< the legend's entries
  std::optional<float> axis;    ///< the category (or scatter x) axis's tick labels
  std::optional<float> value_axis;   ///< the value (or scatter y) axis's tick labels
  std::optional<float> data_labels;  ///< data labels and slice labels
  friend bool operator==(const ChartTextSizes&, const ChartTextSizes&) = default;
};

/// How a title's text is stored to look; each absent part takes its default.
struct ChartTextLook {
  std::optional<bool> bold;
  std::optional<Color> color;
  std::optional<std::string> font;  ///< typeface name
  friend bool operator==(const ChartTextLook&, const ChartTextLook&) = default;
};

struct Series {
  std::optional<std::string> name;        ///< series name or a reference to it
  std::optional<std::string> categories;  ///< reference to category labels or x values
  std::string values;                     ///< reference to the values
  std::optional<std::string> bubble_sizes;
  std::optional<Color> color;
  bool secondary = false;                 ///< plotted on the secondary axis
  std::optional<ChartKind> kind;          ///< own type in a combination chart
  bool smooth = false;
  std::vector<Trendline> trendlines;
  std::optional<std::uint32_t> explosion;       ///< every slice pulled out, percent of the radius
  std::vector<PointExplosion> point_explosions; ///< slices pulled out on their own
  friend bool operator==(const Series&, const Series&) = default;
};

struct Chart {
  std::uint32_t id = 0;
  ChartKind kind = ChartKind::ColumnClustered;
  Anchor anchor;
  std::optional<std::string> title;
  std::vector<Series> series;  ///< plotting order
  LegendPos legend = LegendPos::Right;
  bool data_labels = false;
  bool gridlines = true;
  std::uint32_t style = 0;
  std::optional<std::string> x_title;
  std::optional<std::string> y_title;
  std::optional<std::string> source;  ///< range text the chart was made from
  bool by_rows = false;               ///< series taken from rows of `source`
  std::optional<std::string> pivot;   ///< pivot table the chart follows
  ChartTextSizes text_sizes;
  ChartTextLook title_look;
  ChartTextLook x_title_look;
  ChartTextLook y_title_look;
  bool hidden = false;                ///< kept, listed and saved, but neither drawn nor printed
  std::uint32_t stack = 0;            ///< place in the sheet's stacking order (see `stacking_order`)
  std::string name;                   ///< the frame's name a file gave it; empty: "Chart n"
  std::uint32_t drawing_id = 0;       ///< the id its drawing part gave it, as for `Image`
  friend bool operator==(const Chart&, const Chart&) = default;
};

}  // namespace tabulon::model
