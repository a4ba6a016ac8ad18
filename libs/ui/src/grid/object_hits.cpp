// Which of the sheet's objects lies under a point, frontmost first (slicers above all), and
// which of a slicer's items or its clear button.
#include <string>
#include <vector>

#include "grid/objects.hpp"
#include "tabulon/engine/filter_lists.hpp"

namespace tabulon::ui::grid {
namespace {

// Charts and shapes take a press a little outside their edges, where their frames are drawn.
constexpr float kChartReach = 4.0f, kShapeReach = 3.0f;

}  // namespace

// Points outside the cell area hit nothing, even where an object's rectangle runs on beyond it.
// Rectangles are used as `anchor_screen_rect` gives them, without the mirroring that
// `sheet_object_frames` adds, so the point must be in those same coordinates. The hit's anchor
// points into the sheet and lasts only as long as the object stays where it is there.
std::optional<ObjectHit> object_at(const GridGeometry& g, const model::Sheet& sheet, float x, float y) {
  if (!g.cells.contains(x, y)) return std::nullopt;
  for (auto s = sheet.slicers.rbegin(); s != sheet.slicers.rend(); ++s)
    if (const RectF r = anchor_screen_rect(g, sheet, s->anchor); r.contains(x, y))
      return ObjectHit{"slicer", s->id, r, &s->anchor};
  // The frontmost object under the point.
  const std::vector<model::StackedObject> order = model::stacking_order(sheet);
  // Each entry holds a kind and an index into that kind's own vector. The order runs back to
  // front, so it is walked in reverse and the first match wins.
  for (auto o = order.rbegin(); o != order.rend(); ++o) {
    switch (o->kind) {
      case model::StackedObject::Kind::Chart: {
        const model::Chart& c = sheet.charts[o->index];
        // The grown rectangle is only for the test; the hit carries the true one. A chart whose
        // right edge is at 300 takes a press at 303, and `press_object` still measures the resize
        // corner from 300.
        if (const RectF r = anchor_screen_rect(g, sheet, c.anchor); !c.hidden && r.grown(kChartReach).contains(x, y))
          return ObjectHit{"chart", c.id, r, &c.anchor};
        break;
      }
      case model::StackedObject::Kind::Image: {
        const model::Image& i = sheet.images[o->index];
        if (const RectF r = anchor_screen_rect(g, sheet, i.anchor); !i.hidden && r.contains(x, y))
          return ObjectHit{"image", i.id, r, &i.anchor};
        break;
      }
      case model::StackedObject::Kind::Shape: {
        const model::Shape& s = sheet.shapes[o->index];
        // The last field marks a text box, which `press_object` opens for editing on a double
        // click.
        if (const RectF r = anchor_screen_rect(g, sheet, s.anchor); !s.hidden && r.grown(kShapeReach).contains(x, y))
          return ObjectHit{"shape", s.id, r, &s.anchor, s.kind == model::ShapeKind::TextBox};
        break;
      }
    }
  }
  return std::nullopt;
}

// Unlike `object_at`, this does not ask whether the object is within the cell area, so one
// scrolled out of view is found too. Should two kinds share an id, the earlier loop wins: slicer,
// chart, image, then shape.
std::optional<ObjectHit> object_with_id(const GridGeometry& g, const model::Sheet& sheet, std::uint32_t id) {
  for (const model::Slicer& s : sheet.slicers)
    if (s.id == id) return ObjectHit{"slicer", s.id, anchor_screen_rect(g, sheet, s.anchor), &s.anchor};
  for (const model::Chart& c : sheet.charts)
    if (c.id == id && !c.hidden) return ObjectHit{"chart", c.id, anchor_screen_rect(g, sheet, c.anchor), &c.anchor};
  for (const model::Image& i : sheet.images)
    if (i.id == id && !i.hidden) return ObjectHit{"image", i.id, anchor_screen_rect(g, sheet, i.anchor), &i.anchor};
  for (const model::Shape& s : sheet.shapes)
    if (s.id == id && !s.hidden)
      return ObjectHit{"shape", s.id, anchor_screen_rect(g, sheet, s.anchor), &s.anchor, s.kind == model::ShapeKind::TextBox};
  return std::nullopt;
}

std::optional<SlicerHit> slicer_hit(const GridGeometry& g, const model::Workbook& workbook, std::size_t sheet_index,
                                    float x, float y) {
  if (sheet_index >= workbook.sheets.size() || !g.cells.contains(x, y)) return std::nullopt;
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  // Slicers are walked in the same order as in `object_at`, so the slicer pressed is the one that
  // was selected.
  for (auto s = sheet.slicers.rbegin(); s != sheet.slicers.rend(); ++s) {
    const RectF r = anchor_screen_rect(g, sheet, s->anchor);
    if (!r.contains(x, y)) continue;
    const std::vector<std::string> items = engine::slicer_items(workbook, sheet_index, *s);
    const SlicerLayout layout = slicer_layout(r, g.scale, items.size(), s->columns);
    // The clear button is tested before the items, and its hit carries an empty item.
    if (layout.clear.contains(x, y)) return SlicerHit{s->id, true, {}};
    // The layout was made for `items.size()` entries, so rectangle k belongs to item k.
    for (std::size_t k = 0; k < items.size(); ++k)
      if (layout.items[k].contains(x, y)) return SlicerHit{s->id, false, items[k]};
    // A point on the slicer but on neither an item nor the button ends the search, so a slicer
    // lying beneath is not pressed through it.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tabulon::ui::grid
