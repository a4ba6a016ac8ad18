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

#include "sent/sent_command.hpp"
#include "tabulon/ui/widgets.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

class App;

/// The colour row under a colour pop-up's theme colours, dark red to purple.
inline constexpr std::array<std::string_view, 10> kStandardColors = {
    "#C00000", "#FF0000", "#FFC000", "#FFFF00", "#92D050", "#00B050", "#00B0F0", "#0070C0", "#002060", "#7030A0"};

/// One entry of a menu: its label (a `tr` key, or in a list shown as written the English text
/// itself; "-" for a separator line) and what choosing it runs, a command or a dialog with the
/// row's fixed parameters.
struct MenuItem {
  std::string_view label;
  RowCommand target;
  bool opens_dialog = false;
};
/// The name the Share menu's rows were first written under.
using MenuEntry = MenuItem;

/// The label of an entry that is a separator line, not a choice.
inline constexpr std::string_view kMenuSeparator = "-";
/// The least size of a drawn menu entry, in points.
inline constexpr float kMenuItemWidth = 220.0f;
inline constexpr float kMenuItemHeight = 22.0f;

/// The Share menu's entries: the PDF export, then the three save-a-copy dialogs.
[[nodiscard]] std::span<const MenuItem> share_entries() noexcept;

/// Draws a menu's entries translated, a line for each separator (leading and trailing ones
/// too), and runs the one chosen (`run_menu_entry`); a choice closes
/// the drop-down with any menu it was opened from.
void menu_items(App& app, std::span<const MenuItem> entries);
/// The same for a list whose labels are shown as written, in every interface language.
void fixed_menu_items(App& app, std::span<const MenuItem> entries);
/// The line between two groups of entries, described as a "separator".
void menu_separator();
/// One entry at least `kMenuItemWidth` by `kMenuItemHeight`, its label shown as given,
/// described as a "menu item"; true in the frame it is chosen.
bool menu_item_entry(std::string_view shown);
/// Runs a chosen entry: its dialog opened, "edit.paste" as the application's paste (which reads
/// the system clipboard first), any other command sent.
void run_menu_entry(App& app, const MenuItem& entry);
/// A border preset's row: a small square showing the preset's lines beside the label, shown
/// as written; true in the frame it is chosen.
bool border_picker(std::string_view label, std::string_view preset);

/// The Share menu: the PDF export, then the three save-a-copy dialogs.
void export_menu(App& app);
/// The icon gallery: one 36-point cell per named icon; a click inserts it and closes the menu.
void icon_gallery(App& app);
/// Ten swatches; a click puts the colour's text into `picked`. `marked` (row, index) outlines
/// the swatch at that index when the row is 6, the row this one stands in. A hovered swatch
/// shows its name from `names` (one per colour) as its tooltip.
void standard_colors_row(std::span<const std::string_view> colors, std::optional<std::pair<int, std::size_t>> marked,
                         std::optional<std::string>& picked, std::span<const std::string> names = {});
/// The standard colours' names, translated, in the order of `kStandardColors`.
[[nodiscard]] std::array<std::string, 10> standard_color_names();
/// A theme swatch's name: its theme colour (column 0 to 9) and its tint row (0 to 5), translated,
/// as "Accent 1, Lighter 40%".
[[nodiscard]] std::string theme_color_name(std::size_t col, std::size_t row);
/// The "  OK  " button; `confirmed` is set on its click or on Enter anywhere in the frame.
void ok_button_with_enter(bool& confirmed);
/// The notice bar's right end, laid out from the right edge `right`: Dismiss, then the
/// notice's action when it has one. Reports through `dismissed` and `chosen`; returns the left
/// edge of what it drew.
float notice_bar_actions(float right, float top, ImU32 icon_color, const Notice& notice, bool& dismissed,
                        std::optional<NoticeAction>& chosen);
/// A labelled button of the notice bar, 20 points tall, placed 6 points left of `x`, which
/// then becomes its left edge; true when clicked.
bool notice_button(const char* id, const std::string& label, float& x, float top);
/// One entry of a chart-type list: the kind's glyph, then a label selected when `index` is
/// `current`. Returns the label's response.
Response chart_kind_choice(std::string_view kind, std::size_t index, std::size_t current, std::string_view label,
                           ImU32 icon_color);
/// A title, and under it a description wrapped at the available width.
void callout_text(std::string_view title, std::string_view description);

}  // namespace tabulon::ui
