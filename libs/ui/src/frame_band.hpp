// The window's panels tile it edge to edge: each top panel takes its height from the top of the
// free band, each bottom panel from its bottom, and the grid or the File view fills what is left.
//
//   title_bar_panel(app);                        // resets the band for this frame
//   if (begin_top_panel("##ribbon", 96.0f)) { … }  ImGui::End();
//   begin_panel("##grid", band_top(), band_bottom() - band_top());
#pragma once

namespace tabulon::ui {

/// A square panel without a frame line of its own, the whole window wide.
bool begin_panel(const char* id, float y, float height);
/// A panel at the top of the free band, which then starts below it.
bool begin_top_panel(const char* id, float height);
/// A panel at the bottom of the free band, which then ends above it.
bool begin_bottom_panel(const char* id, float height);
/// The free band of this frame, in points from the window's top.
[[nodiscard]] float band_top();
[[nodiscard]] float band_bottom();

}  // namespace tabulon::ui
