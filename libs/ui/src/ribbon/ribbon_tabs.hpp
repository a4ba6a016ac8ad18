// The ribbon's tabs as rows: the tab strip draws one entry per row, and the active tab draws
// its controls from the row's table.
//
//   for (const RibbonTab& tab : ribbon_tabs()) tr(tab.label);    // "Home", "Insert", …
//   const RibbonControl& c = tab.controls[0];  // label, icon, command id, fixed parameters, key tip
//   app.dispatch(c.command, ribbon_control_params(c));
#pragma once

#include <span>
#include <string_view>

#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

/// One control of a tab: a click runs `command` with the fixed parameters.
struct RibbonControl {
  std::string_view label;    ///< a `tr` key
  std::string_view icon;     ///< an icon name, empty for none
  std::string_view command;  ///< the command id the click dispatches
  std::string_view params;   ///< the fixed parameters as JSON object text, empty for none
  std::string_view keytip;   ///< the letters that reach the control in key-tip mode
};

/// One tab of the strip and its controls, in the order they are drawn.
struct RibbonTab {
  std::string_view label;  ///< a `tr` key; its English text is the tab's name in `UiState::ribbon_tab`
  std::span<const RibbonControl> controls;
};

/// The tabs after the File button, in strip order.
[[nodiscard]] std::span<const RibbonTab> ribbon_tabs() noexcept;
/// The control's fixed parameters as an object (empty when it has none).
[[nodiscard]] engine::JsonValue ribbon_control_params(const RibbonControl& control);

}  // namespace tabulon::ui
