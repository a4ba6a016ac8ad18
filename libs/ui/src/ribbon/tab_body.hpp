// What the bodies of the View, Review, Formulas and Automate tabs share: their controls are
// rows of their own tables, drawn by these helpers, which add each control's key-tip badge
// and carry out its click the way every ribbon control does.
//
//   const Response r = tab_large_button(app, row);   // the badge under its middle
//   if (r.clicked) run_tab_control(app, row);
//   begin_tab_column(); tab_small_button(app, a); tab_small_button(app, b); end_tab_column();
#pragma once

#include <string>
#include <string_view>

#include "ribbon/ribbon_tabs.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

/// The control's tooltip: its own, or its label on one line when it has none ("Sort &\nFilter"
/// shows "Sort & Filter").
[[nodiscard]] std::string control_tooltip(const RibbonControl& control);
/// A large button for the row, a chevron when it has a drop-down (or `chevron` says so), and
/// its badge unless the row has no key tip. Leaves the cursor after it on the same line.
Response tab_large_button(App& app, const RibbonControl& control, bool chevron = false);
/// The same as a small button, on its own line of the open column.
Response tab_small_button(App& app, const RibbonControl& control);
/// Carries out a click: the row's own action, its dialog, or its command with its parameters.
void run_tab_control(App& app, const RibbonControl& control);
/// A large button that runs its row when clicked, or opens its drop-down.
void tab_button(App& app, const RibbonControl& control);
/// A small button that runs its row when clicked, or opens its drop-down.
void tab_small_control(App& app, const RibbonControl& control);
/// A column of controls stacked top to bottom, then the cursor after it on the same line.
void begin_tab_column();
void end_tab_column();
/// The divider between two groups, on the same line.
void tab_separator();

}  // namespace tabulon::ui
