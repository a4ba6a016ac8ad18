// The window's panels, drawn by `App::update` in this order: title bar, then either the File
// view or ribbon, notice bar, formula bar, status bar, sheet tabs, PivotTable pane, task pane
// and the grid.
//
//   ribbon_panel(app);          // inside the frame window, top to bottom
//   grid_panel_body(app, platform);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tabulon::ui {

class App;
class Platform;
struct Rect;

void title_bar_panel(App& app, Platform& platform);
/// The File button at the left end of the ribbon's tab strip: opens the File view, the cell
/// editor committed first.
void file_button(App& app);
/// Makes the sheet at that workbook position active: while a formula is pointing, without
/// ending the edit, so that references on that sheet can be pointed at.
void activate_sheet(App& app, std::size_t index);
/// The width the task pane takes from the width available to the side panels.
[[nodiscard]] float task_pane_width(float wanted, float available);
void backstage_panel(App& app, Platform& platform);
/// A contextual tab whose condition has ended gives way to the fixed tab shown before it; a
/// fixed tab shown is remembered for that.
void settle_ribbon_tab(App& app);
void ribbon_panel(App& app);
void notice_bar_panel(App& app);
void formula_bar_panel(App& app);
/// Draws the status bar at the bottom of the window.
void status_bar_panel(App& app);
/// Draws the sheet tabs above the status bar.
void sheet_tabs_panel(App& app);
/// The PivotTable Fields pane at the window's right edge, while the active cell is in a report.
void pivot_pane_panel(App& app);
void task_pane_panel(App& app);
/// The central area: the grid, and the time it took in `app.timing.grid_ms`.
void grid_panel_body(App& app, Platform& platform);
/// The cell's rectangle (a merged range's whole area) in the grid's last layout, at the
/// active sheet's scroll offset; none before the grid was drawn.
[[nodiscard]] std::optional<Rect> grid_cell_rect(const App& app, std::uint32_t row, std::uint32_t col);

}  // namespace tabulon::ui
