// What the grid panel keeps between frames that the rest of the window reads or sets: its
// rectangles in the last frame, the mouse gestures, each sheet's scroll offset, the selected
// chart and the requests for the next grid frame. The grid's own painting state is
// `grid::GridState` (`src/grid/grid_state.hpp`).
//
//   app.grid_panel.reveal_request = 0;        // the next frame brings the active cell into view
//   if (app.grid_panel.cells_rect) { ... }    // none before the grid was drawn
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::ui {

/// A rectangle in points.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

/// Scroll offset of one sheet in sheet units (the unit of the default row height 20 and column
/// width 64), from the first row and column that are not frozen.
struct ScrollOffset {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const ScrollOffset&, const ScrollOffset&) = default;
};

/// The grid's mouse gestures; none is active while idle.
struct GridGestures {
  bool fill_handle = false;
  bool resize = false;
  bool freeze_line = false;
  bool object_move = false;
  std::uint8_t three_state = 0;
};

/// One sheet's tab as the last frame laid it out: its place in the strip, in screen points,
/// whether or not the strip's scroll shows it.
struct SheetTab {
  std::size_t index = 0;  ///< the sheet's position in the workbook, hidden sheets counted
  std::string name;
  Rect rect;
  bool active = false;
};

struct GridPanelState {
  /// The central area the grid was drawn in, in the last frame.
  std::optional<Rect> content_rect;
  /// The cell area without the headers, in the last frame; none before the grid was drawn.
  std::optional<Rect> cells_rect;
  GridGestures gestures;
  /// Whether a selection is being dragged with the mouse.
  bool selection_dragging = false;
  /// Each sheet's scroll offset, by document id and sheet index.
  std::map<std::pair<std::uint64_t, std::uint64_t>, ScrollOffset> scroll_offsets;
  std::optional<std::uint32_t> selected_chart;
  /// Bring into view on the next grid frame: 1 the selection's moving corner, else the active cell.
  std::optional<std::uint8_t> reveal_request;
  /// The visible sheets' tabs and the strip that shows them, in the last frame.
  std::vector<SheetTab> sheet_tabs;
  std::optional<Rect> tab_strip;
  /// Pinch zoom gathered for this frame, as a factor (1: none).
  float pinch_factor = 1.0f;
};

}  // namespace tabulon::ui
