// The sheet's floating objects on the screen: shapes (text boxes, icons and ink included),
// pictures, charts and slicers drawn over the cells in that order, and the hit tests pointer
// input asks of the same geometry. Nothing here changes the workbook. Rectangles are in the
// grid's left-to-right terms; on a right-to-left sheet each object's rectangle is mirrored
// whole and its content drawn upright inside it.
//
//   const std::vector<ObjectRange> drawn = draw_objects(painter.clipped(g.cells), marks, g, book, sheet);
//   if (auto hit = object_at(g, sheet, x, y)) select(hit->id);
//   RectF r = anchor_screen_rect(g, sheet, shape.anchor);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/grid_geometry.hpp"
#include "paint/painter.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui::grid {

struct Pane;

/// An anchor's rectangle on screen: its cell's corner plus the offsets, sized by the anchor at
/// the grid's scale; at least one sheet unit tall, the width as stored.
[[nodiscard]] RectF anchor_screen_rect(const GridGeometry& g, const model::Sheet& sheet, const model::Anchor& anchor);

/// The chart scaled to fit the target with its proportions kept, centred in it and clipped to
/// it; nothing for a target with no area.
void chart_preview(paint::Painter& painter, RectF target, const model::Workbook& workbook, std::size_t sheet,
                   const model::Chart& chart);

/// Ink strokes as points, kept from frame to frame while their text stays the same: a sheet of
/// long strokes would otherwise be read from text in every frame.
class InkPaths {
 public:
  /// The stroke's points, read again only when its text changed.
  const std::vector<std::pair<float, float>>& points(const model::Shape& shape, std::uint64_t frame);
  /// Drops the strokes not drawn in this frame or the one before.
  void prune(std::uint64_t frame);
  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    std::vector<std::pair<float, float>> points;
    std::uint64_t used = 0;
  };
  std::unordered_map<const void*, Entry> entries_;
  std::uint64_t pruned_ = 0;
};

/// What the overlay reads of the window besides the sheet.
struct ObjectMarks {
  std::optional<std::uint32_t> selected;      ///< the selected object's id (one id space)
  std::optional<std::uint32_t> editing_text;  ///< the text box open in the editor, drawn without its text
  const paint::UiPalette* palette = nullptr;  ///< none: the current one
  InkPaths* ink = nullptr;                    ///< none: strokes are read in every frame
};

/// The painter shapes one object took, first to last marker, and its rectangle on screen.
struct ObjectRange {
  std::size_t first = 0, last = 0;
  RectF rect;
};

/// Draws the sheet's objects that meet the cell area, in drawing order; the painter should
/// be clipped to the visible cell area. With a page (on paper), each object is placed from that
/// page's own cells, as it prints there, and the painter should be clipped to the page's cells;
/// the ranges then carry each object's rectangle on the page of its anchor cell.
std::vector<ObjectRange> draw_objects(paint::Painter& painter, const ObjectMarks& marks, const GridGeometry& g,
                                      const model::Workbook& workbook, std::size_t sheet, const Pane* page = nullptr);

/// The object under a point: slicers, then charts, pictures and shapes, each from the last
/// drawn; a chart is hit 4 points around its edges and a shape 3, only inside the cell area.
struct ObjectHit {
  std::string_view kind;  ///< "slicer", "chart", "image" or "shape"
  std::uint32_t id = 0;
  RectF rect;  ///< not grown
  const model::Anchor* anchor = nullptr;
  bool text_box = false;
};
[[nodiscard]] std::optional<ObjectHit> object_at(const GridGeometry& g, const model::Sheet& sheet, float x, float y);
/// The sheet's object with this id, looked for in the order `object_at` tries the kinds; none
/// when the sheet has no such object or it is hidden.
[[nodiscard]] std::optional<ObjectHit> object_with_id(const GridGeometry& g, const model::Sheet& sheet, std::uint32_t id);

/// Where a slicer's parts lie in its rectangle at a scale.
struct SlicerLayout {
  std::vector<RectF> items;
  float header_bottom = 0.0f;
  RectF clear;
};
[[nodiscard]] SlicerLayout slicer_layout(RectF rect, float z, std::size_t items, std::uint32_t columns);

/// A slicer's clear button (`clear`) or one of its items under a point.
struct SlicerHit {
  std::uint32_t id = 0;
  bool clear = false;
  std::string item;
};
[[nodiscard]] std::optional<SlicerHit> slicer_hit(const GridGeometry& g, const model::Workbook& workbook,
                                                  std::size_t sheet, float x, float y);

/// The selection frame: a 1-point outline just outside the rectangle and eight round handles.
void draw_selection_frame(paint::Painter& painter, RectF rect, const paint::UiPalette& palette);

}  // namespace tabulon::ui::grid
