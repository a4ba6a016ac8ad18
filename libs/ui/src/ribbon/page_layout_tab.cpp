// The Page Layout tab: themes, the page-setup drop-downs, the Sheet Options checkboxes and the
// right-to-left switch. The checkboxes and the switch show the active sheet's own settings.
#include <array>

#include "ribbon/home_menus.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "sent/ribbon_sends.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using S = ControlShape;

const model::Sheet* active_sheet(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return nullptr;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet >= book.sheets.size()) return nullptr;
  return book.sheets[book.active_sheet].get();
}

// Without a sheet the settings a new sheet has: gridlines and headings shown, neither printed.
bool view_gridlines(const App& app) {
  const model::Sheet* sheet = active_sheet(app);
  return !sheet || sheet->show_gridlines;
}
bool view_headings(const App& app) {
  const model::Sheet* sheet = active_sheet(app);
  return !sheet || sheet->show_headings;
}
bool print_gridlines(const App& app) {
  const model::Sheet* sheet = active_sheet(app);
  return sheet && sheet->print.gridlines;
}
bool print_headings(const App& app) {
  const model::Sheet* sheet = active_sheet(app);
  return sheet && sheet->print.headings;
}
bool right_to_left(const App& app, const RibbonControl&) {
  const model::Sheet* sheet = active_sheet(app);
  return sheet && sheet->right_to_left;
}

void right_to_left_click(App& app, const RibbonControl& control) {
  app.dispatch(sent::switched(control.command, !right_to_left(app, control)));
}

JsonValue on() { return JsonValue{{"on", true}}; }

constexpr std::array<std::string_view, 1> kThemeTargets = {"pageLayout.theme"};
constexpr std::array<std::string_view, 1> kMarginTargets = {"pageLayout.margins"};
constexpr std::array<std::string_view, 1> kPrintAreaTargets = {"pageLayout.printArea"};
constexpr std::array<std::string_view, 1> kBreakTargets = {"pageLayout.breaks"};

constexpr const char* kThemes = "Themes";
constexpr const char* kPageSetup = "Page Setup";
constexpr const char* kSheetOptions = "Sheet Options";
constexpr const char* kGridlinesCaption = "Gridlines";
constexpr const char* kHeadingsCaption = "Headings";

// clang-format off
const RibbonControl kPageLayoutControls[] = {
    {.label = "Themes", .icon = IconKind::Theme, .command = {"pageLayout.theme", [] { return JsonValue{{"name", "Quill"}}; }},
     .group = kThemes, .menu = ribbon::themes_menu, .keytip_targets = kThemeTargets},

    {.label = "Margins", .icon = IconKind::Margins, .command = {"pageLayout.margins", [] { return JsonValue{{"preset", "normal"}}; }},
     .group = kPageSetup, .menu = ribbon::margins_menu, .keytip_targets = kMarginTargets},
    {.label = "Page Layout|Orientation", .icon = IconKind::PageOrientation,
     .command = {"pageLayout.orientation", [] { return JsonValue{{"orientation", "portrait"}}; }},
     .group = kPageSetup, .menu = ribbon::orientation_page_menu, .keytip_target = "pageLayout.orientation"},
    {.label = "Size", .icon = IconKind::PaperSize,
     .command = {"pageLayout.size", [] { return JsonValue{{"paper", "Letter"}}; }}, .group = kPageSetup,
     .tooltip = "Paper Size", .menu = ribbon::paper_size_menu, .keytip_target = "pageLayout.size"},
    {.label = "Print\nArea", .icon = IconKind::PrintArea, .command = {"pageLayout.printArea"},
     .group = kPageSetup, .menu = ribbon::print_area_menu, .keytip_targets = kPrintAreaTargets},
    {.label = "Breaks", .icon = IconKind::PageBreakPreview,
     .command = {"pageLayout.breaks", [] { return JsonValue{{"insert", true}}; }}, .group = kPageSetup,
     .tooltip = "Page Breaks", .menu = ribbon::page_breaks_menu, .keytip_targets = kBreakTargets, .keytip_each = true},
    {.label = "Print\nTitles", .icon = IconKind::Print,
     .command = {"pageSetup", [] { return JsonValue{{"tab", "Sheet"}}; }}, .group = kPageSetup,
     .tooltip = "Print Titles", .opens_dialog = true},

    {.label = "Sheet Options|View", .icon = IconKind::Check, .command = {"view.gridlines", on},
     .shape = S::Check, .group = kSheetOptions, .line = 1, .checked = view_gridlines, .caption = kGridlinesCaption},
    {.label = "Print", .icon = IconKind::Check, .command = {"pageLayout.printGridlines", on},
     .shape = S::Check, .group = kSheetOptions, .line = 2, .checked = print_gridlines, .caption = kGridlinesCaption},
    {.label = "Sheet Options|View", .icon = IconKind::Check, .command = {"view.headings", on},
     .shape = S::Check, .group = kSheetOptions, .line = 1, .checked = view_headings, .caption = kHeadingsCaption},
    {.label = "Print", .icon = IconKind::Check, .command = {"pageLayout.printHeadings", on},
     .shape = S::Check, .group = kSheetOptions, .line = 2, .checked = print_headings, .caption = kHeadingsCaption},
    {.label = "Sheet\nRight-to-Left", .icon = IconKind::RightToLeft, .command = {"view.rightToLeft", on},
     .group = kSheetOptions, .tooltip = "Sheet Right-to-Left", .on_click = right_to_left_click,
     .outlined = right_to_left, .thin_outline = true, .badge = false},
};
// clang-format on

}  // namespace

std::span<const RibbonControl> page_layout_controls() noexcept { return kPageLayoutControls; }

void page_layout_tab_body(App& app) { draw_tab_controls(app, kPageLayoutControls); }

}  // namespace tabulon::ui
