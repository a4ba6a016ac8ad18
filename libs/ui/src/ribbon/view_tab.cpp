// The View tab: the sheet views, the show/hide checkboxes, zoom, freezing, and the interface
// settings (theme, animations, size, language). It reads the active sheet and the settings
// afresh every frame; a change shows once its command has run.
#include <imgui.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <string>

#include "fileview/fileview_pages.hpp"
#include "widgets/fileview_widgets.hpp"
#include "paint/ui_palette.hpp"
#include "ribbon/home_menus.hpp"
#include "ribbon/keytip_badges.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "ribbon/tab_body.hpp"
#include "sent/ribbon_sends.hpp"
#include "widgets/popup_bodies.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using S = ControlShape;

constexpr float kCaptionSize = 11.5f;

// The grid's size as it was last drawn; the usual window's before its first frame.
void zoom_to_selection(App& app, const RibbonControl&) {
  double width = 1200.0, height = 700.0;
  if (const std::optional<Rect>& grid = app.grid_panel.content_rect) {
    width = grid->width;
    height = grid->height;
  }
  // The row carries no fixed parameters because the size is only known at the moment of the click.
  // Before the grid has a content rectangle, the command goes out with 1200 by 700.
  app.dispatch(sent::zoom_to_selection(width, height));
}

// These values index kViewControls, so they must stand in the same order as its rows. kViewRows
// stays last because it serves as the row count; a new row needs an enumerator and a table entry
// at the same position.
enum ViewRow : std::size_t {
  kNormal, kPageBreakPreview, kPageLayout, kRuler, kGridlines, kFormulaBar, kHeadings,
  kZoom, kZoom100, kZoomToSelection, kFreezePanes, kNewWindow, kHideWindow, kUnhideWindow, kSwitchWindows, kTheme,
  kAnimations, kInterfaceSize, kLanguage, kViewRows
};

// Declared ahead because the table below stores its address, while the definition follows later in
// the same unnamed namespace.
void switch_windows_menu(App& app);

// clang-format off
// The letters of Freeze Panes' entries, which open its menu.
constexpr std::array<std::string_view, 3> kFreezeTargets = {"view.freezePanes", "view.freezeTopRow",
                                                            "view.freezeFirstColumn"};

// Check rows list a fixed "on": true, but a click on the box does not send it: send_toggle passes
// the state the user just chose. The fixed zoom parameters, by contrast, belong to the row that
// ribbon_view_tab hands to run_tab_control.
constexpr RibbonControl kViewControls[] = {
    {.label = "Normal", .icon = IconKind::NormalView, .command = {"view.normal"}},
    // These two keep their labels' line breaks in their tooltips.
    {.label = "Page Break\nPreview", .icon = IconKind::PageBreakPreview, .command = {"view.pageBreakPreview"},
     .tooltip = "Page Break\nPreview"},
    {.label = "Page\nLayout", .icon = IconKind::PageLayoutView, .command = {"view.pageLayout"},
     .tooltip = "Page\nLayout"},
    {.label = "Ruler", .icon = IconKind::Check, .command = {"view.ruler", [] { return JsonValue{{"on", true}}; }},
     .shape = S::Check},
    {.label = "Gridlines", .icon = IconKind::Check,
     .command = {"view.gridlines", [] { return JsonValue{{"on", true}}; }}, .shape = S::Check},
    {.label = "Formula Bar", .icon = IconKind::Check,
     .command = {"view.formulaBar", [] { return JsonValue{{"on", true}}; }}, .shape = S::Check,
     .answers_open_request = true},
    {.label = "Headings", .icon = IconKind::Check,
     .command = {"view.headings", [] { return JsonValue{{"on", true}}; }}, .shape = S::Check},
    {.label = "Zoom", .icon = IconKind::Zoom, .command = {"zoom"}, .tooltip = "Zoom\u2026", .opens_dialog = true},
    {.label = "100%", .icon = IconKind::Zoom, .command = {"view.zoom", [] { return JsonValue{{"percent", 100}}; }},
     .tooltip = "Zoom to 100%", .answers_open_request = true},
    {.label = "Zoom to\nSelection", .icon = IconKind::Zoom, .command = {"view.zoomToSelection"},
     .tooltip = "Zoom to Selection", .on_click = zoom_to_selection},
    {.label = "Freeze\nPanes", .icon = IconKind::FreezePanes, .command = {"view.freezePanes"},
     .tooltip = "Freeze Panes", .menu = ribbon::freeze_panes_menu, .keytip_targets = kFreezeTargets},
    {.label = "New\nWindow", .icon = IconKind::Book, .command = {"view.newWindow"},
     .tooltip = "Open a second window on this workbook"},
    {.label = "Hide", .icon = IconKind::Minus, .command = {"view.hideWindow"},
     .tooltip = "Hide the current window"},
    {.label = "Unhide", .icon = IconKind::Plus, .command = {"view.unhideWindow"},
     .tooltip = "Unhide the window hidden last"},
    {.label = "Switch\nWindows", .icon = IconKind::SheetList, .command = {"view.switchWindows"},
     .tooltip = "Switch to another open window", .menu = switch_windows_menu},
    {.label = "Display theme", .icon = IconKind::Theme,
     .command = {"view.theme", [] { return JsonValue{{"mode", "system"}}; }}, .shape = S::Combo},
    {.label = "Animations", .icon = IconKind::Check,
     .command = {"view.animations", [] { return JsonValue{{"on", true}}; }}, .shape = S::Check,
     .tooltip = "Glide the selection outline to the cell you move to instead of jumping there"},
    {.label = "Interface size", .icon = IconKind::Settings,
     .command = {"view.interfaceScale", [] { return JsonValue{{"percent", 100}}; }}, .shape = S::Combo},
    {.label = "Interface language", .icon = IconKind::Settings,
     .command = {"app.language.set", [] { return JsonValue{{"language", "en"}}; }}, .shape = S::Combo},
};
// Catches a row added or dropped on one side only. Two rows swapped still pass, and view_row would
// then return the wrong control, so check the order by eye.
static_assert(std::size(kViewControls) == kViewRows);
// clang-format on

const RibbonControl& view_row(ViewRow r) { return kViewControls[r]; }

// The open windows but the hidden ones, numbered from 1 as the title bar names them, the active
// one checked; a choice makes it the active window.
void switch_windows_menu(App& app) {
  const engine::Engine& engine = app.engine;
  const std::vector<std::size_t>& hidden = engine.windows.hidden;
  // Hidden windows are skipped but still counted, so numbers can have gaps: with three documents
  // and index 1 hidden, the entries start with 1 and 3. The index also goes into the command, so
  // it must stay the position in engine.documents.
  for (std::size_t index = 0; index < engine.documents.size(); ++index) {
    if (std::ranges::find(hidden, index) != hidden.end()) continue;
    const std::string label = std::to_string(index + 1) + " " + window_title(engine.documents[index]);
    const bool active = index == engine.active;
    ImGui::PushID(static_cast<int>(index));
    const bool chosen = ImGui::Selectable(label.c_str(), active, 0, ImVec2(kMenuItemWidth, kMenuItemHeight));
    ImGui::PopID();
    describe_control("menu item", label, true, active, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Choosing the window that is already active sends nothing. Selectable closes the popup it
    // sits in by default, so no explicit close is needed.
    if (chosen && !active) {
      SentCommand activate = sent::activate_window(index);
      app.dispatch(std::move(activate));
    }
  }
}

// What the tab shows of the active sheet; a sheet's defaults without one.
struct SheetView {
  // active_sheet_view fills these three by position. All are bool, so reordering them would
  // compile and silently swap what the tab shows.
  bool gridlines = true;
  bool headings = true;
  bool page_layout = false;
};

// Returns copied flags rather than a reference to the sheet, so the result stays usable whatever
// later happens to the document.
SheetView active_sheet_view(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return {};
  const model::Workbook& book = *(*doc)->workbook;
  // Also covers a workbook with no sheets, where index 0 is not below size 0; the defaults are
  // returned and nothing is indexed.
  if (book.active_sheet >= book.sheets.size()) return {};
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  // Any view other than PageLayout gives false, page break preview included, and that greys out
  // the Ruler box.
  return {sheet.show_gridlines, sheet.show_headings, sheet.view == model::ViewMode::PageLayout};
}

// A key-tip request the control answers in place of a drop-down: taken when it names the row.
bool take_request(App& app, const RibbonControl& control) {
  // A request naming another row is left pending, so the control it belongs to can still take it.
  if (!app.ribbon.pending_popup || *app.ribbon.pending_popup != control.command.id) return false;
  // Cleared before the caller acts, so one request runs once. Left in place, it would match again
  // on the next frame and flip the formula bar back and forth.
  app.ribbon.pending_popup.reset();
  return true;
}

// A checkbox bound to a copy of the value read this frame; true when the user changed it.
bool view_checkbox(App& app, const RibbonControl& control, bool& value, bool enabled = true) {
  const std::string label(tr(control.label));
  // The two-pointer form takes the exact range of the string_view, which need not end in a null
  // character.
  ImGui::PushID(control.label.data(), control.label.data() + control.label.size());
  ImGui::BeginDisabled(!enabled);
  // A disabled box reports no change, so callers can send on true without checking the enabled
  // state again.
  const bool changed = ImGui::Checkbox(label.c_str(), &value) && enabled;
  ImGui::EndDisabled();
  ImGui::PopID();
  // EndDisabled and PopID submit no item, so the last item is still the checkbox here and for the
  // hover test below.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  // The "%s" keeps a percent sign in a translated tooltip from being read as a format.
  if (!control.tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(tr(control.tooltip)).c_str());
  // On the frame of a click, value already holds the new state, so that is what gets described,
  // before the command has taken effect.
  describe_control("checkbox", label, enabled, value, lo, hi);
  // The badge area ends one frame height from the left edge, which is the width of the square box,
  // so the label does not shift the badge.
  draw_control_keytip(app, control, lo, ImVec2(lo.x + ImGui::GetFrameHeight(), hi.y));
  return changed;
}

void send_toggle(App& app, const RibbonControl& control, bool on) { app.dispatch(sent::switched(control.command, on)); }

void caption(std::string_view key) {
  const std::string text(tr(key));
  // The font is picked from the translated text, not the key. It may be null, in which case the
  // current font stays; the push and the pop must keep the same condition or ImGui's font stack is
  // left unbalanced.
  ImFont* font = font_for_text("ui", kCaptionSize, text);
  if (font) ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_Text, paint::UiPalette::current().text_muted);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
  if (font) ImGui::PopFont();
}

}  // namespace

std::span<const RibbonControl> view_controls() noexcept { return kViewControls; }

void view_ruler_gridlines_column(App& app, bool page_layout, bool gridlines) {
  begin_tab_column();
  // The engine stores whether the ruler is hidden and the box shows the opposite. With
  // ruler_hidden true the box is clear, and ticking it sends on = true.
  bool ruler = !app.engine.windows.ruler_hidden;
  if (view_checkbox(app, view_row(kRuler), ruler, page_layout)) send_toggle(app, view_row(kRuler), ruler);
  if (view_checkbox(app, view_row(kGridlines), gridlines)) send_toggle(app, view_row(kGridlines), gridlines);
  end_tab_column();
}

void view_formula_bar_headings_column(App& app, bool headings) {
  begin_tab_column();
  // Kept apart from formula_bar, which the checkbox may overwrite. A key-tip request carries no
  // state, so it sends the opposite of this value: a visible bar gets on = false.
  const bool shown = app.engine.prefs.formula_bar;
  bool formula_bar = shown;
  if (view_checkbox(app, view_row(kFormulaBar), formula_bar))
    send_toggle(app, view_row(kFormulaBar), formula_bar);
  else if (take_request(app, view_row(kFormulaBar)))
    send_toggle(app, view_row(kFormulaBar), !shown);
  if (view_checkbox(app, view_row(kHeadings), headings)) send_toggle(app, view_row(kHeadings), headings);
  end_tab_column();
}

void view_theme_column(App& app) {
  begin_tab_column();
  const std::string label(tr(view_row(kTheme).label));
  ImGui::TextUnformatted(label.c_str());
  // Following the system wins over the dark flag: with both set, the mode is "system", not "dark".
  const std::string_view mode = app.ui.system_theme ? "system" : app.ui.dark ? "dark" : "light";
  // Stays empty if no choice has the current mode as its value.
  std::string shown;
  for (const PickChoice& choice : theme_choices())
    if (choice.value == mode) shown = tr(choice.label);
  // EndCombo belongs inside the branch, since ImGui allows it only when the combo was actually
  // opened.
  if (backstage_combo("display_theme", view_row(kTheme).label, shown, 88.0f)) {
    theme_pick_list(mode, app);
    ImGui::EndCombo();
  }
  bool animations = app.ui.animations;
  if (view_checkbox(app, view_row(kAnimations), animations)) send_toggle(app, view_row(kAnimations), animations);
  end_tab_column();
}

void view_interface_size_column(App& app) {
  begin_tab_column();
  caption(view_row(kInterfaceSize).label);
  if (backstage_combo("ui_interface_size", view_row(kInterfaceSize).label, interface_size_label(app.ui.interface_scale),
                      120.0f)) {
    interface_size_pick_list(app.ui.interface_scale, app);
    ImGui::EndCombo();
  }
  end_tab_column();
}

void view_interface_language_column(App& app) {
  begin_tab_column();
  caption(view_row(kLanguage).label);
  // The language name is passed on without tr, unlike the theme's label, so it does not go through
  // the interface translation.
  if (backstage_combo("ui_language", view_row(kLanguage).label, std::string(native_language_name(app.ui.language)), 120.0f)) {
    language_pick_list(app.ui.language, app);
    ImGui::EndCombo();
  }
  end_tab_column();
}

void ribbon_view_tab(App& app) {
  // Read once, before any control is drawn, so the three sheet flags stay the same for the whole
  // frame even if a button further up sends a command.
  const SheetView view = active_sheet_view(app);
  for (const ViewRow r : {kNormal, kPageBreakPreview, kPageLayout}) tab_button(app, view_row(r));
  tab_separator();
  view_ruler_gridlines_column(app, view.page_layout, view.gridlines);
  ImGui::Dummy(ImVec2(6.0f, 1.0f));
  ImGui::SameLine();
  view_formula_bar_headings_column(app, view.headings);
  tab_separator();
  tab_button(app, view_row(kZoom));
  // The response is kept here because a click and a key-tip request must both lead to the same
  // single run below.
  const Response hundred = tab_large_button(app, view_row(kZoom100));
  // The request is taken even with a click in the same frame, so it never runs a second time.
  const bool requested = take_request(app, view_row(kZoom100));
  if (hundred.clicked || requested) run_tab_control(app, view_row(kZoom100));
  tab_button(app, view_row(kZoomToSelection));
  tab_separator();
  const RibbonControl& freeze = view_row(kFreezePanes);
  tab_button(app, freeze);
  tab_separator();
  tab_button(app, view_row(kNewWindow));
  begin_tab_column();
  tab_small_control(app, view_row(kHideWindow));
  tab_small_control(app, view_row(kUnhideWindow));
  end_tab_column();
  tab_button(app, view_row(kSwitchWindows));
  tab_separator();
  view_theme_column(app);
  tab_separator();
  view_interface_size_column(app);
  view_interface_language_column(app);
  // Ends the row of columns, so whatever is drawn after the tab starts below it.
  ImGui::NewLine();
}

}  // namespace tabulon::ui
