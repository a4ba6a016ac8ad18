// The ribbon's tabs as rows: the tab strip draws one entry per row that shows, and the active
// tab draws its body, or its controls from the row's table.
//
//   for (const RibbonTab& tab : ribbon_tabs()) tr(tab.label);    // "Home", "Insert", …
//   const RibbonControl& c = tab.controls[0];  // label, icon, command and its parameters, key tip
//   app.dispatch(c.command);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icons/icons.hpp"
#include "sent/sent_command.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::model {
struct Style;
struct Table;
}

namespace tabulon::ui {

class App;
struct RibbonState;
struct Response;

/// How a control is drawn: a large button (whole, or split into icon and menu halves), a small
/// one on one of three lines, an icon toggle, a split button (main half and arrow), a combo
/// (a field with a drop-down list), or a checkbox on one of the lines under a caption.
enum class ControlShape : std::uint8_t { Large, LargeSplit, Small, Toggle, Split, Combo, Check };

/// What a combo lists and what its pick sends.
enum class ComboKind : std::uint8_t { None, FontName, FontSize, NumberFormat };

/// One control of a tab: a click runs `command` with its fixed parameters.
struct RibbonControl {
  // Every control: what it shows, what it runs and where it stands.
  std::string_view label;  ///< a `tr` key, "\n" between the lines of a large button
  IconKind icon;
  RowCommand command;      ///< `{"home.borders", [] { return JsonValue{{"preset", "outside"}}; }}`
  ControlShape shape = ControlShape::Large;
  std::string_view group = {};  ///< the group's `tr` key; a new group begins after a divider
  std::uint8_t line = 0;        ///< a small control's line, 0 to 2; a lower line begins a column
  std::string_view tooltip = {};  ///< a `tr` key; empty: the label
  /// The command whose chord the tooltip names, when it is not the row's own command: a hint of
  /// keys in parentheses that ends the tooltip's key is shown as the chord table gives it
  /// ("Bold (Ctrl+B)"), or left out when no chord runs the command; the key keeps the hint the
  /// translation tables know it by.
  std::string_view tooltip_chord = {};
  bool opens_dialog = false;  ///< `command` names a dialog, opened with its parameters
  /// A click of its own instead of the command (the format painter's arming).
  void (*on_click)(App&, const RibbonControl&) = nullptr;
  /// The body of the pop-up a split button's arrow (or a large button) opens; none: the arrow
  /// opens nothing yet.
  void (*menu)(App&) = nullptr;

  // A toggle, and a tool drawn as in use.
  /// A toggle's state in the active cell's effective style; none: never drawn selected.
  bool (*selected)(const model::Style&) = nullptr;
  /// Drawn as the tool in use: a 2-point accent outline, or with `thin_outline` a 1-point one
  /// in the outline colour.
  bool (*outlined)(const App&, const RibbonControl&) = nullptr;
  bool thin_outline = false;

  // A split button: the remembered choice its main half sends under `last_key`.
  std::string RibbonState::*last = nullptr;
  std::string_view last_key = {};

  // A combo field.
  ComboKind combo = ComboKind::None;

  // A checkbox: its state (a click sends {"on": the opposite}) and its column's caption.
  bool (*checked)(const App&) = nullptr;
  std::string_view caption = {};  ///< a `tr` key

  // A small button.
  bool show_label = false;  ///< its label beside the icon

  // Key tips. The letters are the key-tip table's alone (`keytip_rows.cpp`); a control finds
  // its own there by its target, its command id or "dialog:" and the dialog it opens.
  /// The name key tips ask for the drop-down by, when it is not the command's id.
  std::string_view menu_request = {};
  /// The key-tip target the badge is looked up for, when it is not the control's own.
  std::string_view keytip_target = {};
  /// A drop-down's targets: one badge from `keytip_lookup`, or with `keytip_each` one for each
  /// open prefix `keytip_badges` finds.
  std::span<const std::string_view> keytip_targets = {};
  bool keytip_each = false;
  bool badge = true;  ///< false: no key-tip badge, whatever the key-tip table holds
  /// A key tip of the open-drop-down kind for the command is answered by the control itself
  /// (a button it clicks, a checkbox it toggles), which has no drop-down.
  bool answers_open_request = false;
};

/// One list of the Formulas tab's function library: its button's label (a `tr` key), the
/// catalogue category it lists, and the id its key tip and drop-down go by.
struct FunctionLibraryRow {
  std::string_view label;
  std::string_view category;
  std::string_view id;
};

/// One tab of the strip: its name, its controls in drawing order, and a body of its own when
/// its controls are more than a row of large buttons.
struct RibbonTab {
  std::string_view label;  ///< a `tr` key; its English text is the tab's name in `UiState::ribbon_tab`
  std::span<const RibbonControl> controls;
  void (*body)(App&) = nullptr;
  bool contextual = false;  ///< shown only while the selection calls for it
};

/// A control's pop-up: opened by the click `opener` reports (a split button's arrow, a large
/// button), drawn under it with the control's menu every frame while open; nothing for a
/// control without a menu.
void control_menu(App& app, const RibbonControl& control, const Response& opener);

/// The Home tab's controls in drawing order, and the body that lays them out in groups.
[[nodiscard]] std::span<const RibbonControl> home_controls() noexcept;
void home_tab_body(App& app);
/// The View, Review, Formulas and Automate tabs' controls and bodies.
[[nodiscard]] std::span<const RibbonControl> view_controls() noexcept;
[[nodiscard]] std::span<const RibbonControl> review_controls() noexcept;
[[nodiscard]] std::span<const RibbonControl> formulas_controls() noexcept;
[[nodiscard]] std::span<const RibbonControl> automate_controls() noexcept;
[[nodiscard]] std::span<const FunctionLibraryRow> function_library_rows() noexcept;
void ribbon_view_tab(App& app);
void ribbon_review_tab(App& app);
void ribbon_formulas_tab(App& app);
void ribbon_automate_tab(App& app);
/// The columns of those bodies, each stacking its controls top to bottom.
void view_ruler_gridlines_column(App& app, bool page_layout, bool gridlines);
void view_formula_bar_headings_column(App& app, bool headings);
void view_theme_column(App& app);
void view_interface_size_column(App& app);
void view_interface_language_column(App& app);
void review_comment_nav_column(App& app);
void formulas_names_column(App& app);
void formulas_auditing_column(App& app);
void formulas_checking_column(App& app);
void formulas_calculation_column(App& app);
/// The active cell's effective style, or the default style without a document.
[[nodiscard]] const model::Style& active_cell_style(const App& app) noexcept;
/// What a control's click sends: its fixed parameters, with a split button's remembered
/// choice in place of the first.
[[nodiscard]] SentCommand control_command(const App& app, const RibbonControl& control);

/// The text a combo shows for a style: the font's name, its size ("11", "10.5"), or the number
/// format's name ("General", "Percentage", "Custom").
[[nodiscard]] std::string combo_text(ComboKind kind, const model::Style& style);

/// A combo's list: the fonts the pickers offer, the font sizes, or the named number formats.
[[nodiscard]] std::vector<std::string> combo_entries(ComboKind kind);
/// Runs a combo's command with a value its filter pop-up picked; false when the combo takes no
/// such value (a font or format not listed, a size that is no number), which leaves it open.
bool pick_combo_value(App& app, const RibbonControl& control, const std::string& value);

/// The Table Design tab's large buttons, in drawing order, and its body: nothing unless the
/// active cell is in a table, the first of the sheet's tables holding it.
[[nodiscard]] std::span<const RibbonControl> table_design_controls() noexcept;
void ribbon_table_design_tab(App& app);
/// A copy of the table at the active cell of the active sheet; none outside every table.
[[nodiscard]] std::optional<model::Table> active_table(const App& app);
/// The Table Name column: the name in a field whose commit of another name renames the table.
void table_name_field(App& app, const std::string& name);
/// The style options' two checkbox columns, each change sent with the table's name.
void table_row_options_column(App& app, const model::Table& table);
void table_column_options_column(App& app, const model::Table& table);

/// The Chart Design tab's seven large buttons and its body: nothing without a selected chart.
[[nodiscard]] std::span<const RibbonControl> chart_design_controls() noexcept;
void ribbon_chart_design_tab(App& app);
/// Lays out a tab's controls in groups, as the Home tab's: a large control is a column of its
/// own, small controls and checkboxes fill a column's three lines until a row names a lower one.
void draw_tab_controls(App& app, std::span<const RibbonControl> controls);
/// The name key tips open a control's drop-down by.
[[nodiscard]] std::string_view menu_request_of(const RibbonControl& control) noexcept;

/// The Insert, Draw, Page Layout and Data tabs' controls in drawing order, and their bodies.
[[nodiscard]] std::span<const RibbonControl> insert_controls() noexcept;
void insert_tab_body(App& app);
[[nodiscard]] std::span<const RibbonControl> draw_tab_control_rows() noexcept;
void draw_tab_body(App& app);
[[nodiscard]] std::span<const RibbonControl> page_layout_controls() noexcept;
void page_layout_tab_body(App& app);
[[nodiscard]] std::span<const RibbonControl> data_controls() noexcept;
void data_tab_body(App& app);
/// The chart a Recommended Charts result names: its "chart", a whole number from 0 below 2^32.
[[nodiscard]] std::optional<std::uint32_t> recommended_chart_of(const engine::JsonValue& result);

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
