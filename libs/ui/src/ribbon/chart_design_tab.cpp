// The Chart Design tab: seven large buttons acting on the selected chart by its id, and its
// two drop-downs, Add Chart Element and Change Chart Type. The body does not check that the
// chart still exists: the chart commands refuse an id that is gone.
#include <imgui.h>

#include <array>
#include <string>

#include "ribbon/home_menus.hpp"
#include "ribbon/keytip_badges.hpp"
#include "sent/grid_sends.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using S = ControlShape;

constexpr RibbonControl kChartDesignControls[] = {
    {.label = "Add Chart\nElement", .icon = IconKind::Plus, .command = {"chart.set"},
     .menu = ribbon::chart_elements_drop_down, .menu_request = "chart.addElement"},
    {.label = "Switch\nRow/Column", .icon = IconKind::Ungroup, .command = {"chart.switchRowColumn"}},
    {.label = "Select\nData", .icon = IconKind::Table, .command = {"selectData"}, .opens_dialog = true},
    {.label = "Change\nChart Type", .icon = IconKind::ColumnChart, .command = {"chart.set"},
     .menu = ribbon::chart_type_drop_down, .menu_request = "chart.changeType"},
    {.label = "Format\nPane", .icon = IconKind::Settings, .command = {"formatChart"},
     .opens_dialog = true},
    {.label = "Chart\nTitle", .icon = IconKind::TextBox, .command = {"chartTitle"},
     .opens_dialog = true},
    {.label = "Delete\nChart", .icon = IconKind::Clear, .command = {"chart.delete"}},
};
enum ChartControl : std::size_t { AddElement, SwitchRowColumn, SelectData, ChangeType, FormatPane, ChartTitle, DeleteChart };

// Tooltips as the buttons are named to a person.
constexpr std::array<std::string_view, 7> kTooltips = {
    "Add Chart Element", "Switch Row/Column", "Select Data",
    "Change Chart Type", "Format Chart pane", "Edit chart title",
    "Delete chart"};

Response chart_button(const RibbonControl& control, std::size_t index) {
  return ribbon_large_button(control.icon, control.label, kTooltips[index], control.menu != nullptr);
}

}  // namespace

std::span<const RibbonControl> chart_design_controls() noexcept { return kChartDesignControls; }

void ribbon_chart_design_tab(App& app) {
  const std::optional<std::uint32_t> chart = app.grid_panel.selected_chart;
  if (!chart) return;
  const JsonValue id{{"chart", *chart}};
  for (std::size_t i = 0; i < std::size(kChartDesignControls); ++i) {
    const RibbonControl& control = kChartDesignControls[i];
    const ImVec2 lo = ImGui::GetCursorScreenPos();
    const Response r = chart_button(control, i);
    switch (static_cast<ChartControl>(i)) {
      case AddElement:
      case ChangeType:
        draw_control_keytip(app, control, lo, r.max);
        control_menu(app, control, r);
        break;
      case SwitchRowColumn:
      case DeleteChart:
      case ChartTitle:
        draw_control_keytip(app, control, lo, r.max);
        if (!r.clicked) break;
        if (control.opens_dialog)
          app.open_dialog(std::string(control.command.id), id);
        else
          app.dispatch(sent::on_chart(control.command.id, *chart));
        break;
      case SelectData:
        if (r.clicked) app.open_dialog("selectData", id);
        break;
      case FormatPane:
        draw_control_keytip(app, control, lo, r.max);
        // Replaces whatever pane shows; the pane frame turns the Comments off.
        if (r.clicked) app.panes.task_pane = "formatChart";
        break;
    }
    ImGui::SameLine();
  }
}

}  // namespace tabulon::ui
