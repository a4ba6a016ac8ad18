// The Table Design tab: the table at the active cell, named and renamed, de-duplicated,
// converted, sliced, its style options switched and its style chosen. The table is looked up
// afresh every frame; every command names it by the name it has in this frame's snapshot.
#include <imgui.h>

#include <array>
#include <string>

#include "tabulon/ui/tr.hpp"
#include "ribbon/home_menus.hpp"
#include "ribbon/keytip_badges.hpp"
#include "sent/ribbon_sends.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "ribbon/tab_body.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/table.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "widgets/style_galleries.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr float kNameFieldWidth = 120.0f;

// The drawing order of the body's large buttons. The styles row's fixed style is what a key
// tip or script would send; the drop-down sends the swatch chosen.
constexpr RibbonControl kTableDesignControls[] = {
    {.label = "Remove\nDuplicates", .icon = IconKind::RemoveDuplicates, .command = {"removeDuplicates"},
     .opens_dialog = true},
    {.label = "Convert\nto Range", .icon = IconKind::Table, .command = {"table.convertToRange"},
     .tooltip = "Convert to Range"},
    {.label = "Insert\nSlicer", .icon = IconKind::Filter, .command = {"table.insertSlicer"},
     .tooltip = "Insert Slicer"},
    {.label = "Table\nStyles", .icon = IconKind::FormatAsTable,
     .command = {"table.style", [] { return JsonValue{{"style", "TableStyleMedium2"}}; }}, .tooltip = "Table Styles",
     .menu = ribbon::table_styles_menu},
};
enum TableControl : std::size_t { RemoveDuplicates, ConvertToRange, InsertSlicer, TableStyles };

constexpr std::array<std::string_view, 1> kTableStyleTargets = {"table.style"};

// A checkbox labelled as written; true when the user changed it this frame.
bool option_box(std::string_view label, bool& ticked) {
  const bool shown = ticked;
  const bool changed = ImGui::Checkbox(std::string(label).c_str(), &ticked);
  describe_control("check box", label, true, shown, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return changed;
}

// One style option: its label shown as written, what it shows of the table, its command.
struct TableOption {
  std::string_view label;
  bool (*shows)(const model::Table&);
  std::string_view command;
};
// Header Row switches the filter buttons, so it shows ticked only while both are on.
constexpr TableOption kRowOptions[] = {
    {"Header Row", [](const model::Table& t) { return t.header_row && t.filter_button; }, "table.headerRow"},
    {"Total Row", [](const model::Table& t) { return t.totals_row; }, "table.totalRow"},
    {"Banded Rows", [](const model::Table& t) { return t.banded_rows; }, "table.bandedRows"},
};
constexpr TableOption kColumnOptions[] = {
    {"First Column", [](const model::Table& t) { return t.first_col; }, "table.firstColumn"},
    {"Last Column", [](const model::Table& t) { return t.last_col; }, "table.lastColumn"},
    {"Banded Columns", [](const model::Table& t) { return t.banded_cols; }, "table.bandedColumns"},
};

void option_column(App& app, const model::Table& table, std::span<const TableOption> options) {
  ImGui::BeginGroup();
  for (const TableOption& option : options) {
    bool ticked = option.shows(table);
    if (option_box(option.label, ticked)) app.dispatch(sent::table_option(option.command, table.name, ticked));
  }
  ImGui::EndGroup();
}

// A large button of the table; its badge from its own command unless `badges` says otherwise.
Response table_button(App& app, const RibbonControl& control, bool badge) {
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const Response r = ribbon_large_button(control.icon, control.label, control_tooltip(control), control.menu != nullptr);
  if (badge) draw_control_keytip(app, control, lo, r.max);
  ImGui::SameLine();
  return r;
}

}  // namespace

std::span<const RibbonControl> table_design_controls() noexcept { return kTableDesignControls; }

std::optional<model::Table> active_table(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return std::nullopt;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet >= book.sheets.size()) return std::nullopt;
  const core::CellRef cell = (*doc)->selection.active;
  // The earliest table wins where ranges overlap (only a file can make them overlap).
  for (const model::Table& table : book.sheets[book.active_sheet]->tables) {
    const core::RangeRef& r = table.range;
    if (cell.row >= r.start.row && cell.row <= r.end.row && cell.col >= r.start.col && cell.col <= r.end.col)
      return table;
  }
  return std::nullopt;
}

void table_name_field(App& app, const std::string& name) {
  ImGui::BeginGroup();
  ImGui::TextUnformatted(std::string(tr("Table Name:")).c_str());
  describe_control("text", tr("Table Name:"), true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The field's id follows the name, so a rename done elsewhere drops what was being typed.
  const std::string id = "tabulon.table_name/" + name;
  const std::optional<std::string> committed = draft_text_field(id, name, kNameFieldWidth);
  describe_control("text field", "Table Name", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::EndGroup();
  if (committed && *committed != name) sent::send(app, sent::rename_table(name, *committed));
}

void table_row_options_column(App& app, const model::Table& table) { option_column(app, table, kRowOptions); }

void table_column_options_column(App& app, const model::Table& table) { option_column(app, table, kColumnOptions); }

void ribbon_table_design_tab(App& app) {
  const std::optional<model::Table> found = active_table(app);
  if (!found) return;
  const model::Table& table = *found;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, 2.0f));
  table_name_field(app, table.name);
  ImGui::SameLine();
  ribbon_group_separator();
  ImGui::SameLine();
  // The dialog offers the table's columns before anything is removed.
  if (table_button(app, kTableDesignControls[RemoveDuplicates], false).clicked)
    app.open_dialog("removeDuplicates", JsonValue::object());
  if (table_button(app, kTableDesignControls[ConvertToRange], true).clicked)
    sent::send(app, sent::convert_table_to_range(table.name));
  ribbon_group_separator();
  ImGui::SameLine();
  if (table_button(app, kTableDesignControls[InsertSlicer], false).clicked)
    sent::send(app, sent::insert_table_slicer(table.name));
  ribbon_group_separator();
  ImGui::SameLine();
  table_row_options_column(app, table);
  ImGui::SameLine();
  table_column_options_column(app, table);
  ImGui::SameLine();
  ribbon_group_separator();
  ImGui::SameLine();
  const RibbonControl& styles = kTableDesignControls[TableStyles];
  const Response r = table_button(app, styles, false);
  if (app.keytips.typed)
    if (const std::optional<std::string> keys = keytip_lookup(*app.keytips.typed, kTableStyleTargets))
      draw_keytip_badge(app, *keys, (r.min.x + r.max.x) / 2.0f, r.max.y);
  control_menu(app, styles, r);
  ImGui::PopStyleVar();
}

namespace ribbon {

void table_styles_menu(App& app) { table_style_gallery(app, "table.style"); }

}  // namespace ribbon
}  // namespace tabulon::ui
