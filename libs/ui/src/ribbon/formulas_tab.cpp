// The Formulas tab: Insert Function, AutoSum, the function library's seven lists, names,
// auditing, checking, the Watch Window and calculation. The tracing buttons keep their
// result as the arrows the grid draws; the key tips of the same commands only run them.
#include <imgui.h>

#include <array>

#include <cfloat>
#include <string>

#include "panes/popup_lists.hpp"
#include "ribbon/header_footer_tab.hpp"
#include "ribbon/home_menus.hpp"
#include "ribbon/keytip_badges.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "ribbon/tab_body.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using S = ControlShape;

constexpr float kFunctionListMaxHeight = 420.0f;

// A trace that succeeds replaces the arrows, which stay on the cell traced; one that fails
// keeps them and says nothing.
void trace(App& app, const RibbonControl& control) {
  auto doc = app.engine.active_document();
  if (!doc) return;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet >= book.sheets.size()) return;
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  // Sheet and cell are taken before the command runs, so the arrows stay tied to the cell that was
  // traced even if the command moves the selection. The arrows value is empty until the result is
  // in.
  TraceArrows traced{sheet.identity, sheet.name, (*doc)->selection.active, JsonValue()};
  auto result = app.run_command(control.command.id, JsonValue::object());
  if (!result) return;
  traced.arrows = std::move(*result);
  app.grid_panel.trace_arrows = std::move(traced);
}

void remove_arrows(App& app, const RibbonControl&) { app.grid_panel.trace_arrows.reset(); }

// Names the pane in the one task_pane field, so it takes the place of whatever pane was named
// there. A second click writes the same value and does not toggle it.
void watch_window(App& app, const RibbonControl&) { app.panes.task_pane = "watch"; }

// The active workbook's names (not the hidden ones, which hold the program's own data); a pick
// continues the entry being typed with the name, or starts one "=name". Without names the
// menu holds one greyed entry saying so.
void paste_name_menu(App& app) {
  auto doc = app.engine.active_document();
  // No open document gives an empty list, which ends in the same greyed entry as a workbook
  // without visible names.
  const std::vector<std::string> names = doc ? visible_names(*(*doc)->workbook) : std::vector<std::string>{};
  if (names.empty()) {
    const std::string none(tr("No names defined"));
    note_drawn_text(none);
    // The "%s" matters: a percent sign in a translation would otherwise be read as a format.
    ImGui::TextDisabled("%s", none.c_str());
    describe_control("menu item", none, false, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    return;
  }
  for (const std::string& name : names) {
    if (!menu_item_entry(name)) continue;
    ImGui::CloseCurrentPopup();
    use_name_in_formula(app, name);
    // Leaves after the first pick, so one frame adds at most one name to the formula. The name
    // stays valid meanwhile, since it lives in the local list and not in the workbook.
    return;
  }
}

void calculation_options_menu(App& app) { menu_items(app, ribbon::menu_list(ribbon::Menu::CalculationOptions)); }

// Indexes into kFormulasControls, so the order here has to match the rows there one for one:
// kTracePrecedents is 8 and picks the ninth row. kFormulasRows comes last and counts the 16 rows.
enum FormulasRow : std::size_t {
  kInsertFunction, kAutoSum, kNameManager, kWatchWindow, kCalculationOptions,
  kDefineName, kUseInFormula, kCreateFromSelection,
  kTracePrecedents, kTraceDependents, kRemoveArrows,
  kShowFormulas, kErrorChecking, kEvaluateFormula,
  kCalculateNow, kCalculateSheet, kFormulasRows
};

// clang-format off
// A row without key tip shows no badge: the tracing buttons and the Watch Window, whose key
// tips run their commands without the buttons.
// Use in Formula's letters lead to Paste Names, the entry of its menu they run.
constexpr std::array<std::string_view, 1> kPasteNameTargets = {"formulas.pasteName"};

constexpr RibbonControl kFormulasControls[] = {
    {.label = "Insert\nFunction", .icon = IconKind::InsertFunction, .command = {"insertFunction"},
     .tooltip = "Insert Function (\u21e7F3)", .tooltip_chord = "formulas.insertFunction", .opens_dialog = true},
    {.label = "AutoSum", .icon = IconKind::Sum, .command = {"formulas.autoSum"}},
    {.label = "Name\nManager", .icon = IconKind::DefineName, .command = {"nameManager"}, .tooltip = "Name Manager",
     .opens_dialog = true},
    {.label = "Watch\nWindow", .icon = IconKind::Search, .command = {"watch"}, .tooltip = "Watch Window",
     .opens_dialog = true, .on_click = watch_window},
    {.label = "Calculation\nOptions", .icon = IconKind::Calculator,
     .command = {"formulas.calculationOptions", [] { return JsonValue{{"mode", "automatic"}}; }},
     .tooltip = "Calculation Options", .menu = calculation_options_menu},

    {.label = "Define Name", .icon = IconKind::DefineName, .command = {"defineName"},
     .shape = S::Small, .opens_dialog = true},
    {.label = "Use in Formula", .icon = IconKind::Formula, .command = {"formulas.useInFormula"},
     .shape = S::Small, .menu = paste_name_menu, .keytip_targets = kPasteNameTargets},
    {.label = "Create from Selection", .icon = IconKind::Table, .command = {"formulas.createFromSelection"},
     .shape = S::Small},

    {.label = "Trace Precedents", .icon = IconKind::Trace, .command = {"formulas.tracePrecedents"},
     .shape = S::Small, .on_click = trace, .badge = false},
    {.label = "Trace Dependents", .icon = IconKind::Trace, .command = {"formulas.traceDependents"},
     .shape = S::Small, .on_click = trace, .badge = false},
    {.label = "Remove Arrows", .icon = IconKind::Clear, .command = {"formulas.removeArrows"},
     .shape = S::Small, .on_click = remove_arrows, .badge = false},

    {.label = "Show Formulas", .icon = IconKind::Formula, .command = {"formulas.showFormulas"},
     .shape = S::Small, .tooltip = "Show Formulas (\u2303`)"},
    {.label = "Error Checking", .icon = IconKind::Validation, .command = {"errorChecking"},
     .shape = S::Small, .opens_dialog = true},
    {.label = "Evaluate Formula", .icon = IconKind::Calculator, .command = {"evaluateFormula"},
     .shape = S::Small, .opens_dialog = true},

    {.label = "Calculate Now", .icon = IconKind::Calculator, .command = {"formulas.calculateNow"},
     .shape = S::Small, .tooltip = "Calculate Now (F9)"},
    {.label = "Calculate Sheet", .icon = IconKind::Sheet, .command = {"formulas.calculateSheet"},
     .shape = S::Small, .tooltip = "Calculate Sheet (\u21e7F9)"},
};
// Catches a row added or removed on one side. It compares counts, so two rows swapped in the table
// still compile and put each under the other's name.
static_assert(std::size(kFormulasControls) == kFormulasRows);

// Each row gives the button's label, the category passed to function_category_menu and the id.
// Label and category can differ: More Functions opens "Statistical". The id names the popup,
// matches key-tip requests and marks the open list, so it has to be unique among the seven.
constexpr FunctionLibraryRow kFunctionLibrary[] = {
    {"Financial", "Financial", "formulas.financial"},
    {"Logical", "Logical", "formulas.logical"},
    {"Text", "Text", "formulas.text"},
    {"Date &\nTime", "DateTime", "formulas.dateTime"},
    {"Lookup &\nReference", "Lookup", "formulas.lookup"},
    {"Math &\nTrig", "MathTrig", "formulas.mathTrig"},
    {"More\nFunctions", "Statistical", "formulas.moreFunctions"},
};
// clang-format on

const RibbonControl& formulas_row(FormulasRow r) { return kFormulasControls[r]; }

void use_in_formula(App& app) { tab_small_control(app, formulas_row(kUseInFormula)); }

// A function-library button: a key-tip request for its id opens the list even when a click
// would have closed it; otherwise a click toggles it.
void function_library_button(App& app, const FunctionLibraryRow& library) {
  const std::string popup = "fnlib_" + std::string(library.id);
  const Response r = ribbon_large_button(IconKind::Formula, library.label, library.label, true);
  // ImGui closes a popup when the mouse is pressed outside it, but the click counts at release,
  // when the popup is already gone. So the press records whether this list was showing. It has to
  // be read here, before the failed BeginPopup below clears function_list_shown.
  if (ImGui::IsItemActivated()) app.ribbon.function_list_open_at_press = app.ribbon.function_list_shown == library.id;
  // With the list open, a press sets the flag and closes the popup; at release the flag makes
  // was_open true, so the list stays closed. Without the flag the same click would open it again.
  const bool was_open = ImGui::IsPopupOpen(popup.c_str()) || (r.clicked && app.ribbon.function_list_open_at_press);
  if (app.keytips.typed)
    if (const std::optional<std::string> keys = keytip_remaining_keys(*app.keytips.typed, library.id))
      draw_keytip_badge(app, *keys, (r.min.x + r.max.x) / 2.0f, r.max.y);
  ImGui::SameLine();
  const bool requested = app.ribbon.pending_popup && *app.ribbon.pending_popup == library.id;
  // The request is used up once read, or the list would be opened again in the frames that follow.
  if (requested) app.ribbon.pending_popup.reset();
  if (requested || (r.clicked && !was_open)) {
    ImGui::OpenPopup(popup.c_str());
    // Applies to the next window begun, here the popup, and puts it 2 pixels under the button's
    // lower left corner. It is set in the opening frame, not while the list stays open.
    ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y + 2.0f));
    app.ribbon.popup_frames = 2;
  }
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, kFunctionListMaxHeight));
  if (!ImGui::BeginPopup(popup.c_str())) {
    // The seven buttons share this field. Without the comparison, a closed list drawn after the
    // open one would wipe out its mark.
    if (app.ribbon.function_list_shown == library.id) app.ribbon.function_list_shown.reset();
    return;
  }
  app.ribbon.function_list_shown = std::string(library.id);
  if (r.clicked && was_open && !requested) ImGui::CloseCurrentPopup();
  app.editing.keys_used_in_frame = ImGui::GetFrameCount();
  function_category_menu(app, library.category);
  ImGui::EndPopup();
}

// Button, badge and menu are drawn in separate steps that share one response. Its rectangle
// centres the badge on the button's lower edge: from x 100 to 160 the badge stands at 130.
// control_menu gets the same response, and with it the click.
void calculation_options(App& app) {
  const RibbonControl& control = formulas_row(kCalculationOptions);
  const Response r = ribbon_large_button(control.icon, control.label, control.tooltip, true);
  if (app.keytips.typed) {
    constexpr std::string_view kTargets[] = {"formulas.calculationOptions"};
    for (const std::string& keys : keytip_badges(*app.keytips.typed, kTargets))
      draw_keytip_badge(app, keys, (r.min.x + r.max.x) / 2.0f, r.max.y);
  }
  ImGui::SameLine();
  control_menu(app, control, r);
}

}  // namespace

std::span<const RibbonControl> formulas_controls() noexcept { return kFormulasControls; }
std::span<const FunctionLibraryRow> function_library_rows() noexcept { return kFunctionLibrary; }

// begin_tab_column and end_tab_column enclose the controls and have to stay paired. The order of
// the calls between them is the order in which the controls are drawn.
void formulas_names_column(App& app) {
  begin_tab_column();
  tab_small_control(app, formulas_row(kDefineName));
  use_in_formula(app);
  tab_small_control(app, formulas_row(kCreateFromSelection));
  end_tab_column();
}

void formulas_auditing_column(App& app) {
  begin_tab_column();
  for (const FormulasRow r : {kTracePrecedents, kTraceDependents, kRemoveArrows}) tab_small_control(app, formulas_row(r));
  end_tab_column();
}

void formulas_checking_column(App& app) {
  begin_tab_column();
  for (const FormulasRow r : {kShowFormulas, kErrorChecking, kEvaluateFormula}) tab_small_control(app, formulas_row(r));
  end_tab_column();
}

void formulas_calculation_column(App& app) {
  begin_tab_column();
  for (const FormulasRow r : {kCalculateNow, kCalculateSheet}) tab_small_control(app, formulas_row(r));
  end_tab_column();
}

// The calls run in the order of appearance, which is not the table's: Name Manager is row 2 but
// follows the seven library buttons. Moving a button means moving its call; the table and
// FormulasRow can stay as they are.
void ribbon_formulas_tab(App& app) {
  tab_button(app, formulas_row(kInsertFunction));
  // AutoSum shows the chevron of its Home twin but sums at once.
  if (tab_large_button(app, formulas_row(kAutoSum), true).clicked) run_tab_control(app, formulas_row(kAutoSum));
  for (const FunctionLibraryRow& library : kFunctionLibrary) function_library_button(app, library);
  tab_separator();
  tab_button(app, formulas_row(kNameManager));
  formulas_names_column(app);
  tab_separator();
  formulas_auditing_column(app);
  formulas_checking_column(app);
  tab_button(app, formulas_row(kWatchWindow));
  tab_separator();
  calculation_options(app);
  formulas_calculation_column(app);
  ImGui::NewLine();
}

}  // namespace tabulon::ui
