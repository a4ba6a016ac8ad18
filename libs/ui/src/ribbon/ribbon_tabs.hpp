// The ribbon's tabs as rows: the tab strip draws one entry per row that shows, and the active
// tab draws its body, or its controls from the row's table.
//
//   for (const RibbonTab& tab : ribbon_tabs()) tr(tab.label);    // "Home", "Insert", …
//   const RibbonControl& c = tab.controls[0];  // label, icon, command and its parameters, key tip
//   app.dispatch(c.command.id, c.command.make_params());
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icons/icons.hpp"
#include "sent_commands.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

class App;

/// One control of a tab: a click runs `command` with its fixed parameters.
struct RibbonControl {
  std::string_view label;  ///< a `tr` key, "\n" between the lines of a large button
  IconKind icon;
  RowCommand command;      ///< `{"home.borders", [] { return JsonValue{{"preset", "outside"}}; }}`
  std::string_view keytip; ///< the letters that reach the control in key-tip mode
};

/// One tab of the strip: its name, its controls in drawing order, and a body of its own when
/// its controls are more than a row of large buttons.
struct RibbonTab {
  std::string_view label;  ///< a `tr` key; its English text is the tab's name in `UiState::ribbon_tab`
  std::span<const RibbonControl> controls;
  void (*body)(App&) = nullptr;
  bool contextual = false;  ///< shown only while the selection calls for it
};

/// Every tab: the nine fixed ones in strip order, then the contextual ones.
[[nodiscard]] std::span<const RibbonTab> ribbon_tabs() noexcept;
/// The row of a tab name (exact, case-sensitive); none for any other name.
[[nodiscard]] const RibbonTab* ribbon_tab_named(std::string_view name) noexcept;
/// The contextual tabs the active document's selection calls for this frame, in strip order.
[[nodiscard]] std::vector<std::string> ribbon_contextual_tabs(const App& app);
/// A size typed into the font-size box as a 32-bit number: an optional sign, digits with an
/// optional fraction and exponent, or inf, infinity or nan; none for anything else.
[[nodiscard]] std::optional<float> parse_font_size_text(std::string_view text);
/// Runs "home.fontSize" with the typed size (null when not finite); text that is not a number
/// does nothing.
void apply_font_size_text(App& app, std::string_view text);

}  // namespace tabulon::ui
