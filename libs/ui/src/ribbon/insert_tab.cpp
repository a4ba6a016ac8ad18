// The Insert tab: one table of controls in drawing order, laid out by the shared tab layout. The
// chart categories are small buttons in two lines, each opening its subtypes.
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "ribbon/home_menus.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using S = ControlShape;

// The first entry has a second role: `first_subtype` turns it into the parameters of the
// category's button, here type "column". Reordering a list therefore changes the button's
// parameters as well as the menu. One list may mix chart types, as this one does with "column" and
// "bar".
constexpr ribbon::ChartSubtype kColumnOrBar[] = {
    {"Clustered Column", "column", ""},       {"Stacked Column", "column", "stacked"},
    {"100% Stacked Column", "column", "stacked100"}, {"Clustered Bar", "bar", ""},
    {"Stacked Bar", "bar", "stacked"},
};
// Line with Markers and Stacked Line share the type "line" and differ only in the subtype, so both
// fields are needed to tell the entries apart.
constexpr ribbon::ChartSubtype kLineOrArea[] = {
    {"Line", "line", ""},         {"Line with Markers", "line", "markers"}, {"Stacked Line", "line", "stacked"},
    {"Area", "area", ""},         {"Stacked Area", "area", "stacked"},
};
constexpr ribbon::ChartSubtype kPieOrDoughnut[] = {{"Pie", "pie", ""}, {"Doughnut", "doughnut", ""}};
constexpr ribbon::ChartSubtype kScatterOrBubble[] = {
    {"Scatter", "scatter", ""}, {"Scatter with Lines", "scatter", "lines"}, {"Bubble", "bubble", ""}};
constexpr ribbon::ChartSubtype kStatistic[] = {{"Histogram", "histogram", ""}, {"Box & Whisker", "boxWhisker", ""}};
// The entries are separate chart types, not variants of one, and the button's parameters come from
// Treemap. A type added at the end shows up in the menu without any change to the button.
constexpr ribbon::ChartSubtype kHierarchy[] = {
    {"Treemap", "treemap", ""}, {"Sunburst", "sunburst", ""}, {"Waterfall", "waterfall", ""},
    {"Funnel", "funnel", ""},   {"Radar", "radar", ""},       {"Stock", "stock", ""},
    {"Combo", "combo", ""},
};

// The chart a recommendation made: a whole number from 0 below 2^32; anything else selects none.
std::optional<std::uint32_t> recommended_chart(const JsonValue& result) {
  // The result may be any JSON value, so its shape is checked before the lookup, and a missing or
  // non-integer "chart" ends here too. A value such as 7.0 is stored as a float and selects
  // nothing.
  if (!result.is_object()) return std::nullopt;
  const auto chart = result.find("chart");
  if (chart == result.end() || !chart->is_number_integer()) return std::nullopt;
  // Signed and unsigned integers are stored differently, and each is read in its own 64-bit type
  // so that the range check sees the full value.
  if (chart->is_number_unsigned()) {
    const auto id = chart->get<std::uint64_t>();
    // Checked before the cast, which would keep only the low 32 bits: 4294967296 would become 0
    // and select an unrelated chart, while 4294967295 is still accepted.
    if (id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(id);
  }
  const auto id = chart->get<std::int64_t>();
  // The lower bound matters as much as the upper one, because -1 cast to 32 unsigned bits would
  // become 4294967295. A non-negative number can also arrive here when it was stored from a signed
  // C++ integer.
  if (id < 0 || id > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

// Switches the sheet to the Page Layout view, where the header is edited; a sheet already
// there is left as it is.
void header_footer_click(App& app, const RibbonControl& control) {
  auto doc = app.engine.active_document();
  // Without an active document the click does nothing; the dereferences below depend on this test.
  if (!doc) return;
  const model::Workbook& book = *(*doc)->workbook;
  // Guards the index below. A workbook without sheets also returns here, since an `active_sheet`
  // of 0 is not below a size of 0.
  if (book.active_sheet >= book.sheets.size()) return;
  // The id comes from the clicked row, "view.pageLayout" for Header & Footer, so the command is
  // spelled only in the table.
  if (book.sheets[book.active_sheet]->view != model::ViewMode::PageLayout)
    app.dispatch(control.command.id);
}

// Gives a category button the parameters of its list's first entry; for `kScatterOrBubble` the
// type is "scatter". The list must not be empty, because `front()` on an empty span is undefined.
JsonValue first_subtype(std::span<const ribbon::ChartSubtype> subtypes) {
  return JsonValue{{"type", std::string(subtypes.front().type)}, {"subtype", std::string(subtypes.front().subtype)}};
}

// Key-tip targets can differ from the row's own command: Pictures runs "insert.picture", but its
// target is the dialog "dialog:insertPicture". The prefix is the one `borders_menu` puts before
// dialog ids. At namespace scope the arrays live as long as the table that refers to them.
constexpr std::array<std::string_view, 1> kPictureTargets = {"dialog:insertPicture"};
constexpr std::array<std::string_view, 1> kShapeTargets = {"insert.shape"};
constexpr std::array<std::string_view, 1> kIconTargets = {"insert.icons"};
constexpr std::array<std::string_view, 1> kSparklineTargets = {"dialog:sparkline"};

constexpr const char* kTables = "Tables";
constexpr const char* kIllustrations = "Illustrations";
// The six category rows share the command id "insert.chart", so each sets its own `menu_request`,
// such as "insert.chart.pie", to be told apart. Their menus are small lambdas because a menu
// function receives only the `App`, and the lambda supplies the category's list. The list appears
// twice in a row, for the parameters and for the menu, and both must name the same one.
constexpr const char* kCharts = "Charts";
constexpr const char* kFilters = "Filters";
constexpr const char* kSparklines = "Sparklines";
constexpr const char* kControls = "Controls";
// The Link row uses two spellings: "insertLink" is the dialog its command opens, "insert.link" the
// name given for the tooltip's key chord. Comment passes `threaded` as true with its dialog.
constexpr const char* kLinks = "Links";
constexpr const char* kText = "Text";

// clang-format off
const RibbonControl kInsertControls[] = {
    {.label = "PivotTable", .icon = IconKind::PivotTable, .command = {"insert.pivotTable"}, .group = kTables},
    {.label = "Table", .icon = IconKind::Table, .command = {"insert.table"}, .group = kTables,
     .tooltip = "Table (\u2318T)"},

    {.label = "Pictures", .icon = IconKind::Picture, .command = {"insert.picture"}, .group = kIllustrations,
     .tooltip = "Insert a picture", .menu = ribbon::picture_menu, .keytip_targets = kPictureTargets},
    {.label = "Shapes", .icon = IconKind::Shapes, .command = {"insert.shape", [] { return JsonValue{{"kind", "rectangle"}}; }},
     .group = kIllustrations, .menu = ribbon::shapes_menu, .keytip_targets = kShapeTargets},
    {.label = "Icons", .icon = IconKind::Symbol, .command = {"insert.icons"}, .group = kIllustrations,
     .tooltip = "Insert an icon", .menu = ribbon::icons_menu, .keytip_targets = kIconTargets},

    {.label = "Recommended\nCharts", .icon = IconKind::Chart, .command = {"recommendedCharts"},
     .group = kCharts, .opens_dialog = true},
    {.label = "Column or Bar", .icon = IconKind::ColumnChart, .command = {"insert.chart", [] { return first_subtype(kColumnOrBar); }},
     .shape = S::Small, .group = kCharts, .line = 0,
     .menu = [](App& a) { ribbon::chart_subtype_menu(a, kColumnOrBar); }, .menu_request = "insert.chart.column"},
    {.label = "Line or Area", .icon = IconKind::LineChart, .command = {"insert.chart", [] { return first_subtype(kLineOrArea); }},
     .shape = S::Small, .group = kCharts, .line = 0,
     .menu = [](App& a) { ribbon::chart_subtype_menu(a, kLineOrArea); }, .menu_request = "insert.chart.line"},
    {.label = "Pie or Doughnut", .icon = IconKind::PieChart, .command = {"insert.chart", [] { return first_subtype(kPieOrDoughnut); }},
     .shape = S::Small, .group = kCharts, .line = 0,
     .menu = [](App& a) { ribbon::chart_subtype_menu(a, kPieOrDoughnut); }, .menu_request = "insert.chart.pie"},
    {.label = "Scatter or Bubble", .icon = IconKind::Scatter, .command = {"insert.chart", [] { return first_subtype(kScatterOrBubble); }},
     .shape = S::Small, .group = kCharts, .line = 1,
     .menu = [](App& a) { ribbon::chart_subtype_menu(a, kScatterOrBubble); }, .menu_request = "insert.chart.scatter"},
    {.label = "Statistic", .icon = IconKind::Chart, .command = {"insert.chart", [] { return first_subtype(kStatistic); }},
     .shape = S::Small, .group = kCharts, .line = 1,
     .menu = [](App& a) { ribbon::chart_subtype_menu(a, kStatistic); }, .menu_request = "insert.chart.statistic"},
    {.label = "Hierarchy & more", .icon = IconKind::Theme, .command = {"insert.chart", [] { return first_subtype(kHierarchy); }},
     .shape = S::Small, .group = kCharts, .line = 1,
     .menu = [](App& a) { ribbon::chart_subtype_menu(a, kHierarchy); }, .menu_request = "insert.chart.hierarchy"},

    // The key-tip table has letters for these two, yet their buttons show no badge.
    {.label = "Slicer", .icon = IconKind::Filter, .command = {"insert.slicer"}, .group = kFilters,
     .tooltip = "Insert a slicer to filter a table", .badge = false},
    {.label = "Sparklines", .icon = IconKind::Sparklines, .command = {"sparkline"},
     .group = kSparklines, .opens_dialog = true, .menu = ribbon::sparklines_menu, .keytip_targets = kSparklineTargets},
    {.label = "Checkbox", .icon = IconKind::Checkbox, .command = {"insert.checkbox"}, .group = kControls,
     .tooltip = "Insert checkboxes in the selected cells", .badge = false},

    {.label = "Link", .icon = IconKind::Link, .command = {"insertLink"}, .group = kLinks,
     .tooltip = "Insert Link (\u2318K)", .tooltip_chord = "insert.link", .opens_dialog = true},
    {.label = "Comment", .icon = IconKind::Comment,
     .command = {"comment", [] { return JsonValue{{"threaded", true}}; }}, .group = kLinks, .tooltip = "New Comment",
     .opens_dialog = true},

    {.label = "Text\nBox", .icon = IconKind::TextBox, .command = {"insert.textBox"}, .group = kText},
    {.label = "Header &\nFooter", .icon = IconKind::Header, .command = {"view.pageLayout"},
     .group = kText, .on_click = header_footer_click, .keytip_target = "dialog:headerFooter"},
    {.label = "Symbol", .icon = IconKind::Symbol, .command = {"insert.symbol"},
     .group = kText, .menu = ribbon::symbol_menu},
};
// clang-format on

}  // namespace

// A view of the static table, valid for the life of the program; `insert_tab_body` draws the same
// rows, so the two cannot drift apart.
std::span<const RibbonControl> insert_controls() noexcept { return kInsertControls; }

void insert_tab_body(App& app) { draw_tab_controls(app, kInsertControls); }

// Makes the file-local check callable from other files; an empty optional means the result named
// no usable chart, so test it before use, as 0 is a valid id.
std::optional<std::uint32_t> recommended_chart_of(const JsonValue& result) { return recommended_chart(result); }

}  // namespace tabulon::ui
