// The window's panels, drawn by `App::update` in this order: title bar, then either the File
// view or ribbon, notice bar, formula bar, status bar, sheet tabs, task pane and the grid.
//
//   ribbon_panel(app);          // inside the frame window, top to bottom
//   grid_panel_body(app, platform);
#pragma once

namespace tabulon::ui {

class App;
class Platform;

void title_bar_panel(App& app);
void backstage_panel(App& app);
void ribbon_panel(App& app);
void notice_bar_panel(App& app);
void formula_bar_panel(App& app);
/// Draws the status bar at the bottom of the window.
void status_bar_panel(App& app);
/// Draws the sheet tabs above the status bar.
void sheet_tabs_panel(App& app);
void task_pane_panel(App& app);
/// The central area: the grid, and the time it took in `App::grid_ms`.
void grid_panel_body(App& app, Platform& platform);

}  // namespace tabulon::ui
