// The ribbon's drop-down menus: each is a constant list of `MenuItem` rows, and a content
// function the tab's button calls every frame its drop-down is open, drawing the list into the
// drop-down (translated by `menu_items`, or as written for the lists that say so) and running
// the entry chosen.
//
//   for (const ribbon::NamedMenu& menu : ribbon::menu_lists()) walk(menu.items);
//   {"Clear", IconKind::Clear, {"edit.clearAll"}, …, ribbon::clear_menu},
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "widgets/popup_bodies.hpp"

namespace tabulon::model {
enum class LegendPos : std::uint8_t;
}
namespace tabulon::ui {
class App;
}

namespace tabulon::ui::ribbon {

/// The fixed lists of the ribbon's drop-downs.
enum class Menu : std::uint8_t {
  Underline, Borders, Orientation, Merge, Accounting, AutoSum,
  ConditionalFormatting, CfHighlight, CfTopBottom, CfDataBars, CfColorScales, CfIconSets, CfClear,
  InsertCells, Format, DeleteCells, Clear, Fill, SortFilter, Paste, FindSelect, FreezePanes, ChartElements, ChartTypes,
  Pictures, Shapes, Sparklines, Notes, PageOrientation, PaperSize, PrintArea, Breaks, Margins,
  DataValidation, WhatIf, CalculationOptions,
};
/// A menu's list under its English name: `translated` lists are drawn through `tr`, the others
/// show their English labels as written in every language. In the Conditional Formatting list
/// an entry without a target opens the submenu of its label.
struct NamedMenu {
  Menu menu;
  std::string_view name;
  std::span<const MenuItem> items;
  bool translated = true;
};
/// Every fixed list of the ribbon's drop-downs, in `Menu` order, for the walk over the rows.
[[nodiscard]] std::span<const NamedMenu> menu_lists() noexcept;
/// The entries of one list.
[[nodiscard]] std::span<const MenuItem> menu_list(Menu menu) noexcept;

/// One chart subtype of an Insert-tab chart category: label, chart type, subtype.
struct ChartSubtype {
  std::string_view label, type, subtype;
};

/// The thirty characters of the symbol picker, in its order.
[[nodiscard]] std::span<const std::string_view> symbols() noexcept;

// Home tab, Font and Alignment groups.
void underline_menu(App& app);
/// Also remembers the preset chosen for the Borders split button's main half.
void borders_menu(App& app);
void orientation_menu(App& app);
void merge_menu(App& app);
void accounting_menu(App& app);
// Home tab, Editing group, and the Insert tab's chart categories.
void autosum_menu(App& app);
void chart_subtype_menu(App& app, std::span<const ChartSubtype> subtypes);

/// The selected chart's chart types (label, type, subtype; no subtype when empty), in order.
[[nodiscard]] std::span<const ChartSubtype> chart_types() noexcept;
/// The Chart Design tab's drop-downs on the chart of that identifier: Add Chart Element's nine
/// translated entries, and Change Chart Type's twelve buttons shown as written. Each runs
/// "chart.set" with the chart's id and the entry's parameters.
void chart_elements_menu(App& app, std::uint32_t chart);
void chart_type_gallery(App& app, std::uint32_t chart);
/// The same on the selected chart, as the tab's buttons open them; nothing without one.
void chart_elements_drop_down(App& app);
void chart_type_drop_down(App& app);
/// The Table Design tab's styles drop-down: the table-style gallery running "table.style".
void table_styles_menu(App& app);

/// The chart-type menu of the chart of that identifier on the active sheet.
void chart_type_menu(App& app, std::uint32_t chart);
/// The Format Chart pane's rows: the nine types as buttons wrapping at the pane's width, and
/// the five legend positions as labels in one line, `current` shown selected.
void chart_type_choice_row(App& app, std::uint32_t chart);
void legend_choice_row(App& app, std::uint32_t chart, model::LegendPos current);
/// Its legend menu: "None", "Bottom", "Top", "Left", "Right", the chart's own position marked.
void legend_menu(App& app, std::uint32_t chart);

/// The Conditional Formatting drop-down: five preset submenus, "New Rule…", the Clear Rules
/// submenu and "Manage Rules…", its eight labels in English in every language.
void conditional_formatting_menu(App& app);
void cf_highlight_rules(App& app);
void cf_top_bottom_rules(App& app);
void cf_data_bars(App& app);
void cf_color_scales(App& app);
void cf_icon_sets(App& app);
void cf_clear_rules(App& app);

// Home tab, Cells and Editing groups.
void insert_cells_menu(App& app);
void format_menu(App& app);
void delete_cells_menu(App& app);
void clear_menu(App& app);
void fill_menu(App& app);
void sort_filter_menu(App& app);
/// The thirty symbol buttons, left to right, wrapping at the drop-down's width.
void symbol_menu(App& app);

// Insert tab: Pictures, Shapes and Sparklines are buttons labelled as written, one a row; Icons
// and Symbol drop-downs are 260 points wide. Review tab: the Notes list.
void picture_menu(App& app);
void shapes_menu(App& app);
void icons_menu(App& app);
void sparklines_menu(App& app);
void notes_menu(App& app);

// Page Layout tab. Each theme is a row of its six accent swatches (inert) and its name, which
// applies it; paper names are buttons labelled as written.
void themes_menu(App& app);
void orientation_page_menu(App& app);
void paper_size_menu(App& app);
void print_area_menu(App& app);
void page_breaks_menu(App& app);
void margins_menu(App& app);

// Data and Formulas tabs.
void data_validation_menu(App& app);
void what_if_menu(App& app);
void calc_options_menu(App& app);

// Clipboard and navigation.
void paste_menu(App& app);
void find_select_menu(App& app);
void freeze_panes_menu(App& app);

}  // namespace tabulon::ui::ribbon
