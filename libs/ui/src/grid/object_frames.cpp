// The sheet's floating objects as frames: until their own painters exist, each chart, picture,
// shape and slicer is drawn as a white panel outlined at its anchor with its name and kind in
// the top-left corner, so nothing on a sheet is invisible.
#include "grid/object_frames.hpp"

#include <algorithm>
#include <string>

#include "tabulon/jsonbook/enums.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui::grid {
namespace {

constexpr ImU32 kFrameFill = paint::rgb(255, 255, 255);
constexpr ImU32 kFrameLine = paint::rgb(128, 128, 128);
constexpr ImU32 kLabelText = paint::rgb(64, 64, 64);
constexpr float kLabelPoints = 12.0f;
constexpr float kLabelInset = 4.0f;

template <class E>
std::string kind_name(E kind) {
  const auto names = jsonbook::EnumOf<E>::spec.names;
  const auto index = static_cast<std::size_t>(kind);
  return index < names.size() ? std::string(names[index]) : std::string();
}

std::string own_or(const std::string& own, std::string_view kind, std::uint32_t id) {
  return own.empty() ? std::string(kind) + " " + std::to_string(id) : own;
}

// The screen rectangle of an anchor: its cell's corner plus the offsets, at the zoom; at least
// one point tall.
RectF anchor_rect(const GridGeometry& g, const model::Anchor& at) {
  const float left = g.col_x(at.cell.col) + at.dx * g.scale;
  const float top = g.row_y(at.cell.row) + at.dy * g.scale;
  return RectF{left, top, left + at.width * g.scale, top + std::max(at.height, 1.0f) * g.scale};
}

bool overlaps(const RectF& a, const RectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

std::vector<ObjectFrame> sheet_object_frames(const model::Sheet& sheet, const GridGeometry& g) {
  std::vector<ObjectFrame> frames;
  frames.reserve(sheet.shapes.size() + sheet.images.size() + sheet.charts.size() + sheet.slicers.size());
  // Later kinds cover earlier ones: shapes, pictures, charts, then slicers.
  for (const model::Shape& shape : sheet.shapes)
    frames.push_back({"shape", shape.id, "Shape " + std::to_string(shape.id), kind_name(shape.kind),
                      anchor_rect(g, shape.anchor)});
  for (const model::Image& image : sheet.images)
    frames.push_back({"image", image.id, own_or(image.alt, "Picture", image.id), "Picture", anchor_rect(g, image.anchor)});
  for (const model::Chart& chart : sheet.charts)
    frames.push_back({"chart", chart.id, own_or(chart.title.value_or(""), "Chart", chart.id), kind_name(chart.kind),
                      anchor_rect(g, chart.anchor)});
  for (const model::Slicer& slicer : sheet.slicers)
    frames.push_back({"slicer", slicer.id, own_or(slicer.caption.empty() ? slicer.column : slicer.caption, "Slicer", slicer.id),
                      "Slicer", anchor_rect(g, slicer.anchor)});
  const auto mirrored = [&g](const RectF& r) { return RectF{g.mirror_x(r.right), r.top, g.mirror_x(r.left), r.bottom}; };
  if (g.right_to_left)
    for (ObjectFrame& frame : frames) frame.rect = mirrored(frame.rect);
  const RectF visible = g.right_to_left ? mirrored(g.cells) : g.cells;
  std::erase_if(frames, [&](const ObjectFrame& frame) { return !overlaps(frame.rect, visible); });
  return frames;
}

void paint_object_frames(paint::Painter& painter, const std::vector<ObjectFrame>& frames, float zoom) {
  const float size = std::clamp(kLabelPoints * zoom, 6.0f, 48.0f);
  for (const ObjectFrame& frame : frames) {
    painter.fill_rect(frame.rect, kFrameFill);
    painter.stroke_rect(frame.rect, kFrameLine, 1.0f);
    std::string label = frame.name + " (" + frame.kind + ")";
    ImFont* font = font_for_text("ui", size, label);
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, label.c_str());
    const RectF box{frame.rect.left + kLabelInset, frame.rect.top + kLabelInset, frame.rect.left + kLabelInset + extent.x,
                    frame.rect.top + kLabelInset + extent.y};
    painter.clipped(frame.rect).text_at(box, std::move(label), "ui", size, kLabelText);
  }
}

}  // namespace tabulon::ui::grid
