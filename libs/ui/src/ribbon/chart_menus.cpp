// The selected chart's type and legend menus: fixed entries shown as written, each running
// "chart.set" on the chart by its identifier. The legend menu marks the chart's position.
#include <imgui.h>

#include <string>

#include "ribbon/home_menus.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::ribbon {
namespace {

using engine::JsonValue;

constexpr ChartSubtype kChartTypes[] = {
    {"Column", "column", ""}, {"Stacked", "column", "stacked"}, {"Bar", "bar", ""},
    {"Line", "line", "markers"}, {"Area", "area", ""},         {"Pie", "pie", ""},
    {"Doughnut", "doughnut", ""}, {"Scatter", "scatter", ""},  {"Radar", "radar", ""},
};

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
  if (book.active_sheet >= book.sheets.size()) return nullptr;
  for (const model::Chart& chart : book.sheets[book.active_sheet]->charts)
    if (chart.id == id) return &chart;
  return nullptr;
}

}  // namespace

std::span<const ChartSubtype> chart_types() noexcept { return kChartTypes; }

void chart_type_menu(App& app, std::uint32_t chart) {
  for (const ChartSubtype& entry : kChartTypes) {
    if (!menu_item_entry(entry.label)) continue;
    JsonValue params{{"chart", chart}, {"type", std::string(entry.type)}};
    if (!entry.subtype.empty()) params["subtype"] = std::string(entry.subtype);
    app.dispatch("chart.set", std::move(params));
  }
}

void legend_menu(App& app, std::uint32_t chart) {
  const model::Chart* shown = chart_of(app, chart);
  for (const LegendEntry& entry : kLegendEntries) {
    const bool current = shown && shown->legend == entry.position;
    const std::string label(entry.label);
    const bool chosen = ImGui::Selectable(label.c_str(), current, 0, ImVec2(kMenuItemWidth, kMenuItemHeight));
    describe_control("menu item", entry.label, true, current, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (chosen) app.dispatch("chart.set", JsonValue{{"chart", chart}, {"legend", std::string(entry.value)}});
  }
}

}  // namespace tabulon::ui::ribbon
