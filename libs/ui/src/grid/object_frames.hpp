// The floating objects of the shown sheet at their anchors, with their names and kinds: the
// list the grid frame keeps for control clients (the overlay in objects.hpp draws them).
//
//   std::vector<ObjectFrame> frames = sheet_object_frames(sheet, geometry);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid_geometry.hpp"
#include "paint/painter.hpp"

namespace tabulon::ui::grid {

/// One object as the grid shows it this frame.
struct ObjectFrame {
  std::string_view type;  ///< "shape", "image", "chart" or "slicer"
  std::uint32_t id = 0;
  std::string name;  ///< its title, caption or alternative text, else the type and id ("Chart 3")
  std::string kind;  ///< the chart or shape kind ("Pie", "Ellipse"), "Picture" or "Slicer"
  RectF rect;        ///< on screen, not clipped
  /// One text a chart wrote on the screen this frame.
  struct DrawnText {
    std::string text;
    float size = 0;      ///< in screen points
    ImU32 color = 0;     ///< as painted
    std::string family;  ///< the font family it was drawn in
  };
  std::vector<DrawnText> texts;
};

/// The sheet's objects that meet the cell area, in drawing order (shapes, pictures, charts,
/// slicers), mirrored on a right-to-left sheet.
[[nodiscard]] std::vector<ObjectFrame> sheet_object_frames(const model::Sheet& sheet, const GridGeometry& g);

}  // namespace tabulon::ui::grid
