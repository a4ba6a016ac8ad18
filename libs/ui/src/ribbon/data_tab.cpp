// The Data tab: getting data, sorting and filtering, the data tools, what-if analysis, the
// outline and the analysis add-ins. It reads no workbook state: the commands refuse what does
// not apply.
#include <array>

#include "ribbon/home_menus.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using S = ControlShape;

// A file is picked first, the same way the File view's Open picks one.
void open_picker(App& app, const RibbonControl&) { app.open_dialog("open", engine::JsonValue::object()); }

// Key-tip targets of the Data Validation button: the dialog, written with a "dialog:" prefix that
// the row's own command lacks, and two plain commands. The size is spelled out, so a fourth entry
// without a larger count fails to compile, while removing one without lowering the count leaves an
// empty target at the end.
constexpr std::array<std::string_view, 3> kValidationTargets = {"dialog:dataValidation", "data.circleInvalid",
                                                                "data.validation"};
// Targets of What-If Analysis, here three dialogs. Its row also sets keytip_each, which the Data
// Validation row does not, and its own command is the first of these without the prefix.
constexpr std::array<std::string_view, 3> kWhatIfTargets = {"dialog:goalSeek", "dialog:scenarioManager",
                                                            "dialog:dataTable"};

// The group names are constants so that the rows of one group carry exactly the same text; a name
// typed separately in each row could drift by a letter and no longer match.
constexpr const char* kGet = "Get Data";
// The small rows of this group count their lines twice: 0 and 1 for the two sort orders, then 0, 1
// and 2 for Clear, Reapply and Advanced. A line number alone therefore does not identify a row
// within the group.
constexpr const char* kSort = "Sort & Filter";
constexpr const char* kTools = "Data Tools";
constexpr const char* kForecast = "Forecast";
constexpr const char* kOutline = "Outline";
constexpr const char* kAnalysis = "Analysis";
// A group of its own with Solver as its one row, apart from Data Analysis under kAnalysis.
constexpr const char* kSolver = "Solver";

// clang-format off
const RibbonControl kDataControls[] = {
    {.label = "Get Data\n(Text/CSV)", .icon = IconKind::Open, .command = {"data.getData"}, .group = kGet,
     .tooltip = "Import a text or CSV file", .on_click = open_picker},

    {.label = "Sort A to Z", .icon = IconKind::SortAscending, .command = {"data.sortAscending"},
     .shape = S::Small, .group = kSort, .line = 0},
    {.label = "Sort Z to A", .icon = IconKind::SortDescending, .command = {"data.sortDescending"},
     .shape = S::Small, .group = kSort, .line = 1},
    {.label = "Sort", .icon = IconKind::SortFilter, .command = {"sort"}, .group = kSort, .tooltip = "Custom Sort",
     .opens_dialog = true},
    {.label = "Filter", .icon = IconKind::Filter, .command = {"data.filter"}, .group = kSort,
     .tooltip = "Filter (\u2318\u21e7F)"},
    {.label = "Clear", .icon = IconKind::Clear, .command = {"data.clearFilter"}, .shape = S::Small, .group = kSort,
     .line = 0, .tooltip = "Clear Filter", .show_label = true},
    {.label = "Reapply", .icon = IconKind::Redo, .command = {"data.reapply"},
     .shape = S::Small, .group = kSort, .line = 1, .show_label = true},
    {.label = "Advanced\u2026", .icon = IconKind::Filter, .command = {"advancedFilter"}, .shape = S::Small,
     .group = kSort, .line = 2, .tooltip = "Advanced Filter", .opens_dialog = true, .show_label = true},

    {.label = "Text to\nColumns", .icon = IconKind::TextToColumns, .command = {"textToColumns"}, .group = kTools,
     .tooltip = "Text to Columns", .opens_dialog = true},
    {.label = "Flash\nFill", .icon = IconKind::Fill, .command = {"edit.flashFill"}, .group = kTools,
     .tooltip = "Flash Fill (\u2318E)"},
    {.label = "Remove\nDuplicates", .icon = IconKind::RemoveDuplicates, .command = {"removeDuplicates"},
     .group = kTools, .opens_dialog = true},
    {.label = "Data\nValidation", .icon = IconKind::Validation, .command = {"dataValidation"},
     .group = kTools, .opens_dialog = true, .menu = ribbon::data_validation_menu, .keytip_targets = kValidationTargets},

    {.label = "What-If\nAnalysis", .icon = IconKind::Calculator, .command = {"goalSeek"},
     .group = kForecast, .opens_dialog = true, .menu = ribbon::what_if_menu, .keytip_targets = kWhatIfTargets,
     .keytip_each = true},
    // The key-tip table lists letters for the forecast and the detail commands; no badge shows them.
    {.label = "Forecast\nSheet", .icon = IconKind::LineChart, .command = {"forecastSheet"}, .group = kForecast,
     .tooltip = "Forecast Sheet", .opens_dialog = true, .badge = false},

    {.label = "Group", .icon = IconKind::Group, .command = {"data.group"}, .shape = S::Small,
     .group = kOutline, .line = 0, .show_label = true},
    {.label = "Ungroup", .icon = IconKind::Ungroup, .command = {"data.ungroup"},
     .shape = S::Small, .group = kOutline, .line = 1, .show_label = true},
    {.label = "Subtotal", .icon = IconKind::Subtotal, .command = {"subtotal"}, .shape = S::Small,
     .group = kOutline, .line = 2, .opens_dialog = true, .show_label = true},
    {.label = "Show Detail", .icon = IconKind::Plus, .command = {"data.showDetail"}, .shape = S::Small,
     .group = kOutline, .line = 0, .show_label = true, .badge = false},
    {.label = "Hide Detail", .icon = IconKind::Minus, .command = {"data.hideDetail"}, .shape = S::Small,
     .group = kOutline, .line = 1, .show_label = true, .badge = false},

    {.label = "Data\nAnalysis", .icon = IconKind::ColumnChart, .command = {"analysisToolPak"},
     .group = kAnalysis, .opens_dialog = true, .badge = false},
    {.label = "Solver", .icon = IconKind::Calculator, .command = {"solver"}, .group = kSolver,
     .opens_dialog = true, .badge = false},
};
// clang-format on

}  // namespace

// The span views the static table and copies nothing, so it stays valid for the whole run and
// shows callers the same rows that data_tab_body draws.
std::span<const RibbonControl> data_controls() noexcept { return kDataControls; }

// Labels, commands, menus and key-tip targets come from the table's rows, so a control is added or
// changed there and not here.
void data_tab_body(App& app) { draw_tab_controls(app, kDataControls); }

}  // namespace tabulon::ui
