// The selected chart's type and legend menus: fixed entries shown as written, each running
// "chart.set" on the chart by its identifier. The legend menu marks the chart's position.
#include <imgui.h>

#include <string>

#include "ribbon/home_menus.hpp"
#include "sent/grid_sends.hpp"
#include "sent/ribbon_sends.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui::ribbon {
namespace {

using engine::JsonValue;

// Each row holds a label, a chart type and a subtype. Column and Stacked share the type "column",
// so telling them apart takes both type and subtype. The row order is the order on screen in the
// type menu and the choice row.
constexpr ChartSubtype kChartTypes[] = {
    {"Column", "column", ""}, {"Stacked", "column", "stacked"}, {"Bar", "bar", ""},
    {"Line", "line", "markers"}, {"Area", "area", ""},         {"Pie", "pie", ""},
    {"Doughnut", "doughnut", ""}, {"Scatter", "scatter", ""},  {"Radar", "radar", ""},
};

// The value goes out with the command, while the position is compared with the chart's stored
// legend to mark the current entry. Both must name the same place, or picking one entry would
// leave the mark on another.
struct LegendEntry {
  std::string_view label, value;
  model::LegendPos position;
};
constexpr LegendEntry kLegendEntries[] = {
    {"None", "none", model::LegendPos::None}, {"Bottom", "bottom", model::LegendPos::Bottom},
    {"Top", "top", model::LegendPos::Top},    {"Left", "left", model::LegendPos::Left},
    {"Right", "right", model::LegendPos::Right},
};

// The chart of that identifier on the active sheet; none when it is gone.
const model::Chart* chart_of(const App& app, std::uint32_t id) {
  auto doc = app.engine.active_document();
  if (!doc) return nullptr;
  const model::Workbook& book = *(*doc)->workbook;
  // Covers a workbook without sheets as well: index 0 against size 0 returns here, before the
  // subscript.
  if (book.active_sheet >= book.sheets.size()) return nullptr;
  for (const model::Chart& chart : book.sheets[book.active_sheet]->charts)
    if (chart.id == id) return &chart;
  return nullptr;
}

}  // namespace

std::span<const ChartSubtype> chart_types() noexcept { return kChartTypes; }

void chart_type_menu(App& app, std::uint32_t chart) {
  for (const ChartSubtype& entry : kChartTypes) {
    if (!menu_item_entry(tr(entry.label))) continue;
    app.dispatch(sent::chart_kind(chart, entry.type, entry.subtype));
  }
}

// When the chart is not found, no entry is marked, but the entries are still drawn and a pick is
// still sent with the identifier passed in.
void legend_menu(App& app, std::uint32_t chart) {
  const model::Chart* shown = chart_of(app, chart);
  for (const LegendEntry& entry : kLegendEntries) {
    const bool current = shown && shown->legend == entry.position;
    const std::string label(entry.label);
    const bool chosen = ImGui::Selectable(label.c_str(), current, 0, ImVec2(kMenuItemWidth, kMenuItemHeight));
    // ImGui's rectangle calls report the item submitted last, so this has to come straight after
    // the Selectable.
    describe_control("menu item", entry.label, true, current, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (chosen) sent::send(app, sent::chart_legend(chart, entry.value));
  }
}

void chart_elements_menu(App& app, std::uint32_t chart) {
  for (const MenuItem& entry : menu_list(Menu::ChartElements)) {
    if (entry.label == kMenuSeparator) {
      menu_separator();
      continue;
    }
    if (menu_item_entry(tr(entry.label))) app.dispatch(sent::on_chart(entry.target, chart));
  }
}

void chart_type_gallery(App& app, std::uint32_t chart) {
  for (const MenuItem& entry : menu_list(Menu::ChartTypes)) {
    const std::string label(tr(entry.label));
    // ImGui hides the text after "##" but hashes the whole string into the button's identity.
    // Adding the untranslated label keeps two buttons apart even when their translations read the
    // same.
    const bool clicked = ImGui::Button((label + "##" + std::string(entry.label)).c_str(), ImVec2(kMenuItemWidth, 0.0f));
    describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (!clicked) continue;
    app.dispatch(sent::on_chart(entry.target, chart));
    // A Button, unlike a Selectable, does not close the popup it sits in.
    ImGui::CloseCurrentPopup();
  }
}

void chart_elements_drop_down(App& app) {
  if (const std::optional<std::uint32_t> chart = app.grid_panel.selected_chart) chart_elements_menu(app, *chart);
}

void chart_type_drop_down(App& app) {
  if (const std::optional<std::uint32_t> chart = app.grid_panel.selected_chart) chart_type_gallery(app, *chart);
}

void chart_type_choice_row(App& app, std::uint32_t chart) {
  for (const ChartSubtype& entry : kChartTypes) {
    const std::string label(tr(entry.label));
    // Wraps: a button that would pass the right edge starts the next line.
    const float width = ImGui::CalcTextSize(label.c_str()).x + 2.0f * ImGui::GetStyle().FramePadding.x;
    if (&entry != &kChartTypes[0]) {
      ImGui::SameLine();
      // After SameLine the available width is the room left beside the previous button. A text 40
      // wide with padding of 4 a side needs 48, so 30 left sends the button to the next line.
      if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
    }
    const bool clicked = ImGui::Button((label + "##" + std::string(entry.label)).c_str());
    describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (clicked)
      sent::send(app, sent::chart_type(chart, entry.type, entry.subtype));
  }
}

void legend_choice_row(App& app, std::uint32_t chart, model::LegendPos current) {
  for (const LegendEntry& entry : kLegendEntries) {
    const std::string label(entry.label);
    if (&entry != &kLegendEntries[0]) ImGui::SameLine();
    const bool shown = current == entry.position;
    // The size is the label's own, because a Selectable of zero width stretches to the right edge
    // and would leave no room for the entries after it.
    const bool chosen = ImGui::Selectable(label.c_str(), shown, 0, ImGui::CalcTextSize(label.c_str()));
    describe_control("option", entry.label, true, shown, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (chosen) sent::send(app, sent::chart_legend(chart, entry.value));
  }
}

}  // namespace tabulon::ui::ribbon
