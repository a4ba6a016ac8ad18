// The scene's shared helpers: elision, palette, label contrast, clipping and the text form.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "chart_data_parts.hpp"
#include "scene_ops.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::chart {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
// Bounds the measuring for very long texts: no more candidates than this are tried.
constexpr std::size_t kMaxElisionTries = 400;
constexpr float kMaxStroke = 50;
constexpr float kMinLineWidth = 0.1F;
constexpr float kMinTextSize = 1;
constexpr float kMaxTextSize = 200;

bool finite(float v) noexcept { return std::isfinite(v); }

// Byte offsets of each character's start, plus the end; bounded by the characters tried.
std::vector<std::size_t> char_starts(std::string_view text, std::size_t limit) {
  // For a one-byte character followed by a two-byte one the result is 0, 1, 3. If the limit stops
  // the loop, the last offset is the end of the characters read, not of the text.
  std::vector<std::size_t> starts;
  std::size_t pos = 0;
  while (pos < text.size() && starts.size() <= limit) {
    starts.push_back(pos);
    (void)core::decode_utf8(text, pos);
  }
  starts.push_back(pos);
  return starts;
}

// A stroke kept only with a finite positive width, capped.
std::optional<Stroke> clip_stroke(const std::optional<Stroke>& stroke) {
  // A stroke that is dropped here leaves its shape in place, only without an outline.
  if (!stroke || !finite(stroke->width) || stroke->width <= 0) return std::nullopt;
  return Stroke{stroke->color, std::min(stroke->width, kMaxStroke)};
}

// The largest radius that keeps a circle about (cx, cy) inside the box.
float room_around(float cx, float cy, float width, float height) {
  // Expects the centre inside the box. In a box 100 by 100, a centre at (95, 50) leaves 5, and one
  // on an edge leaves 0.
  return std::min({cx, width - cx, cy, height - cy});
}

// Fits one item into a box of w by h in place and returns false if it has to go. Finiteness is
// tested before clamping because NaN would pass through `std::clamp`, which also needs w and h not
// to be negative.
struct Clipper {
  float w, h;

  bool operator()(Rect& r) const {
    if (!finite(r.x) || !finite(r.y) || !finite(r.width) || !finite(r.height)) return false;
    // Taking the smaller and larger edge turns negative sizes round: x = 50 with width -20 covers
    // 30 to 50.
    const float x0 = std::clamp(std::min(r.x, r.x + r.width), 0.0F, w);
    const float x1 = std::clamp(std::max(r.x, r.x + r.width), 0.0F, w);
    const float y0 = std::clamp(std::min(r.y, r.y + r.height), 0.0F, h);
    const float y1 = std::clamp(std::max(r.y, r.y + r.height), 0.0F, h);
    // A rectangle wholly outside collapses onto an edge and is dropped. One from 90 to 120 in a
    // box 100 wide stays, with width 10.
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return false;
    r.x = x0;
    r.y = y0;
    r.width = x1 - x0;
    r.height = y1 - y0;
    // Limited after clipping, since the smaller rectangle may no longer hold the original radius.
    r.corner_radius = finite(r.corner_radius) ? std::clamp(r.corner_radius, 0.0F, std::min(r.width, r.height) / 2)
                                              : 0.0F;
    r.stroke = clip_stroke(r.stroke);
    return true;
  }
  bool points_ok(std::vector<Point>& points, std::size_t at_least) const {
    if (points.size() < at_least) return false;
    // All points are checked before any is moved; a single non-finite one discards the whole
    // shape.
    for (const Point& p : points) {
      if (!finite(p.x) || !finite(p.y)) return false;
    }
    // Each point moves to the nearest place in the box; segments are not cut where they cross the
    // edge.
    for (Point& p : points) {
      p.x = std::clamp(p.x, 0.0F, w);
      p.y = std::clamp(p.y, 0.0F, h);
    }
    return true;
  }
  bool operator()(Polyline& line) const {
    if (!finite(line.width) || !points_ok(line.points, 2)) return false;
    // Unlike an outline, a line of zero width is kept and raised to the minimum.
    line.width = std::clamp(line.width, kMinLineWidth, kMaxStroke);
    return true;
  }
  bool operator()(Polygon& poly) const {
    if (!points_ok(poly.points, 3)) return false;
    poly.stroke = clip_stroke(poly.stroke);
    return true;
  }
  bool operator()(Wedge& wedge) const {
    if (!finite(wedge.cx) || !finite(wedge.cy) || !finite(wedge.outer_radius) || !finite(wedge.inner_radius) ||
        !finite(wedge.start_angle) || !finite(wedge.end_angle)) {
      return false;
    }
    // The centre goes inside first because `room_around` relies on it. The wedge then shrinks as a
    // whole and is not cut off at the edge.
    wedge.cx = std::clamp(wedge.cx, 0.0F, w);
    wedge.cy = std::clamp(wedge.cy, 0.0F, h);
    wedge.outer_radius = std::min(wedge.outer_radius, room_around(wedge.cx, wedge.cy, w, h));
    if (wedge.outer_radius <= 0) return false;
    // Comes after the outer radius is final, so a shrunken wedge cannot have a hole larger than
    // itself.
    wedge.inner_radius = std::clamp(wedge.inner_radius, 0.0F, wedge.outer_radius);
    wedge.stroke = clip_stroke(wedge.stroke);
    return true;
  }
  bool operator()(Circle& circle) const {
    if (!finite(circle.cx) || !finite(circle.cy) || !finite(circle.radius)) return false;
    circle.cx = std::clamp(circle.cx, 0.0F, w);
    circle.cy = std::clamp(circle.cy, 0.0F, h);
    // A circle of radius 10 centred 5 from an edge is reduced to radius 5, which keeps it round.
    circle.radius = std::min(circle.radius, room_around(circle.cx, circle.cy, w, h));
    if (circle.radius <= 0) return false;
    circle.stroke = clip_stroke(circle.stroke);
    return true;
  }
  bool operator()(Text& text) const {
    if (!finite(text.x) || !finite(text.y) || !finite(text.size) || !finite(text.angle) || text.text.empty()) {
      return false;
    }
    // Only the anchor is moved inside; the text's extent is not measured here.
    text.x = std::clamp(text.x, 0.0F, w);
    text.y = std::clamp(text.y, 0.0F, h);
    text.size = std::clamp(text.size, kMinTextSize, kMaxTextSize);
    return true;
  }
};

// Two decimals without trailing zeros: 32.2, 10, -0.5.
void append_number(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    return;
  }
  // The longest finite float needs 39 digits before the point, so sign, point and two decimals
  // still fit.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 2);
  std::string_view digits(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
  while (digits.ends_with('0')) digits.remove_suffix(1);
  // Two fixed decimals guarantee a point, which stops the zero stripping: "10.00" becomes "10."
  // and then "10".
  if (digits.ends_with('.')) digits.remove_suffix(1);
  // Small negatives round to "-0.00" and would end as "-0"; -0.001 therefore prints as 0.
  if (digits == "-0") digits = "0";
  out += digits;
}

void append_color(std::string& out, Rgba c) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (std::uint8_t byte : {c.r, c.g, c.b}) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  // Alpha is added in decimal and only when not opaque: half-transparent red reads FF0000/128.
  if (c.a != 255) {
    out += '/';
    out += std::to_string(c.a);
  }
}

void append_pair(std::string& out, float x, float y) {
  append_number(out, x);
  out += ',';
  append_number(out, y);
}

void append_stroke(std::string& out, const std::optional<Stroke>& stroke) {
  if (!stroke) return;
  out += " stroke ";
  append_color(out, stroke->color);
  out += '/';
  append_number(out, stroke->width);
}

void append_fill(std::string& out, const std::optional<Rgba>& fill) {
  if (!fill) return;
  out += " fill ";
  append_color(out, *fill);
}

void append_points(std::string& out, const std::vector<Point>& points) {
  out += " [";
  out += std::to_string(points.size());
  out += ']';
  // Long runs print their ends only, so a failure message stays readable.
  const std::size_t shown = points.size() <= 8 ? points.size() : 4;
  for (std::size_t i = 0; i < shown; ++i) {
    out += ' ';
    append_pair(out, points[i].x, points[i].y);
  }
  if (shown < points.size()) {
    out += " ... ";
    append_pair(out, points.back().x, points.back().y);
  }
}

// Appends one item's text form to `out`, leaving out parts that have their default value.
// `std::visit` needs an overload for every kind of item, so a new kind needs one here and one in
// `Clipper`.
struct Describer {
  std::string& out;
  void operator()(const Rect& r) const {
    out += "Rect ";
    append_pair(out, r.x, r.y);
    out += ' ';
    append_number(out, r.width);
    out += 'x';
    append_number(out, r.height);
    if (r.corner_radius != 0) {
      out += " radius ";
      append_number(out, r.corner_radius);
    }
    append_fill(out, r.fill);
    append_stroke(out, r.stroke);
  }
  void operator()(const Polyline& line) const {
    out += "Polyline ";
    append_color(out, line.color);
    out += " width ";
    append_number(out, line.width);
    if (line.dashed) out += " dashed";
    append_points(out, line.points);
  }
  void operator()(const Polygon& poly) const {
    out += "Polygon fill ";
    append_color(out, poly.fill);
    append_stroke(out, poly.stroke);
    append_points(out, poly.points);
  }
  void operator()(const Wedge& wedge) const {
    out += "Wedge ";
    append_pair(out, wedge.cx, wedge.cy);
    out += " r ";
    // Inner radius before outer, so a full pie slice reads 0-50.
    append_number(out, wedge.inner_radius);
    out += '-';
    append_number(out, wedge.outer_radius);
    out += " angles ";
    append_pair(out, wedge.start_angle, wedge.end_angle);
    out += " fill ";
    append_color(out, wedge.fill);
    append_stroke(out, wedge.stroke);
  }
  void operator()(const Circle& circle) const {
    out += "Circle ";
    append_pair(out, circle.cx, circle.cy);
    out += " r ";
    append_number(out, circle.radius);
    append_fill(out, circle.fill);
    append_stroke(out, circle.stroke);
  }
  void operator()(const Text& text) const {
    out += "Text \"";
    out += text.text;
    out += "\" ";
    append_pair(out, text.x, text.y);
    out += " size ";
    append_number(out, text.size);
    out += ' ';
    append_color(out, text.color);
    if (text.angle != 0) {
      out += " angle ";
      append_number(out, text.angle);
    }
    if (text.bold) out += " bold";
    if (!text.font.empty()) {
      out += " font ";
      out += text.font;
    }
    out += " align ";
    // The letters follow the order of the enumerators, and the remainder keeps the index inside
    // the string.
    out += "lcr"[static_cast<int>(text.halign) % 3];
    out += "tmb"[static_cast<int>(text.valign) % 3];
  }
};

}  // namespace

// NaN, infinite and negative measurements become 0, so callers can add and compare widths without
// checking them.
float safe_text_width(const TextMeasure& measure, std::string_view text, float size, bool bold) {
  const float w = measure.text_width(text, size, bold);
  return std::isfinite(w) && w > 0 ? w : 0.0F;
}

// Returns the text whole if it fits, else the longest tried beginning that fits with an ellipsis,
// else an empty string.
std::string elide_text(const TextMeasure& measure, std::string_view text, float size, float max_width) {
  // A NaN width fails every comparison below and so fits nothing.
  if (max_width >= safe_text_width(measure, text, size, false)) return std::string(text);
  const std::vector<std::size_t> starts = char_starts(text, kMaxElisionTries);
  const std::size_t n = starts.size() - 1;
  // An empty text gets here only when the width is negative or NaN.
  if (n == 0) return {};
  std::string candidate;
  // The test lowers k before the body runs, so for five characters the first candidate keeps four.
  // Each cut falls on a character start and so never splits a UTF-8 sequence.
  for (std::size_t k = std::min(n, kMaxElisionTries); k-- > 0;) {
    candidate.assign(text.substr(0, starts[k]));
    candidate += kEllipsis;
    // At k = 0 only the ellipsis is left, which says nothing, so an empty string is returned and
    // `push_text` then adds no item.
    if (max_width >= safe_text_width(measure, candidate, size, false)) return k == 0 ? std::string() : candidate;
  }
  return {};
}

void push_text(Scene& scene, float x, float y, std::string_view text, float size, Rgba color, HAlign halign,
               VAlign valign) {
  if (text.empty()) return;
  // The item owns a copy of the text, so the caller's string may go away afterwards.
  scene.emplace_back(Text{.text = std::string(text),
                          .x = x,
                          .y = y,
                          .size = size,
                          .color = color,
                          .angle = 0,
                          .bold = false,
                          .halign = halign,
                          .valign = valign});
}

Rgba palette_color(std::size_t index) noexcept {
  // Built on the first call and shared by later ones.
  static const model::Theme kDefaultTheme{};
  return theme_palette_color(kDefaultTheme, index);
}

Rgba label_color_on(Rgba fill) noexcept {
  // Weighted brightness from 0 to 255, with green counting most. Pure red gives about 76 and gets
  // white text; a white fill gives 255 and gets dark text.
  const double lightness = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b;
  return lightness < 150 ? rgb(0xFFFFFF) : rgb(0x262626);
}

// Takes the scene by value, so the caller's items stay as they were unless moved in. Those that
// survive keep their drawing order.
Scene clip_items(Scene scene, float width, float height) {
  const Clipper clipper{width, height};
  std::erase_if(scene, [&](ChartItem& item) { return !std::visit(clipper, item); });
  return scene;
}

std::string item_text(const ChartItem& item) {
  std::string out;
  std::visit(Describer{out}, item);
  return out;
}

std::string scene_text(const Scene& scene) {
  std::string out;
  // Each item ends with a line break, the last one too; an empty scene gives an empty string.
  for (const ChartItem& item : scene) {
    out += item_text(item);
    out += '\n';
  }
  return out;
}

}  // namespace tabulon::chart
