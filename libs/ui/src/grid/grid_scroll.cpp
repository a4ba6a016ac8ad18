// Wheel scrolling, Ctrl+wheel and pinch zoom in preset steps with a short animation, and the
// two scroll bars. Zoom changes are "view.zoom" commands; scroll offsets live in the App.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "grid/collect_lists.hpp"
#include "grid/grid_actions.hpp"
#include "grid/grid_state.hpp"
#include "paint/ui_palette.hpp"
#include "paper/paper_draw.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::grid {
namespace {

// Logarithmic zoom per wheel notch: a pinch by exp(kZoomPerNotch) counts as one notch.
constexpr double kZoomPerNotch = 0.1;
// A touchpad sends fractions of a notch; within this time the leftover of one event is added to
// the next, and after a longer pause counting starts from zero.
constexpr double kGestureJoinSeconds = 0.75;
constexpr float kMinThumb = 24.0f;

// All values are lengths along the bar: `length` + `free` is the whole bar, and `offset` runs from
// 0 to `free`.
struct Thumb {
  float length = 0.0f;
  float offset = 0.0f;
  float free = 0.0f;
};

// The thumb of a bar `size` long over a view of `page` in a range of `range`, at `pos`.
Thumb thumb_of(float size, double page, double range, double pos) {
  // `range` is the distance that can be scrolled, not the content's length, which is `page +
  // range`. With size 200, page 100 and range 300 the thumb is 200 * 100 / 400 = 50 long and 150
  // is free; pos 150 puts it at 75. A bar shorter than kMinThumb gets a thumb as long as itself,
  // so `free` never goes negative.
  Thumb t;
  const double share = range + page > 0 ? size * page / (page + range) : size;
  t.length = std::min(size, std::max(std::min(size, kMinThumb), static_cast<float>(share)));
  t.free = size - t.length;
  t.offset = range > 0 ? static_cast<float>(std::clamp(pos / range, 0.0, 1.0)) * t.free : 0.0f;
  return t;
}

// The range a drag keeps: fixed when the drag starts, so the thumb stays under the pointer.
double drag_range(const char* bar, double range) {
  // Call this right after the bar's button is submitted: the IsItem queries below refer to the
  // last ImGui item. The bar's name is pushed as an ID so that the two bars keep separate stored
  // ranges.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  ImGui::PushID(bar);
  const ImGuiID key = ImGui::GetID("extent");
  ImGui::PopID();
  if (ImGui::IsItemActivated()) storage->SetFloat(key, static_cast<float>(range));
  if (ImGui::IsItemActive()) return storage->GetFloat(key, static_cast<float>(range));
  return range;
}

}  // namespace

// When this is false, zoom_animation applies its target in a single step.
bool grid_animations_allowed(const App& app) {
  return app.ui.animations && ImGui::GetIO().DeltaTime > 0.0f && !app.control_waiting();
}

std::uint16_t zoom_step(std::uint16_t percent, bool up) {
  // Going up from 82, 85 is less than 5 % away and is passed over for 100; from 97, 100 is taken
  // although it is nearer than 5 %. From 398 no candidate passes the test, so the last one, 400,
  // is returned and the end of the scale stays reachable.
  const auto c = static_cast<std::uint16_t>(std::clamp<int>(percent, 10, 400));
  std::vector<std::uint16_t> candidates = collect_values_beyond(kZoomPresets, c, up);
  if (!up) std::reverse(candidates.begin(), candidates.end());
  for (const std::uint16_t p : candidates) {
    if (p == 100) return p;
    if (up ? p * 100 >= c * 105 : p * 105 <= c * 100) return p;
  }
  return candidates.empty() ? c : candidates.back();
}

std::uint32_t vertical_extent_row(const SheetLines& lines) {
  const std::optional<core::RangeRef>& used = lines.used;
  const std::uint32_t n = used ? std::max(used->end.row + 10u, 100u) : 100u;
  return std::min(n, core::kLastRow);
}

std::uint32_t horizontal_extent_col(const SheetLines& lines) {
  const std::optional<core::RangeRef>& used = lines.used;
  const std::uint32_t n = used ? std::max(used->end.col + 10u, 26u) : 26u;
  return std::min(n, core::kMaxCols - 1);
}

double vertical_scroll_limit(const GridGeometry& g) {
  if (g.paper) return paper_scroll_limit(*g.paper, true, g.cells.height(), g.scale);
  return g.lines->rows.offset_of(kLastScrollRow);
}

// Zoom and scrolling exclude each other within a frame. Zoom input only sets a target in the
// shared ZoomGesture, and zoom_animation sends the commands; scrolling goes to the App at once.
void scroll_and_zoom_input(App& app, Platform& platform, const model::Sheet& sheet, bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!hovered) return;
  const bool ctrl = io.KeyCtrl;
  // A pinch counts without Ctrl. Factor 1 has logarithm 0 and adds nothing; factor 1.221 has
  // logarithm 0.2, so two notches.
  const double notches = (ctrl ? io.MouseWheel : 0.0) + std::log(static_cast<double>(app.grid_panel.pinch_factor)) / kZoomPerNotch;
  if (notches != 0.0) {
    auto doc = app.engine.active_document();
    if (!doc) return;
    ZoomGesture& z = app.grid->zoom;
    const std::uint64_t id = (*doc)->id;
    const std::size_t index = (*doc)->workbook->active_sheet;
    const double now = platform.now_ms() / 1000.0;
    // A pinch factor of zero gives an infinite logarithm and a negative one NaN; a NaN stored as
    // the remainder would spoil the events that follow.
    if (!std::isfinite(notches)) return;
    double a = notches;
    if (z.document == id && z.sheet == index && z.state != ZoomState::None && now - z.last_gesture_s <= kGestureJoinSeconds)
      a += z.remainder;
    // Bounds the loops below; 32 notches are more than there are presets, so no reachable step is
    // lost.
    a = std::clamp(a, -32.0, 32.0);
    // Notches that come before the last step was shown build on its target.
    const std::uint16_t start =
        z.state == ZoomState::Animating && sheet.zoom == z.last_applied && z.document == id && z.sheet == index
            ? z.target
            : sheet.zoom;
    // A step is taken from 0.6 of a notch but uses up a whole one: 2.3 gives two steps and leaves
    // 0.3, while 0.6 gives one and leaves -0.4, so the next step the same way needs a full notch
    // more.
    std::uint16_t result = start;
    while (a >= 0.6) result = zoom_step(result, true), a -= 1.0;
    while (a <= -0.6) result = zoom_step(result, false), a += 1.0;
    // Stored even when no step was reached, so that small movements can add up over several
    // events.
    z.document = id;
    z.sheet = index;
    z.last_gesture_s = now;
    z.remainder = static_cast<float>(a);
    if (z.state == ZoomState::None) z.state = ZoomState::Idle;
    if (result != start) {
      z.state = ZoomState::Animating;
      z.target = result;
      // zoom_animation compares this with the sheet's zoom to notice a change from elsewhere.
      // Clearing `stepped` gives the new target its own undo entry.
      z.last_applied = sheet.zoom;
      z.stepped = false;
    }
    return;
  }
  float dx = io.MouseWheelH * kWheelLinePoints;
  float dy = io.MouseWheel * kWheelLinePoints;
  if (dx == 0.0f && dy == 0.0f) return;
  // The division makes a notch cover fewer sheet units as zoom grows: 48 / 0.8 = 60 at 100 %, 48 /
  // 1.6 = 30 at 200 %.
  const float s = static_cast<float>(sheet.zoom) / 100.0f * 0.8f;
  if (!(s > 0.0f)) return;
  // Mirroring comes before the Shift swap, so a vertical wheel turned sideways by Shift is not
  // mirrored.
  if (sheet.right_to_left) dx = -dx;
  if (dx == 0.0f && io.KeyShift) std::swap(dx, dy);
  app.scroll_by(-dx / s, -dy / s);
}

void zoom_animation(App& app, Platform& platform, const model::Sheet& sheet) {
  auto doc = app.engine.active_document();
  if (!doc) return;
  ZoomGesture& z = app.grid->zoom;
  if (z.state != ZoomState::Animating) return;
  // The zoom command names no sheet, so a gesture begun on another sheet or document must stop
  // here.
  if (z.document != (*doc)->id || z.sheet != (*doc)->workbook->active_sheet) {
    z.state = ZoomState::Idle;
    return;
  }
  if (sheet.zoom != z.last_applied) {
    z.state = ZoomState::Idle;  // the zoom was changed elsewhere
    return;
  }
  double next = z.target;
  if (grid_animations_allowed(app)) {
    // Each 0.1 s covers 90 % of the remaining logarithmic distance, whatever the frame rate. A
    // 1/60 s frame gives f of about 0.32, so 100 toward 120 becomes 106. Longer frames count as
    // 0.1 s.
    const double t = std::min(static_cast<double>(ImGui::GetIO().DeltaTime), 0.1) / 0.1;
    const double f = std::clamp(1.0 - std::pow(0.1, t), 0.0, 1.0);
    const double cur = std::max<double>(sheet.zoom, 1.0);
    const double tgt = std::max<double>(z.target, 1.0);
    next = std::round(cur * std::pow(tgt / cur, f));
    next = std::clamp(next, std::min(cur, tgt), std::max(cur, tgt));
    next = std::clamp(next, 0.0, 65535.0);
    // Near the target rounding can return the current zoom, as from 119 toward 120; without this
    // push the animation would never end.
    if (static_cast<std::uint16_t>(next) == sheet.zoom) next += z.target > sheet.zoom ? 1.0 : -1.0;
  }
  const auto applied = static_cast<std::uint16_t>(next);
  SentCommand zoom = sent::zoom(applied);
  (void)app.engine.run(zoom.id, std::move(zoom.params));  // a failure cancels next frame
  // One notch is one undo step, however many frames its animation takes.
  if (z.stepped) coalesce_undo(app);
  z.stepped = true;
  platform.request_repaint();
  if (applied == z.target) z.state = ZoomState::Idle;
  // Set even if the command failed: the sheet's zoom then differs from it, and the check at the
  // top ends the animation.
  z.last_applied = applied;
}

void vertical_scrollbar(App& app, Platform& platform, const GridGeometry& g, RectF strip) {
  const RectF bar{strip.left, g.cells.top + g.frozen_height, strip.right, g.cells.bottom};
  app.grid->vscroll_rect = bar;
  if (!(bar.height() > 0.0f) || !(bar.width() > 0.0f)) return;
  const std::uint32_t n = vertical_extent_row(*g.lines);
  // On paper the rows in use end on their page, margins and gaps before them.
  const double extent = g.paper ? g.paper->row_y(n) : g.row_offset(n) - g.row_offset(g.frozen_rows);
  const float h = bar.height();
  const double page = h / g.scale;
  const double y = g.scroll_y;
  const double limit = vertical_scroll_limit(g);
  // Including `y` keeps the thumb on its track when the view is beyond the rows in use: extent
  // 2000 and page 500 give 1500, but at y = 1800 the range is 1800 and the thumb sits at the end.
  double range = std::min(std::max({extent - page, y, 0.0}), limit);

  ImGui::SetCursorScreenPos(ImVec2(bar.left, bar.top));
  ImGui::InvisibleButton("vscroll", ImVec2(bar.width(), bar.height()));
  range = drag_range("vscroll", range);
  const bool hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
  const Thumb thumb = thumb_of(h, page, range, y);

  const paint::UiPalette& palette = paint::UiPalette::current();
  paint::Painter painter(app.grid->paint, bar);
  painter.fill_rect(bar, palette.scroll_track);
  painter.fill_rect(RectF{bar.left + 3.0f, bar.top + thumb.offset, bar.left + 3.0f + std::max(bar.width() - 6.0f, 0.0f),
                          bar.top + thumb.offset + thumb.length},
                    hot ? palette.text_muted : palette.text_faint, 4.0f);

  const ImGuiIO& io = ImGui::GetIO();
  double next = y;
  // The frame of the press is left to the paging branch below. Pointer movement is scaled from
  // track to sheet: 5 along a free track of 150 with range 300 scrolls 10.
  if (ImGui::IsItemActive() && !ImGui::IsItemActivated() && thumb.free > 0.0f) {
    next += io.MouseDelta.y / thumb.free * range;
    // The thumb held past the end of its track keeps going a page a frame: the bar reaches the
    // whole sheet, not only the rows in use.
    if (io.MousePos.y >= bar.bottom && next >= range) {
      next = std::max(next, y) + page;
      // A pointer held still brings no input, so the next frame must be asked for.
      platform.request_repaint();
    }
  } else if (ImGui::IsItemActivated()) {
    const float pointer = io.MousePos.y - bar.top;
    if (pointer < thumb.offset) next -= page;
    else if (pointer > thumb.offset + thumb.length) next += page;
  }
  if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) next -= io.MouseWheel * kWheelLinePoints / g.scale;
  // The bound is the sheet's limit, not `range`, so paging and the wheel can also pass the rows in
  // use.
  next = std::clamp(next, 0.0, limit);
  if (next != y) {
    if (ScrollOffset* offset = app.scroll_state_mut()) offset->y = static_cast<float>(next);
    platform.request_repaint();
  }
}

void horizontal_scrollbar(App& app, RectF rect) {
  if (!app.grid) app.grid = std::make_shared<GridState>();
  GridState& state = *app.grid;
  state.hscroll_rect = rect;
  // The layout comes from the grid's stored geometry; until there is one, no bar is drawn.
  if (!(rect.width() > 0.0f) || !(rect.height() > 0.0f) || !state.last_geometry) return;
  auto doc = app.engine.active_document();
  if (!doc || (*doc)->workbook->active_sheet >= (*doc)->workbook->sheets.size()) return;
  const GridGeometry& g = *state.last_geometry;
  const double s = g.scale;
  const double view = std::max((g.cells.right - g.cells.left - g.frozen_width) / s, 0.0);
  const std::uint32_t extent_col = horizontal_extent_col(*g.lines);
  const double content = g.paper ? g.paper->col_x(extent_col) : g.col_offset(extent_col) - g.col_offset(g.frozen_cols);
  const ScrollOffset current = app.scroll_offset();
  const double x = current.x;
  double range = std::max({content - view, x, 0.0});

  ImGui::SetCursorScreenPos(ImVec2(rect.left, rect.top));
  ImGui::InvisibleButton("hscroll", ImVec2(rect.width(), rect.height()));
  range = drag_range("hscroll", range);
  const bool hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
  const float w = rect.width();
  const float min_len = std::min(w, kMinThumb);
  // With view 400, range 600 and a bar of 200 the thumb is 80 long and the track 120; x = 300 puts
  // it 60 along. The floor of 1.0 prevents division by zero.
  const float length = std::clamp(static_cast<float>(view * w / std::max(view + range, 1.0)), min_len, w);
  const float track = w - length;
  const float p = range > 0 ? track * static_cast<float>(std::clamp(x / range, 0.0, 1.0)) : 0.0f;
  const bool rtl = g.right_to_left;
  // On a right-to-left sheet x = 0 puts the thumb at the right end, and `d` turns pointer
  // movement, paging and the horizontal wheel around to match.
  const float left = rtl ? rect.right - length - p : rect.left + p;
  const float d = rtl ? -1.0f : 1.0f;

  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(ImVec2(rect.left, rect.top), ImVec2(rect.right, rect.bottom), palette.scroll_track);
  draw.AddRectFilled(ImVec2(left, rect.top + 3.0f), ImVec2(left + length, rect.top + 3.0f + std::max(rect.height() - 6.0f, 0.0f)),
                     hot ? palette.text_muted : palette.text_faint, 4.0f);

  const ImGuiIO& io = ImGui::GetIO();
  double next = x;
  if (ImGui::IsItemActive() && !ImGui::IsItemActivated() && track > 0.0f) {
    next += range * (d * io.MouseDelta.x / track);
  } else if (ImGui::IsItemActivated()) {
    if (io.MousePos.x < left) next -= view * d;
    else if (io.MousePos.x > left + length) next += view * d;
  }
  if (ImGui::IsItemHovered()) {
    // Over this bar a vertical wheel scrolls sideways too, unmirrored; horizontal movement takes
    // precedence when both arrive.
    const float wheel = io.MouseWheelH != 0.0f ? d * io.MouseWheelH : io.MouseWheel;
    next -= wheel * kWheelLinePoints / s;
  }
  next = std::max(next, 0.0);
  if (next != x) {
    if (ScrollOffset* offset = app.scroll_state_mut()) offset->x = static_cast<float>(next);
  }
}

}  // namespace tabulon::ui::grid
