// What the grid keeps between frames, held by the App: the zoom gesture, the selection
// glide, this frame's recorded shapes and layout, the scroll bars' places.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grid/collect_lists.hpp"
#include "grid/filter_dropdown.hpp"
#include "grid/grid_geometry.hpp"
#include "grid/object_frames.hpp"
#include "grid/objects.hpp"
#include "paint/painter.hpp"
#include "tabulon/ui/grid_panel.hpp"

namespace tabulon::ui {
class App;
class Platform;
}

namespace tabulon::ui::grid {

/// Preset zoom levels in percent; wheel and pinch zoom step between them.
inline constexpr std::uint16_t kZoomPresets[] = {10,  12,  15,  18,  21,  25,  30,  35,  42,  50,  60,
                                                  70,  85,  100, 120, 140, 170, 200, 240, 280, 340, 400};

/// The last column and row that can come to the top-left of the scrolled part: the last 20
/// columns and 40 rows of default size stay in view.
inline constexpr std::uint32_t kLastScrollColumn = 16'364;
inline constexpr std::uint32_t kLastScrollRow = 1'048'536;
/// Points one wheel notch scrolls.
inline constexpr float kWheelLinePoints = 48.0f;

enum class ZoomState : std::uint8_t { None, Idle, Animating };

struct ZoomGesture {
  std::uint64_t document = 0;
  std::size_t sheet = 0;
  double last_gesture_s = 0.0;
  float remainder = 0.0f;  ///< in wheel notches
  ZoomState state = ZoomState::None;
  std::uint16_t target = 100;
  std::uint16_t last_applied = 100;
  bool stepped = false;  ///< a step toward `target` ran: the next ones join its undo entry
};

/// The selection outline slides to its new place instead of jumping.
struct SelectionGlide {
  bool stored = false;
  std::uint64_t document = 0;
  std::size_t sheet = 0;
  core::RangeRef range{};
  RectF displayed;
  double start_s = 0.0;
  RectF offset;  ///< displayed − new, per coordinate, at the start
  bool animating = false;
  int frame = -10;
};

/// The selection the last grid frame showed: one that moved since, on the same sheet, was moved
/// by a command or a key, and the next frame brings it into view.
struct ShownSelection {
  bool stored = false;
  std::uint64_t document = 0;
  std::size_t sheet = 0;
  core::CellRef active{};
  core::RangeRef range{};
};

/// One rectangular part of the cell area: rows and columns shown and the clip.
struct Pane {
  std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;
  RectF clip;
};

/// When each of the grid's pop-ups opened (the toolkit's time; a click must come after it)
/// and for what, and whether the window has the input focus.
struct PopupBook {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> filter_for;  ///< (header row, column)
  double filter_opened_at = -1.0;
  std::pair<std::uint64_t, std::size_t> filter_sheet{};  ///< (document id, sheet index) it opened on
  GridPopupRequests::Header header_for = GridPopupRequests::Header::Closed;
  double header_opened_at = -1.0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> list_for;  ///< (row, column)
  double list_opened_at = -1.0;
  bool window_focused = true;
};

/// A tip shown this frame: its area id and its top-left corner.
struct ShownTip {
  std::string id;
  ImVec2 at;
};

/// The print areas Page Break Preview shows, kept for one document version and sheet.
struct PageAreaCache {
  std::uint64_t document = 0;
  std::uint64_t version = 0;
  std::size_t sheet = 0;
  std::vector<PageArea> areas;
};

struct GridState {
  ZoomGesture zoom;
  SelectionGlide glide;
  ShownSelection shown_selection;
  paint::PaintList paint;          ///< this frame's grid shapes, kept until the next frame
  std::vector<Pane> panes;         ///< this frame's panes, in painting order
  std::optional<GridGeometry> last_geometry;
  std::optional<RectF> selection_outline;  ///< as displayed this frame
  float copy_dash_phase = 0.0f;            ///< how far the copy outline's dashes have marched
  std::optional<RectF> vscroll_rect;       ///< the vertical bar's place this frame
  std::optional<RectF> hscroll_rect;       ///< the horizontal bar's place this frame
  std::vector<ObjectFrame> objects;        ///< the objects drawn this frame, in drawing order
  InkPaths ink_paths;                      ///< the ink strokes drawn lately, as points
  PopupBook popup_book;
  std::optional<FilterMemory> filter_memory;  ///< the open filter drop-down's working state
  std::vector<ShownTip> tips;                 ///< the tips shown this frame
  std::optional<PageAreaCache> page_areas;
};

/// One frame of the grid over the region (the central panel's free rectangle).
void grid_ui(App& app, Platform& platform, RectF region);
/// The horizontal scroll bar in the sheet-tab row.
void horizontal_scrollbar(App& app, RectF rect);

/// The next preset zoom up or down from a percent; 100 is always a stop, steps under 5 % are skipped.
[[nodiscard]] std::uint16_t zoom_step(std::uint16_t percent, bool up);

/// Whether the grid animates this frame: animations are on, time moves, and no control client
/// waits for the frame to settle.
[[nodiscard]] bool grid_animations_allowed(const App& app);

// Parts of the frame, in their own files.
void scroll_and_zoom_input(App& app, Platform& platform, const model::Sheet& sheet, bool hovered);
void zoom_animation(App& app, Platform& platform, const model::Sheet& sheet);
/// The row the vertical bar reaches: 10 past the used range, at least row index 100.
[[nodiscard]] std::uint32_t vertical_extent_row(const SheetLines& lines);
/// The column the horizontal bar reaches: 10 past the used range, at least column AA.
[[nodiscard]] std::uint32_t horizontal_extent_col(const SheetLines& lines);
[[nodiscard]] double vertical_scroll_limit(const GridGeometry& g);
void vertical_scrollbar(App& app, Platform& platform, const GridGeometry& g, RectF strip);
void paint_headers(paint::Painter& painter, const GridGeometry& g, const std::vector<Pane>& panes,
                   const std::vector<core::RangeRef>& selection);
[[nodiscard]] std::vector<Pane> visible_panes(const GridGeometry& g);
/// The header labels' size in points at a scale.
[[nodiscard]] float header_font_size(float scale);

}  // namespace tabulon::ui::grid
