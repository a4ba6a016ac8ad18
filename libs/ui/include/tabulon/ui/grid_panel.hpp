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
#include <string>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/json.hpp"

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

/// The mouse gesture in progress, from its press to its release.
enum class DragKind : std::uint8_t {
  None,
  SelectCells,
  SelectRows,
  SelectColumns,
  MoveColumns,
  ResizeColumn,
  ResizeRow,
  Fill,
  FreezePanes,
  MoveSelection,
  MoveObject,
  PaintFormats,  ///< the armed Format Painter: the cells dragged over take the picked formats
};

/// The gesture's fields; each kind reads its own.
struct GridDrag {
  DragKind kind = DragKind::None;
  bool moved = false;
  std::uint32_t anchor = 0;  ///< select rows or columns: the fixed line
  std::uint32_t line = 0;    ///< resize: the row or column; freeze: the new index
  bool columns = false;      ///< freeze: the column axis
  float press = 0.0f;        ///< resize: the press x (or y)
  float size_at_press = 0.0f;  ///< resize: sheet units
  float sent_size = -1.0f;     ///< resize: the rounded size last sent
  std::uint32_t first_col = 0, last_col = 0, target_col = 0;  ///< move columns
  std::uint32_t first_row = 0, last_row = 0;                  ///< fill: the target's rows
  std::uint32_t fill_first_col = 0, fill_last_col = 0;        ///< fill: the target's columns
  std::uint32_t press_row = 0, press_col = 0;  ///< move selection: the press cell
  std::uint32_t target_row = 0;                ///< move selection: the target top-left row (target_col its column)
  bool resize = false;                  ///< object: resized by its corner, else moved
  std::uint32_t object = 0;             ///< object: its id
  std::string object_kind;              ///< object: "chart", "image", "shape" or "slicer"
  float press_x = 0.0f, press_y = 0.0f;  ///< object: the press
  float object_left = 0.0f, object_top = 0.0f;  ///< object: its top-left at the press, sheet units
  float object_width = 0.0f, object_height = 0.0f;  ///< object: its size at the press, sheet units
};

/// The Formulas tab's last successful trace: the cell traced and its sheet, which the arrows
/// stay on whatever cell is active later, and the command's result: an array of
/// {"sheet"?, "range"} (a precedent) or {"sheet"?, "cell"} (a dependent) objects.
struct TraceArrows {
  std::uint64_t sheet = 0;  ///< the sheet's identity: a rename keeps its arrows
  std::string sheet_name;   ///< its name when traced, which the result's objects use
  core::CellRef cell;
  engine::JsonValue arrows;
};

/// The cells Circle Invalid Data found breaking their rules, ringed on their sheet while the
/// document stays as it was when they were found.
struct ValidationCircles {
  std::uint64_t document = 0;
  std::uint64_t version = 0;  ///< the document's version then: an edit takes the circles away
  std::uint64_t sheet = 0;    ///< the sheet's identity
  std::vector<core::CellRef> cells;
};

/// One arrow as the grid drew it last frame: the cells its ends sit in.
struct DrawnArrow {
  core::CellRef from, to;
};

/// The reference a mouse press put into the formula being typed: where the press was, and
/// the characters the reference takes in the entry.
struct PointedReference {
  core::CellRef anchor;
  std::size_t start = 0;
  std::size_t length = 0;
};

/// The last primary click on a cell, for double clicks.
struct LastClick {
  std::uint32_t row = 0, col = 0;
  double at_ms = 0.0;
  std::uint8_t region = 0;  ///< a cell, a header border or the fill handle
};

/// The tip shown while a column or row is resized.
struct SizeTip {
  std::string text;
  double set_at_ms = 0.0;
};

/// Pop-ups the grid's input asked for; the frame that draws them clears them.
struct GridPopupRequests {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> filter_dropdown;  ///< (row, col)
  std::pair<float, float> filter_anchor{};
  std::optional<std::pair<std::uint32_t, std::uint32_t>> list_dropdown;    ///< (row, col)
  std::optional<std::pair<float, float>> cell_menu;  ///< anchor on the screen
  enum class Header : std::uint8_t { Closed, Column, Row } header_menu = Header::Closed;
  std::pair<float, float> header_anchor{};
  /// The menu of an object on the sheet, opened by a right-click on it.
  struct ObjectMenu {
    std::string kind;  ///< "chart", "image", "shape" or "slicer"
    std::uint32_t id = 0;
    bool text_box = false;
    std::pair<float, float> anchor{};  ///< on the screen
    bool chart_types = false;          ///< the Change Chart Type list is open beside it
  };
  std::optional<ObjectMenu> object_menu;
};

/// One sheet's tab as the last frame laid it out: its place in the strip, in screen points,
/// whether or not the strip's scroll shows it.
struct SheetTab {
  std::size_t index = 0;  ///< the sheet's position in the workbook, hidden sheets counted
  std::string name;
  Rect rect;
  bool active = false;
  std::optional<std::uint32_t> color;  ///< the tab colour as 0xRRGGBB
};

struct GridPanelState {
  /// The central area the grid was drawn in, in the last frame.
  std::optional<Rect> content_rect;
  /// The cell area without the headers, in the last frame; none before the grid was drawn.
  std::optional<Rect> cells_rect;
  GridDrag drag;
  /// Whether a selection is being dragged with the mouse.
  bool selection_dragging = false;
  /// The pen stroke being drawn, in sheet units; `inking` while the pen's or the eraser's drag
  /// lasts.
  std::vector<std::pair<double, double>> ink_points;
  bool inking = false;
  bool ink_erased = false;  ///< the eraser's press took a stroke away
  /// The book an ink tool was taken up in: it is put away when that book or the Draw tab,
  /// which shows it, is left.
  std::optional<std::uint64_t> ink_armed_in;
  std::optional<LastClick> last_click;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> hovered_cell;  ///< (row, col)
  std::optional<SizeTip> size_tip;
  GridPopupRequests popups;
  /// While a formula is pointed at with the mouse.
  std::optional<PointedReference> pointing;
  /// Each sheet's scroll offset, by document id and sheet index.
  std::map<std::pair<std::uint64_t, std::uint64_t>, ScrollOffset> scroll_offsets;
  std::optional<std::uint32_t> selected_chart;
  /// Bring into view on the next grid frame: 1 the selection's moving corner, else the active cell.
  std::optional<std::uint8_t> reveal_request;
  /// The visible sheets' tabs and the strip that shows them, in the last frame.
  std::vector<SheetTab> sheet_tabs;
  std::optional<Rect> tab_strip;
  /// The sheet whose tab is being renamed in place, and the text typed so far.
  std::optional<std::size_t> renaming_sheet;
  std::string rename_text;
  /// Characters typed while the rename box was still taking the keyboard, handed to it once it has.
  std::u32string rename_typed_ahead;
  /// Frames the rename box has waited for the keyboard; a box that never gets it gives up.
  int rename_waited_frames = 0;
  /// Pinch zoom gathered for this frame, as a factor (1: none).
  float pinch_factor = 1.0f;
  /// The last successful trace of precedents or dependents; none at start and after Remove Arrows.
  std::optional<TraceArrows> trace_arrows;
  /// The last Circle Invalid Data's finds; none at start and after Clear Validation Circles.
  std::optional<ValidationCircles> validation_circles;
  /// The trace's arrows drawn in the last frame.
  std::vector<DrawnArrow> drawn_arrows;
};

}  // namespace tabulon::ui
