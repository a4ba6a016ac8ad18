/*
 * Records drawing calls as plain Shape values and later turns them into toolkit draw commands.
 * Each Painter method fills in the fields its kind uses and hands the shape to add, which stamps
 * it with the painter's clip and appends it to the shared list. Between recording and replay,
 * mirror_shapes_x may rewrite a span of the list in place. replay then walks the list in order, so
 * a shape covers those recorded before it. A new kind needs a recording method, a case in the
 * mirroring and a case in the replay.
 */
#include "paint/painter.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "icons/icons.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui::paint {
namespace {

// The toolkit draws text only upright and at its own widths: a text is drawn upright, then
// the vertices of its glyphs are narrowed from its left edge and turned about the pivot.
void add_text_at(ImDrawList& draw, const Shape& s) {
  // Looked up at replay from the recorded family and size, since a shape carries no font pointer.
  ImFont* font = font_for_text(s.family, s.size, s.text);
  if (font == nullptr) font = ImGui::GetFont();
  // Marks where this text's vertices start, so the loops below leave everything drawn earlier
  // untouched.
  const int first = draw.VtxBuffer.Size;
  draw.AddText(font, s.size, s.a, s.color, s.text.data(), s.text.data() + s.text.size());
  // Scaling comes before turning, so it acts along the text's own direction. With a left edge at
  // 100 and a scale of 0.5, a vertex at 120 moves to 110.
  if (s.x_scale != 1.0f)
    for (int i = first; i < draw.VtxBuffer.Size; ++i) {
      ImVec2& p = draw.VtxBuffer[i].pos;
      p.x = s.a.x + (p.x - s.a.x) * s.x_scale;
    }
  if (s.angle == 0.0f) return;
  // Because y grows downwards, a positive angle turns clockwise: at a quarter turn a vertex 10 to
  // the right of the pivot lands 10 below it.
  const float cos_a = std::cos(s.angle), sin_a = std::sin(s.angle);
  for (int i = first; i < draw.VtxBuffer.Size; ++i) {
    ImVec2& p = draw.VtxBuffer[i].pos;
    const float dx = p.x - s.c.x, dy = p.y - s.c.y;
    p = ImVec2(s.c.x + dx * cos_a - dy * sin_a, s.c.y + dx * sin_a + dy * cos_a);
  }
}

// The toolkit fills only convex outlines: a mesh's triangles are written as they are, with
// the font atlas's white texel, the way its own filled shapes are.
void add_mesh(ImDrawList& draw, const Shape& s) {
  // Leftover indices that do not make a whole triangle are dropped: 7 indices are drawn as 6.
  const std::size_t vertices = s.points.size(), indices = s.indices.size() - s.indices.size() % 3;
  if (vertices < 3 || indices == 0 || vertices > 60'000) return;
  // Reserves exactly the counts written below; the two loops and these numbers have to change
  // together.
  draw.PrimReserve(static_cast<int>(indices), static_cast<int>(vertices));
  // Read after PrimReserve, which may begin a new vertex offset and restart the numbering, and
  // before PrimWriteVtx, which advances it.
  const auto base = static_cast<ImDrawIdx>(draw._VtxCurrentIdx);
  const ImVec2 uv = draw._Data->TexUvWhitePixel;
  for (const ImVec2& p : s.points) draw.PrimWriteVtx(p, uv, s.color);
  // The mesh's indices count from its own first vertex, so base is added to each. One beyond the
  // end is held to the last vertex: in a mesh of 4, index 9 becomes 3.
  for (std::size_t i = 0; i < indices; ++i)
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + std::min<std::uint32_t>(s.indices[i], static_cast<std::uint32_t>(vertices - 1))));
}

}  // namespace

RectF intersect(RectF a, RectF b) noexcept {
  return RectF{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// Nested clips can only shrink. Both painters append to the same list, so their shapes keep the
// order of the calls.
Painter Painter::clipped(RectF clip) const { return Painter(*list_, intersect(clip_, clip)); }

// The clip is set here for every kind, replacing whatever the shape carried.
void Painter::add(Shape shape) {
  shape.clip = clip_;
  list_->shapes.push_back(std::move(shape));
}

// An index stays valid while the list grows, whereas a pointer to the shape could dangle after the
// next push_back.
std::size_t Painter::marker() {
  add(Shape{});
  return list_->shapes.size() - 1;
}

void Painter::fill_rect(RectF rect, ImU32 color, float rounding) {
  add(Shape{.kind = ShapeKind::FillRect, .a = {rect.left, rect.top}, .b = {rect.right, rect.bottom},
            .color = color, .rounding = rounding});
}

void Painter::stroke_rect(RectF rect, ImU32 color, float thickness, float rounding) {
  add(Shape{.kind = ShapeKind::StrokeRect, .a = {rect.left, rect.top}, .b = {rect.right, rect.bottom},
            .color = color, .thickness = thickness, .rounding = rounding});
}

void Painter::line(ImVec2 from, ImVec2 to, ImU32 color, float thickness) {
  add(Shape{.kind = ShapeKind::Line, .a = from, .b = to, .color = color, .thickness = thickness});
}

void Painter::fill_triangle(ImVec2 a, ImVec2 b, ImVec2 c, ImU32 color) {
  add(Shape{.kind = ShapeKind::FillTriangle, .a = a, .b = b, .c = c, .color = color});
}

// Only the centre is stored; the text's extent is measured at replay, with the font that draws it.
void Painter::text_centered(ImVec2 centre, std::string text, std::string_view family, float size, ImU32 color) {
  add(Shape{.kind = ShapeKind::Text, .a = centre, .color = color, .text = std::move(text),
            .family = std::string(family), .size = size});
}

// The radius travels in b, so for circles b.x is a length and not a position.
void Painter::fill_circle(ImVec2 centre, float radius, ImU32 color) {
  add(Shape{.kind = ShapeKind::FillCircle, .a = centre, .b = {radius, radius}, .color = color});
}

void Painter::stroke_circle(ImVec2 centre, float radius, ImU32 color, float thickness) {
  add(Shape{.kind = ShapeKind::StrokeCircle, .a = centre, .b = {radius, radius}, .color = color,
            .thickness = thickness});
}

void Painter::gradient_rect(RectF rect, ImU32 left, ImU32 right) {
  add(Shape{.kind = ShapeKind::GradientRect, .a = {rect.left, rect.top}, .b = {rect.right, rect.bottom},
            .color = left, .color2 = right});
}

void Painter::text_at(RectF box, std::string text, std::string_view family, float size, ImU32 color, float angle,
                      ImVec2 pivot, float x_scale) {
  add(Shape{.kind = ShapeKind::TextAt, .a = {box.left, box.top}, .b = {box.right, box.bottom}, .c = pivot,
            .color = color, .angle = angle, .text = std::move(text), .family = std::string(family), .size = size,
            .x_scale = x_scale});
}

void Painter::path(std::vector<ImVec2> points, ImU32 color, float thickness, bool closed) {
  add(Shape{.kind = ShapeKind::Path, .color = color, .thickness = thickness, .points = std::move(points), .closed = closed});
}

void Painter::fill_convex(std::vector<ImVec2> points, ImU32 color) {
  add(Shape{.kind = ShapeKind::FillConvex, .color = color, .points = std::move(points)});
}

void Painter::fill_mesh(std::vector<ImVec2> points, std::vector<std::uint32_t> indices, ImU32 color) {
  add(Shape{.kind = ShapeKind::FillMesh, .color = color, .points = std::move(points), .indices = std::move(indices)});
}

void Painter::image(RectF rect, ImTextureID texture, ImU32 tint) {
  add(Shape{.kind = ShapeKind::Image, .a = {rect.left, rect.top}, .b = {rect.right, rect.bottom}, .color = tint,
            .texture = texture});
}

void Painter::icon(RectF rect, std::uint8_t kind, ImU32 color) {
  add(Shape{.kind = ShapeKind::Icon, .a = {rect.left, rect.top}, .b = {rect.right, rect.bottom}, .color = color,
            .icon = kind});
}

void mirror_shapes_x(PaintList& list, std::size_t begin, std::size_t end, float axis_sum) {
  // An end past the list means up to the last shape, and a begin at or beyond the end changes
  // nothing.
  end = std::min(end, list.shapes.size());
  const auto flip = [axis_sum](float x) { return axis_sum - x; };
  for (std::size_t i = begin; i < end; ++i) {
    Shape& s = list.shapes[i];
    // Left and right change places as they are flipped, which keeps them in order: with axis_sum
    // 800 a clip from 100 to 300 becomes 500 to 700. An empty clip stays empty.
    s.clip = RectF{flip(s.clip.right), s.clip.top, flip(s.clip.left), s.clip.bottom};
    switch (s.kind) {
      case ShapeKind::GradientRect:
        // The shading is part of the picture, so its two colours change sides before the rectangle
        // itself is flipped below.
        std::swap(s.color, s.color2);
        [[fallthrough]];
      case ShapeKind::FillRect:
      case ShapeKind::StrokeRect:
      case ShapeKind::Image:
      case ShapeKind::Icon: {
        // Held in a local because s.b.x is overwritten before s.a.x receives it.
        const float left = flip(s.b.x);
        s.b.x = flip(s.a.x);
        s.a.x = left;
        break;
      }
      case ShapeKind::FillCircle:
      case ShapeKind::StrokeCircle:
        // Only the centre is flipped; b.x is the radius and must stay as it is.
        s.a.x = flip(s.a.x);
        break;
      case ShapeKind::TextAt: {
        // Moved so that its box lands on the mirrored place; the glyphs keep their direction.
        const float shift = axis_sum - s.a.x - s.b.x;
        // With axis_sum 800 a box from 100 to 160 shifts by 540 to 640 to 700, exactly its
        // mirrored place. The pivot takes the same shift, so a turned text keeps its angle and its
        // position relative to the box.
        s.a.x += shift;
        s.b.x += shift;
        s.c.x += shift;
        break;
      }
      case ShapeKind::FillTriangle:
        // Flips the third corner, then shares the line's code for the other two.
        s.c.x = flip(s.c.x);
        [[fallthrough]];
      case ShapeKind::Line:
        s.a.x = flip(s.a.x);
        s.b.x = flip(s.b.x);
        break;
      case ShapeKind::Text:
        s.a.x = flip(s.a.x);  // the text keeps its reading direction
        break;
      case ShapeKind::Path:
      case ShapeKind::FillConvex:
      case ShapeKind::FillMesh:
        for (ImVec2& p : s.points) p.x = flip(p.x);
        break;
      case ShapeKind::Marker:
        break;
    }
  }
}

void replay(const PaintList& list, ImDrawList& draw) {
  // A renderer that cannot offset its vertices draws at most 65,536 of them a list: what
  // would pass that is left out rather than drawn wrong.
  const bool offsets = (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) != 0;
  constexpr unsigned kVertexRoom = 65'536 - 8'192;
  for (const Shape& s : list.shapes) {
    if (s.kind == ShapeKind::Marker) continue;
    // The room needed is estimated as four vertices a point plus 4,096 for shapes that carry no
    // points. At 50,000 vertices a path of 1,000 points gives 58,096, above the limit of 57,344.
    // The loop then ends, so the shapes after it are left out too.
    if (!offsets && draw._VtxCurrentIdx + 4 * s.points.size() + 4'096 > kVertexRoom) break;
    // This test and the ones above come before PushClipRect, so leaving early never skips the
    // matching PopClipRect.
    if (s.clip.right <= s.clip.left || s.clip.bottom <= s.clip.top) continue;
    // The last argument intersects the shape's clip with the one already active in the draw list.
    draw.PushClipRect(ImVec2(s.clip.left, s.clip.top), ImVec2(s.clip.right, s.clip.bottom), true);
    switch (s.kind) {
      case ShapeKind::FillRect:
        draw.AddRectFilled(s.a, s.b, s.color, s.rounding);
        break;
      case ShapeKind::StrokeRect:
        draw.AddRect(s.a, s.b, s.color, s.rounding, 0, s.thickness);
        break;
      case ShapeKind::Line:
        draw.AddLine(s.a, s.b, s.color, s.thickness);
        break;
      case ShapeKind::FillTriangle:
        draw.AddTriangleFilled(s.a, s.b, s.c, s.color);
        break;
      case ShapeKind::Text: {
        ImFont* font = font_for_text(s.family, s.size, s.text);
        if (font == nullptr) font = ImGui::GetFont();
        const ImVec2 size = font->CalcTextSizeA(s.size, FLT_MAX, 0.0f, s.text.c_str());
        draw.AddText(font, s.size, ImVec2(s.a.x - size.x * 0.5f, s.a.y - size.y * 0.5f), s.color, s.text.c_str());
        break;
      }
      case ShapeKind::FillCircle:
        draw.AddCircleFilled(s.a, s.b.x, s.color);
        break;
      case ShapeKind::StrokeCircle:
        // A segment count of 0 lets the toolkit choose one to suit the radius.
        draw.AddCircle(s.a, s.b.x, s.color, 0, s.thickness);
        break;
      case ShapeKind::GradientRect:
        // The colours go clockwise from the top-left corner, so left, right, right, left shades
        // horizontally.
        draw.AddRectFilledMultiColor(s.a, s.b, s.color, s.color2, s.color2, s.color);
        break;
      case ShapeKind::TextAt:
        add_text_at(draw, s);
        break;
      case ShapeKind::Path:
        if (s.points.size() >= 2)
          draw.AddPolyline(s.points.data(), static_cast<int>(s.points.size()), s.color,
                           s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, s.thickness);
        break;
      case ShapeKind::FillConvex:
        if (s.points.size() >= 3) draw.AddConvexPolyFilled(s.points.data(), static_cast<int>(s.points.size()), s.color);
        break;
      case ShapeKind::FillMesh:
        add_mesh(draw, s);
        break;
      case ShapeKind::Image:
        draw.AddImage(s.texture, s.a, s.b, ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f), s.color);
        break;
      case ShapeKind::Icon:
        paint_icon(draw, s.a, s.b, static_cast<IconKind>(s.icon), s.color);
        break;
      case ShapeKind::Marker:
        break;
    }
    draw.PopClipRect();
  }
}

}  // namespace tabulon::ui::paint
