// The tab table. A tab's controls are its own table beside it: a new control is one row.
#include "ribbon/ribbon_tabs.hpp"

#include "ribbon/header_footer_tab.hpp"
#include "ribbon/home_menus.hpp"

#include <algorithm>
#include <array>

#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// Holds the tab rows and decides from the active document which contextual tabs apply.
// ribbon_panel calls settle_ribbon_tab before drawing, then the strip asks for the rows and the
// contextual names, and the body looks up its row by name. Names are the labels' English text, so
// the strings ribbon_contextual_tabs adds must match the rows here, or picking such a tab would
// draw Home. Home must stay first, as the fallback body is the first row.
const std::array<RibbonTab, 12> kTabs = {{
    {"Home", home_controls(), home_tab_body},
    {"Insert", insert_controls(), insert_tab_body},
    {"Draw", draw_tab_control_rows(), draw_tab_body},
    {"Page Layout", page_layout_controls(), page_layout_tab_body},
    {"Formulas", formulas_controls(), ribbon_formulas_tab},
    {"Data", data_controls(), data_tab_body},
    {"Review", review_controls(), ribbon_review_tab},
    {"View", view_controls(), ribbon_view_tab},
    {"Automate", automate_controls(), ribbon_automate_tab},
    {"Table Design", table_design_controls(), ribbon_table_design_tab, true},
    {"Chart Design", chart_design_controls(), ribbon_chart_design_tab, true},
    {"Header & Footer", header_footer_controls(), header_footer_tab_body, true},
}};

// Both ends of the range count: with rows 2 to 5, row 5 is inside and row 6 is not.
bool active_cell_in_a_table(const model::Sheet& sheet, core::CellRef cell) {
  return std::ranges::any_of(sheet.tables, [&](const auto& table) {
    const core::RangeRef& r = table.range;
    return cell.row >= r.start.row && cell.row <= r.end.row && cell.col >= r.start.col && cell.col <= r.end.col;
  });
}

}  // namespace

std::span<const RibbonTab> ribbon_tabs() noexcept { return kTabs; }

const RibbonTab* ribbon_tab_named(std::string_view name) noexcept {
  for (const RibbonTab& tab : kTabs)
    if (tr(Language::English, tab.label) == name) return &tab;
  return nullptr;
}

std::vector<std::string> ribbon_contextual_tabs(const App& app) {
  std::vector<std::string> tabs;
  auto doc = app.engine.active_document();
  if (!doc) return tabs;
  const model::Workbook& book = *(*doc)->workbook;
  // Guards the index below; a workbook with no sheets gets no contextual tabs at all, not even the
  // header and footer one.
  if (book.active_sheet >= book.sheets.size()) return tabs;
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  if (active_cell_in_a_table(sheet, (*doc)->selection.active)) tabs.emplace_back("Table Design");
  const std::optional<std::uint32_t>& chart = app.grid_panel.selected_chart;
  // The selected id alone is not enough: it must belong to a chart on the active sheet.
  if (chart && std::ranges::any_of(sheet.charts, [&](const auto& c) { return c.id == *chart; }))
    tabs.emplace_back("Chart Design");
  if (app.paper_view.edit) tabs.emplace_back("Header & Footer");
  return tabs;
}

void settle_ribbon_tab(App& app) {
  const RibbonTab* tab = ribbon_tab_named(app.ui.ribbon_tab);
  if (tab == nullptr) return;  // drawn as Home, and left as named
  if (!tab->contextual) {
    // Refreshed every frame a fixed tab is active, so it holds the last one. From Data to Table
    // Design, then out of the table, the ribbon returns to Data.
    app.ribbon.tab_before_contextual = app.ui.ribbon_tab;
    return;
  }
  const std::vector<std::string> shown = ribbon_contextual_tabs(app);
  if (std::ranges::find(shown, app.ui.ribbon_tab) == shown.end()) app.ui.ribbon_tab = app.ribbon.tab_before_contextual;
}

}  // namespace tabulon::ui
