// Small bodies drawn inside pop-ups, menus and bars: the Share menu, the icon gallery, the row
// of standard colours, the OK button of small forms, the notice bar's buttons, one entry of a
// chart-type list and a two-line callout. Each draws at the cursor, every frame its pop-up is
// open, and turns a click into a command, a dialog or an output value.
//
//   if (ImGui::BeginPopup("share")) { export_menu(app); ImGui::EndPopup(); }
//   std::optional<std::string> picked;
//   standard_colors_row(kStandardColors, std::nullopt, picked);
#pragma once

#include <imgui.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "sent_commands.hpp"
#include "tabulon/ui/widgets.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

class App;

/// The colour row under a colour pop-up's theme colours, dark red to purple.
inline constexpr std::array<std::string_view, 10> kStandardColors = {
    "#C00000", "#FF0000", "#FFC000", "#FFFF00", "#92D050", "#00B050", "#00B0F0", "#0070C0", "#002060", "#7030A0"};

/// One entry of a menu: its label's `tr` key and what choosing it runs, a command or a dialog.
struct MenuEntry {
  std::string_view label;
  RowCommand target;
  bool opens_dialog = false;
};

/// The label of an entry that is a separator line, not a choice.
inline constexpr std::string_view kMenuSeparator = "-";

/// The Share menu's entries: the PDF export, then the three save-a-copy dialogs.
[[nodiscard]] std::span<const MenuEntry> share_entries() noexcept;
/// The Home tab's Borders and Underline menus.
[[nodiscard]] std::span<const MenuEntry> border_entries() noexcept;
[[nodiscard]] std::span<const MenuEntry> underline_entries() noexcept;
[[nodiscard]] std::span<const MenuEntry> paste_entries() noexcept;

/// Draws a menu's entries, a line for each separator (leading and trailing ones too); returns
/// the entry chosen this frame.
const MenuEntry* menu_items(std::span<const MenuEntry> entries);
/// Runs a chosen entry: its dialog opened, or its command sent.
void run_menu_entry(App& app, const MenuEntry& entry);
/// The Borders menu: a choice is also remembered for the split button's main half.
void borders_menu(App& app);
void underline_menu(App& app);
/// The Paste menu: the system clipboard's paste, then Paste Special.
void paste_menu(App& app);

/// The Share menu: the PDF export, then the three save-a-copy dialogs.
void export_menu(App& app);
/// The icon gallery: one 36-point cell per named icon; a click inserts it and closes the menu.
void icon_gallery(App& app);
/// Ten swatches; a click puts the colour's text into `picked`. `marked` (row, index) outlines
/// the swatch at that index when the row is 6, the row this one stands in.
void standard_colors_row(std::span<const std::string_view> colors, std::optional<std::pair<int, std::size_t>> marked,
                         std::optional<std::string>& picked);
/// The "  OK  " button; `confirmed` is set on its click or on Enter anywhere in the frame.
void ok_button_with_enter(bool& confirmed);
/// The notice bar's right end, laid out from the right edge `right`: Dismiss, then the
/// notice's action when it has one. Reports through `dismissed` and `chosen`; returns the left
/// edge of what it drew.
float notice_bar_actions(float right, float top, ImU32 icon_color, const Notice& notice, bool& dismissed,
                        std::optional<NoticeAction>& chosen);
/// One entry of a chart-type list: the kind's glyph, then a label selected when `index` is
/// `current`. Returns the label's response.
Response chart_kind_choice(std::string_view kind, std::size_t index, std::size_t current, std::string_view label,
                           ImU32 icon_color);
/// A title, and under it a description wrapped at the available width.
void callout_text(std::string_view title, std::string_view description);

}  // namespace tabulon::ui
