// The window's panels tile it edge to edge: each top panel takes its height from the top of the
// free band, each bottom panel from its bottom, and the grid or the File view fills what is left.
//
//   title_bar_panel(app, platform);              // resets the band for this frame
//   if (begin_top_panel("##ribbon", 96.0f)) { … }  ImGui::End();
//   begin_panel("##grid", band_top(), band_bottom() - band_top());
#pragma once

namespace tabulon::ui {

/// The band of a new frame: the whole window, `width` by `height` points.
void reset_band(float width, float height);
/// A square panel without a frame line of its own, as wide as the band (the whole window
/// until a side panel takes its part).
bool begin_panel(const char* id, float y, float height);
/// A panel at the top of the free band, which then starts below it.
bool begin_top_panel(const char* id, float height);
/// A panel at the bottom of the free band, which then ends above it.
bool begin_bottom_panel(const char* id, float height);
/// A panel at the right of the free band, between the top and bottom panels; the band then
/// ends left of it. Without `wheel_scrolls` the wheel never scrolls the panel itself.
bool begin_right_panel(const char* id, float width, bool wheel_scrolls = true);
/// The free band of this frame, in points from the window's top and left.
[[nodiscard]] float band_top();
[[nodiscard]] float band_bottom();
[[nodiscard]] float band_right();

/// The narrowest a side panel may be dragged.
inline constexpr float kSidePanelMinWidth = 96.0f;
/// A side panel's width from the wanted one: at least 96; with an upper bound, at most half
/// the width available to the panels, or 300 when that is less.
[[nodiscard]] float side_panel_width(float wanted, float available, bool upper_bound);

}  // namespace tabulon::ui
