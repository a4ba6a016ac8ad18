/*
 * Walks a chart scene and records every item as painter shapes, so nothing reaches the toolkit
 * until the painter's list is replayed. chart_view checks the scale once and visits each item with
 * one View, whose call operators pick the drawing by item type. View turns scene coordinates into
 * screen points through at, and widths and radii through the same scale. Shapes the painter has no
 * primitive for are broken up here: dashes into short paths, wedges and concave bands into
 * triangle meshes. Within an item the fill is recorded before the outline, because later shapes
 * cover earlier ones.
 */
#include "paint/chart_view.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui::paint {
namespace {

// Radians per segment: a full turn of about 6.283 gives 125.7 steps, rounded up to 126 by
// sector_segments.
constexpr float kSectorStep = 0.05f;
constexpr float kDash = 4.0f, kGap = 3.0f;
// A cross product this small counts as no turn, so repeated points and nearly straight runs do not
// decide whether an outline is convex.
constexpr float kFlatCross = 0.001f;

// The call operators are const and can still record, because the painter is held by reference.
// That painter must outlive the View.
struct View {
  Painter& painter;
  ImVec2 origin;
  float scale;

  [[nodiscard]] ImVec2 at(float x, float y) const { return ImVec2(origin.x + scale * x, origin.y + scale * y); }
  [[nodiscard]] std::vector<ImVec2> mapped(const std::vector<chart::Point>& points) const {
    std::vector<ImVec2> out;
    out.reserve(points.size());
    for (const chart::Point& p : points) out.push_back(at(p.x, p.y));
    return out;
  }
  // Lines keep at least half a point when zoomed far out.
  [[nodiscard]] float stroke(float width) const { return std::max(scale, 0.5f) * width; }
  // A radius of 3 at scale 1.5 is 4.5 and becomes 5; the result stays within 0 to 255.
  [[nodiscard]] float radius(float r) const { return std::clamp(std::round(r * scale), 0.0f, 255.0f); }

  void operator()(const chart::Rect& r) const {
    const ImVec2 lo = at(r.x, r.y), hi = at(r.x + r.width, r.y + r.height);
    const float rounding = radius(r.corner_radius);
    if (r.fill) painter.fill_rect(RectF{lo.x, lo.y, hi.x, hi.y}, scene_color(*r.fill), rounding);
    if (r.stroke) {
      // The outline lies inside the edges.
      const float w = stroke(r.stroke->width), h = w * 0.5f;
      // The line is centred on the rectangle it is given, so moving each edge in by half the width
      // keeps it inside. At width 2 the left edge moves in by 1 and the line covers lo.x to lo.x +
      // 2.
      painter.stroke_rect(RectF{lo.x + h, lo.y + h, hi.x - h, hi.y - h}, scene_color(r.stroke->color), w, rounding);
    }
  }

  void operator()(const chart::Polyline& l) const {
    if (l.points.size() < 2) return;
    const ImU32 color = scene_color(l.color);
    const float width = stroke(l.width);
    std::vector<ImVec2> points = mapped(l.points);
    if (!l.dashed) {
      painter.path(std::move(points), color, width);
      return;
    }
    dashes(points, color, width);
  }

  // Dashes of 4 × scale with gaps of 3 × scale, the pattern running on across the corners.
  void dashes(const std::vector<ImVec2>& points, ImU32 color, float width) const {
    const float dash = kDash * scale, gap = kGap * scale;
    // With a dash of zero the loop below would take steps of length 0 and never end. The negated
    // test also turns away NaN.
    if (!(dash > 0.0f) || !std::isfinite(dash)) return;
    bool drawing = true;
    // Not reset at corners: at scale 1 a first segment of 10 gives a dash from 0 to 4, a gap to 7
    // and a dash to 10 with 1 left, which is drawn at the start of the next segment.
    float left = dash;  // of the current dash or gap
    std::vector<ImVec2> piece{points.front()};
    for (std::size_t i = 1; i < points.size(); ++i) {
      ImVec2 from = points[i - 1];
      const ImVec2 to = points[i];
      float length = std::hypot(to.x - from.x, to.y - from.y);
      // A repeated point gives length 0 and is passed over without using up any of the pattern.
      while (length > 0.0f && std::isfinite(length)) {
        const float step = std::min(left, length);
        const float t = step / length;
        const ImVec2 next(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        if (drawing) piece.push_back(next);
        from = next;
        length -= step;
        left -= step;
        if (left <= 0.0f) {
          // The path takes over the piece's storage, and the clear that follows brings the
          // moved-from vector back to a known empty state before it is reused.
          if (drawing && piece.size() >= 2) painter.path(std::move(piece), color, width);
          piece.clear();
          drawing = !drawing;
          left = drawing ? dash : gap;
          if (drawing) piece.push_back(from);
        }
      }
      // An unfinished dash must bend exactly at the corner. The point is added only if rounding
      // left the last one slightly off, so the corner is not recorded twice.
      if (drawing && (piece.empty() || piece.back().x != to.x || piece.back().y != to.y)) piece.push_back(to);
    }
    // A dash still open at the last point is drawn shortened.
    if (drawing && piece.size() >= 2) painter.path(std::move(piece), color, width);
  }

  void operator()(const chart::Polygon& p) const {
    if (p.points.size() < 3) return;
    std::vector<ImVec2> points = mapped(p.points);
    const ImU32 fill = scene_color(p.fill);
    if (convex(points)) {
      // The points are copied here and in the mesh branch, since the outline below still needs
      // them.
      painter.fill_convex(points, fill);
    } else {
      // An area band: the upper path, then the lower one reversed; quadrilateral i joins
      // points i − 1, i of the upper path with their partners n − 1 − i, n − i below.
      const std::size_t n = points.size();
      // With n = 6 the upper path is 0, 1, 2 and the lower one 3, 4, 5. Quadrilateral 1 gives
      // triangles 0 1 4 and 0 4 5, quadrilateral 2 gives 1 2 3 and 1 3 4.
      std::vector<std::uint32_t> indices;
      for (std::size_t i = 1; i + 1 <= n / 2; ++i) {
        const auto a = static_cast<std::uint32_t>(i - 1), b = static_cast<std::uint32_t>(i),
                   c = static_cast<std::uint32_t>(n - 1 - i), d = static_cast<std::uint32_t>(n - i);
        indices.insert(indices.end(), {a, b, c, a, c, d});
      }
      if (!indices.empty()) painter.fill_mesh(points, std::move(indices), fill);
    }
    if (p.stroke) painter.path(std::move(points), scene_color(p.stroke->color), stroke(p.stroke->width), true);
  }

  // Compares the direction of the turn at every corner: two real turns of opposite sign mean the
  // outline is not convex. The sign stays 0 until the first real turn, so points all on one line
  // count as convex. Adding n before subtracting 1 keeps the unsigned index from wrapping at i =
  // 0.
  [[nodiscard]] static bool convex(const std::vector<ImVec2>& points) {
    const std::size_t n = points.size();
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const ImVec2& prev = points[(i + n - 1) % n];
      const ImVec2& here = points[i];
      const ImVec2& next = points[(i + 1) % n];
      const float cross = (here.x - prev.x) * (next.y - here.y) - (here.y - prev.y) * (next.x - here.x);
      if (std::abs(cross) <= kFlatCross) continue;
      const int s = cross > 0.0f ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
    }
    return true;
  }

  // Vertices are stored in pairs, the outer one at 2k and the inner one at 2k + 1, for n + 1
  // angles. Without a hole the inner vertex is the centre each time, so the second triangle of
  // each step has no area and one index pattern serves both forms. A sweep of 1.57 gives 32
  // segments, 66 vertices and 192 indices. A negative sweep simply runs the other way.
  void operator()(const chart::Wedge& w) const {
    const float sweep = w.end_angle - w.start_angle;
    if (!std::isfinite(sweep)) return;
    const std::uint32_t n = sector_segments(sweep);
    const ImVec2 c = at(w.cx, w.cy);
    const float outer = w.outer_radius * scale, inner = w.inner_radius * scale;
    const bool ring = w.inner_radius > 0.0f;
    // Scene angles run clockwise from twelve o'clock.
    const auto on = [&](float r, float a) { return ImVec2(c.x + r * std::sin(a), c.y - r * std::cos(a)); };
    std::vector<ImVec2> vertices;
    vertices.reserve(2 * (n + 1));
    for (std::uint32_t k = 0; k <= n; ++k) {
      const float a = w.start_angle + sweep * static_cast<float>(k) / static_cast<float>(n);
      vertices.push_back(on(outer, a));
      vertices.push_back(ring ? on(inner, a) : c);
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(6 * n);
    for (std::uint32_t k = 0; k < n; ++k)
      indices.insert(indices.end(), {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 1, 2 * k + 3, 2 * k + 2});
    // The outline is built from the vertices, so this must happen before fill_mesh takes them by
    // move. A ring follows the outer arc forwards and the inner arc back; a plain sector ends at
    // the centre, and closing the path adds the last side.
    if (w.stroke) {
      std::vector<ImVec2> outline;
      outline.reserve(ring ? 2 * (n + 1) : n + 2);
      for (std::uint32_t k = 0; k <= n; ++k) outline.push_back(vertices[2 * k]);
      if (ring)
        for (std::uint32_t k = n + 1; k-- > 0;) outline.push_back(vertices[2 * k + 1]);
      else
        outline.push_back(c);
      painter.fill_mesh(std::move(vertices), std::move(indices), scene_color(w.fill));
      painter.path(std::move(outline), scene_color(w.stroke->color), stroke(w.stroke->width), true);
      return;
    }
    painter.fill_mesh(std::move(vertices), std::move(indices), scene_color(w.fill));
  }

  void operator()(const chart::Circle& circle) const {
    const ImVec2 c = at(circle.cx, circle.cy);
    const float r = circle.radius * scale;
    if (circle.fill) painter.fill_circle(c, r, scene_color(*circle.fill));
    if (circle.stroke) painter.stroke_circle(c, r, scene_color(circle.stroke->color), stroke(circle.stroke->width));
  }

  void operator()(const chart::Text& t) const {
    if (t.text.empty()) return;
    // A stored typeface is drawn in the family that stands in for it, as cell text is.
    const std::string family = t.font.empty() ? std::string(t.bold ? "ui-bold" : "ui") : font_family_for(t.font, t.bold, false);
    const float size = t.size * scale;
    if (!(size > 0.0f) || !std::isfinite(size)) return;
    ImFont* font = font_for_text(family, size, t.text);
    if (font == nullptr) return;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, t.text.data(), t.text.data() + t.text.size());
    // Half the enumerator's number is the share of the extent lying before the anchor: 0, a half
    // or the whole for 0, 1 and 2. With an anchor at 100 and a width of 40, the value 1 puts the
    // left edge at 80. Reordering the alignment enumerators would therefore move the texts.
    const auto factor = [](auto align) { return static_cast<float>(static_cast<int>(align)) * 0.5f; };
    const ImVec2 anchor = at(t.x, t.y);
    const float left = anchor.x - extent.x * factor(t.halign), top = anchor.y - extent.y * factor(t.valign);
    // Turned about the anchor, so that the offset to the top-left corner turns with the text.
    painter.text_at(RectF{left, top, left + extent.x, top + extent.y}, t.text, family, size, scene_color(t.color),
                    t.angle, anchor);
  }
};

}  // namespace

float ScreenTextMeasure::text_width(std::string_view text, float size, bool bold) const {
  return chart_text_width(zoom_, text, size, bold);
}

std::uint32_t sector_segments(float sweep) noexcept {
  const float steps = std::ceil(std::abs(sweep) / kSectorStep);
  // The negated test sends NaN here as well as tiny sweeps, so callers can divide by the result.
  // The upper limit is tested before the cast, as an infinite or huge float does not fit the
  // integer type.
  if (!(steps >= 2.0f)) return 2;
  return steps >= 400.0f ? 400u : static_cast<std::uint32_t>(steps);
}

ImU32 scene_color(chart::Rgba c) noexcept { return IM_COL32(c.r, c.g, c.b, c.a); }

void chart_view(Painter& painter, ImVec2 origin, const chart::Scene& scene, float scale) {
  if (!(scale > 0.0f) || !std::isfinite(scale)) return;
  const View view{painter, origin, scale};
  // Every alternative of ChartItem needs a matching call operator in View, or this visit does not
  // compile.
  for (const chart::ChartItem& item : scene) std::visit(view, item);
}

}  // namespace tabulon::ui::paint
