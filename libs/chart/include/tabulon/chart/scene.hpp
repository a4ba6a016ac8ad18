// A chart scene: the drawable items a chart lays out into, in the chart's own units (the
// anchor's width and height, y growing downwards), and the one service layout asks of its
// caller, text widths. Painters walk the items in order, later ones on top.
//
//   Scene scene = layout_chart(chart, data, 400, 300, measurer);
//   for (const ChartItem& item : scene) std::visit(painter, item);
//   std::string dump = scene_text(scene);   // one line per item, for test failures
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tabulon::chart {

/// Red, green, blue and alpha bytes.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

/// An opaque colour from 0xRRGGBB.
[[nodiscard]] constexpr Rgba rgb(std::uint32_t rrggbb) noexcept {
  return {static_cast<std::uint8_t>(rrggbb >> 16), static_cast<std::uint8_t>(rrggbb >> 8),
          static_cast<std::uint8_t>(rrggbb), 255};
}

struct Stroke {
  Rgba color;
  float width = 1;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct Point {
  float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

/// A rectangle from its top-left corner; filled and outlined when those are set.
struct Rect {
  std::optional<Stroke> stroke;
  float x = 0, y = 0, width = 0, height = 0;
  float corner_radius = 0;
  std::optional<Rgba> fill;
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// An open line through the points; a dashed one's pattern is the painter's.
struct Polyline {
  std::vector<Point> points;
  Rgba color;
  float width = 1;
  bool dashed = false;
  friend bool operator==(const Polyline&, const Polyline&) = default;
};

/// A filled region, closed implicitly.
struct Polygon {
  std::vector<Point> points;
  std::optional<Stroke> stroke;
  Rgba fill;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};

/// The region between two radii and two angles, swept clockwise from start to end. Angles are
/// radians clockwise from twelve o'clock: the point at angle a is (cx + r sin a, cy - r cos a).
struct Wedge {
  std::optional<Stroke> stroke;
  float cx = 0, cy = 0;
  float outer_radius = 0;
  float inner_radius = 0;  ///< 0 for a pie slice
  float start_angle = 0, end_angle = 0;
  Rgba fill;
  friend bool operator==(const Wedge&, const Wedge&) = default;
};

struct Circle {
  std::optional<Stroke> stroke;
  float cx = 0, cy = 0;
  float radius = 0;
  std::optional<Rgba> fill;
  friend bool operator==(const Circle&, const Circle&) = default;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

/// One line of text. The anchor is the point of the text's box the alignments pick; `angle`
/// turns the text clockwise about it (radians; -pi/2 reads upwards).
struct Text {
  std::string text;
  float x = 0, y = 0;
  float size = 9;
  Rgba color;
  float angle = 0;
  bool bold = false;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  std::string font;  ///< typeface name; empty for the painter's own
  friend bool operator==(const Text&, const Text&) = default;
};

/// One drawable item.
using ChartItem = std::variant<Rect, Polyline, Polygon, Wedge, Circle, Text>;
/// The items of a chart in drawing order.
using Scene = std::vector<ChartItem>;

/// Text widths, supplied by each painter (screen fonts, PDF font metrics).
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  /// The advance width of `text` on one line at font size `size`, in chart units.
  [[nodiscard]] virtual float text_width(std::string_view text, float size, bool bold) const = 0;
};

/// One line describing the item, numbers to two decimals: `Text "Sales" 200,10 size 14 ...`.
[[nodiscard]] std::string item_text(const ChartItem& item);
/// The items' lines joined by newlines.
[[nodiscard]] std::string scene_text(const Scene& scene);

}  // namespace tabulon::chart
