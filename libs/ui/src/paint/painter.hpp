// A recording painter: the grid adds shapes to a list, each with the clip it was drawn under;
// the list is replayed into the toolkit's draw list at the end of the frame. Tests read the
// recorded shapes instead of pixels, and a right-to-left sheet mirrors a span of them.
//
//   PaintList list;
//   Painter painter(list, RectF{0, 0, 800, 600});
//   painter.fill_rect(RectF{10, 10, 50, 30}, rgb(150, 150, 150));
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paint/rect.hpp"

namespace tabulon::ui::paint {

enum class ShapeKind : std::uint8_t {
  Marker, FillRect, StrokeRect, Line, FillTriangle, Text, FillCircle, StrokeCircle, GradientRect, TextAt,
  Path, FillConvex, FillMesh, Image, Icon
};

/// One recorded shape. Points a, b (and c for a triangle) in screen points; a rectangle runs
/// from a to b; a `Text` is centred on a; a circle has its centre at a and radius b.x; a
/// `GradientRect` runs from `color` on its left to `color2` on its right; a `TextAt` has its
/// unrotated box from a to b, its glyphs narrowed or widened by `x_scale` from its left edge,
/// and is turned by `angle` (radians, clockwise on screen) about c. A `Path` runs through
/// `points` (closed when `closed`), a `FillConvex` fills them as one convex outline, a
/// `FillMesh` fills the triangles `indices` picks from them; an `Image` shows `texture` from a
/// to b; an `Icon` paints the glyph `icon` into the square centred between a and b.
struct Shape {
  ShapeKind kind = ShapeKind::Marker;
  ImVec2 a, b, c;
  ImU32 color = 0;
  ImU32 color2 = 0;
  float angle = 0.0f;
  float thickness = 1.0f;
  float rounding = 0.0f;
  std::string text;
  std::string family;  ///< font family of a text
  float size = 0.0f;   ///< text size in points
  float x_scale = 1.0f;
  RectF clip;
  std::vector<ImVec2> points;
  std::vector<std::uint32_t> indices;
  ImTextureID texture{};
  std::uint8_t icon = 0;
  bool closed = false;
};

/// A frame's shapes, in drawing order.
struct PaintList {
  std::vector<Shape> shapes;
};

/// Adds shapes to a list under one clip rectangle.
class Painter {
 public:
  Painter(PaintList& list, RectF clip) : list_(&list), clip_(clip) {}

  /// A painter on the same list, clipped to the intersection with `clip`.
  [[nodiscard]] Painter clipped(RectF clip) const;
  [[nodiscard]] const RectF& clip() const noexcept { return clip_; }

  /// An empty shape that marks a place in the list; returns its index.
  std::size_t marker();
  void fill_rect(RectF rect, ImU32 color, float rounding = 0.0f);
  void stroke_rect(RectF rect, ImU32 color, float thickness, float rounding = 0.0f);
  void line(ImVec2 from, ImVec2 to, ImU32 color, float thickness);
  void fill_triangle(ImVec2 a, ImVec2 b, ImVec2 c, ImU32 color);
  void text_centered(ImVec2 centre, std::string text, std::string_view family, float size, ImU32 color);
  void fill_circle(ImVec2 centre, float radius, ImU32 color);
  void stroke_circle(ImVec2 centre, float radius, ImU32 color, float thickness);
  /// A rectangle shaded from `left` at its left edge to `right` at its right edge.
  void gradient_rect(RectF rect, ImU32 left, ImU32 right);
  /// A text with its top-left corner at `box`'s, `box` being its laid-out size; its glyphs
  /// spaced by `x_scale` times their own advance, turned by `angle` radians (clockwise on
  /// screen) about `pivot`.
  void text_at(RectF box, std::string text, std::string_view family, float size, ImU32 color, float angle = 0.0f,
               ImVec2 pivot = {}, float x_scale = 1.0f);
  /// A line through the points, closed back to the first when `closed`.
  void path(std::vector<ImVec2> points, ImU32 color, float thickness, bool closed = false);
  /// The points' convex outline, filled.
  void fill_convex(std::vector<ImVec2> points, ImU32 color);
  /// Triangles of the points, three indices each, filled in one colour.
  void fill_mesh(std::vector<ImVec2> points, std::vector<std::uint32_t> indices, ImU32 color);
  /// A texture stretched over the rectangle, tinted by `tint` (white shows it as it is).
  void image(RectF rect, ImTextureID texture, ImU32 tint);
  /// A glyph of the icon painter (an `IconKind`) in the square centred in the rectangle.
  void icon(RectF rect, std::uint8_t kind, ImU32 color);

 private:
  void add(Shape shape);
  PaintList* list_;  // the list outlives every painter of the frame
  RectF clip_;
};

/// Intersection of two rectangles (may be empty: right < left or bottom < top).
[[nodiscard]] RectF intersect(RectF a, RectF b) noexcept;

/// Mirrors the shapes [begin, end) about the vertical line x = axis_sum / 2 (x ↦ axis_sum − x).
/// Texts are moved, not reflected.
void mirror_shapes_x(PaintList& list, std::size_t begin, std::size_t end, float axis_sum);

/// Draws the shapes into a draw list, each under its clip.
void replay(const PaintList& list, ImDrawList& draw);

/// An opaque colour.
[[nodiscard]] constexpr ImU32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return IM_COL32(r, g, b, 255);
}

}  // namespace tabulon::ui::paint
