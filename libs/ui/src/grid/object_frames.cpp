// The sheet's floating objects as the frame lists them for control clients: each one's type,
// id, name, kind and rectangle on screen.
#include "grid/object_frames.hpp"

#include <algorithm>
#include <string>

#include "tabulon/jsonbook/enums.hpp"
#include "grid/objects.hpp"

namespace tabulon::ui::grid {
namespace {

template <class E>
std::string kind_name(E kind) {
  // The enum's value is used as an index into its names, so the names must stand in the enum's
  // order. A value past the end gives an empty string.
  const auto names = jsonbook::EnumOf<E>::spec.names;
  const auto index = static_cast<std::size_t>(kind);
  return index < names.size() ? std::string(names[index]) : std::string();
}

std::string own_or(const std::string& own, std::string_view kind, std::uint32_t id) {
  return own.empty() ? std::string(kind) + " " + std::to_string(id) : own;
}

// Rectangles that only touch count as overlapping: one ending at x = 100 meets one starting at
// 100.
bool overlaps(const RectF& a, const RectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

std::vector<ObjectFrame> sheet_object_frames(const model::Sheet& sheet, const GridGeometry& g) {
  std::vector<ObjectFrame> frames;
  // Hidden objects are skipped below, so this is an upper bound.
  frames.reserve(sheet.shapes.size() + sheet.images.size() + sheet.charts.size() + sheet.slicers.size());
  // Later kinds cover earlier ones: shapes, pictures, charts, then slicers. A hidden object
  // is on no screen.
  for (const model::Shape& shape : sheet.shapes)
    if (!shape.hidden)
      frames.push_back({"shape", shape.id, "Shape " + std::to_string(shape.id), kind_name(shape.kind),
                        anchor_screen_rect(g, sheet, shape.anchor)});
  for (const model::Image& image : sheet.images)
    if (!image.hidden)
      frames.push_back({"image", image.id, own_or(image.alt, "Picture", image.id), "Picture",
                        anchor_screen_rect(g, sheet, image.anchor)});
  for (const model::Chart& chart : sheet.charts)
    if (!chart.hidden)
      frames.push_back({"chart", chart.id, own_or(chart.title.value_or(""), "Chart", chart.id), kind_name(chart.kind),
                        anchor_screen_rect(g, sheet, chart.anchor)});
  // The name falls back twice: to the column when the caption is empty, then to the type and id,
  // such as "Slicer 4".
  for (const model::Slicer& slicer : sheet.slicers)
    frames.push_back({"slicer", slicer.id, own_or(slicer.caption.empty() ? slicer.column : slicer.caption, "Slicer", slicer.id),
                      "Slicer", anchor_screen_rect(g, sheet, slicer.anchor)});
  // The edges swap roles so that left stays the smaller one. If `mirror_x` gave 1000 - x, a
  // rectangle from 100 to 300 would become 700 to 900; unswapped, it would run from 900 to 700 and
  // fail the overlap test.
  const auto mirrored = [&g](const RectF& r) { return RectF{g.mirror_x(r.right), r.top, g.mirror_x(r.left), r.bottom}; };
  if (g.right_to_left)
    for (ObjectFrame& frame : frames) frame.rect = mirrored(frame.rect);
  // The cell area is mirrored as well, since the frames already are and the two must be compared
  // in the same coordinates.
  const RectF visible = g.right_to_left ? mirrored(g.cells) : g.cells;
  // An object partly in view keeps its whole rectangle, and the drawing order of those left is
  // unchanged.
  std::erase_if(frames, [&](const ObjectFrame& frame) { return !overlaps(frame.rect, visible); });
  return frames;
}

}  // namespace tabulon::ui::grid
