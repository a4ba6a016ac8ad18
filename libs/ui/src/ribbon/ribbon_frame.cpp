// The ribbon's frame: the tab strip with the File button, and below it, unless the ribbon is
// collapsed, the card holding the active tab's body.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "widgets/frame_band.hpp"
#include "paint/ui_palette.hpp"
#include "ribbon/keytip_badges.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// Draws the ribbon once per frame from ribbon_panel, which settles the active tab, opens the top
// panel and hands one collapsed flag down to ribbon_frame for the strip and the card. Tabs write
// the chosen name and the new collapsed flag into `app.ui`. The strip runs before the body, so
// with the card open a newly picked tab's body shows in the same frame, while collapsing or
// expanding waits for the next. The body's width test sets `app.ribbon.card_scrolls`, which sizes
// both panel and card in later frames.
constexpr float kExpandedHeight = 126.0f;
constexpr float kCollapsedHeight = 34.0f;
constexpr float kStripHeight = 32.0f;
constexpr float kTabHeight = 30.0f;
// Strip 32 and card 88 make 120, so the expanded panel's 126 leaves 6 below the card; changing
// either one means changing the panel height with it.
constexpr float kCardHeight = 88.0f;
constexpr float kFileFontSize = 13.5f;
// The card's sideways scroll bar, shown only when the tab's body is wider than the card.
constexpr float kCardScrollbar = 12.0f;
constexpr float kTabFontSize = 13.5f;

// One tab of the strip. `start_collapsed` is the collapsed flag as the frame began.
void strip_tab(App& app, std::string_view name, bool contextual, bool start_collapsed) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  // The state holds the tab's English name, so this comparison and the widget id survive a change
  // of interface language; only `label` is translated.
  const bool active = app.ui.ribbon_tab == name;
  const std::string label(tr(name));
  ImFont* font = font_for_text(active ? "ui-bold" : "ui", kTabFontSize, label);
  const float label_width = font ? font->CalcTextSizeA(kTabFontSize, 1e9f, 0.0f, label.c_str()).x : 0.0f;
  const std::string id = "##tab_" + std::string(name);
  ImGui::InvisibleButton(id.c_str(), ImVec2(label_width + 22.0f, kTabHeight));
  const bool hovered = ImGui::IsItemHovered();
  const bool double_click = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  // The second press of a double click also counts as a click on the item. Without this exclusion
  // the click branch would run again and overwrite `collapsed_before_click`.
  const bool clicked = !double_click && ImGui::IsItemClicked(ImGuiMouseButton_Left);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (hovered && !active) draw.AddRectFilled(ImVec2(lo.x + 2.0f, lo.y + 4.0f), ImVec2(hi.x - 2.0f, hi.y - 4.0f), palette.hover_fill, 5.0f);
  const ImU32 color = contextual ? palette.accent : active ? palette.text : palette.text_muted;
  if (font) {
    const ImVec2 extent = font->CalcTextSizeA(kTabFontSize, 1e9f, 0.0f, label.c_str());
    draw.AddText(font, kTabFontSize, ImVec2((lo.x + hi.x - extent.x) / 2.0f, (lo.y + hi.y - extent.y) / 2.0f), color,
                 label.c_str());
  }
  if (active) {
    // A label 12 wide gets a bar of 20, one 70 wide a bar of 40.
    const float bar = std::clamp(label_width, 20.0f, 40.0f);
    const float mid = (lo.x + hi.x) / 2.0f;
    draw.AddRectFilled(ImVec2(mid - bar / 2.0f, hi.y - 4.5f), ImVec2(mid + bar / 2.0f, hi.y - 1.5f), palette.accent, 2.0f);
  }
  describe_control("tab", label, true, active, lo, hi);
  draw_tab_keytip(app, name, lo, hi);
  if (clicked) {
    // Remembered for the double click this click may begin: it toggles from the state before it.
    app.ribbon.collapsed_before_click = start_collapsed;
    // Picking another tab, or any tab of a collapsed ribbon, opens the card; a click on the active
    // tab of an open ribbon collapses it.
    if (!active || start_collapsed) {
      app.ui.ribbon_tab = std::string(name);
      app.ui.ribbon_collapsed = false;
    } else {
      app.ui.ribbon_collapsed = true;
    }
  } else if (double_click) {
    app.ui.ribbon_tab = std::string(name);
    // The first press has already changed the flag, so the toggle starts from the saved one. On
    // the active tab of an open ribbon the first press saves false and collapses, and the second
    // sets !false, so it stays collapsed instead of springing open.
    app.ui.ribbon_collapsed = !app.ribbon.collapsed_before_click;
  }
}

void ribbon_tab_strip(App& app, bool start_collapsed) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 2.0f));
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (kStripHeight - kTabHeight) / 2.0f);
  ImGui::Dummy(ImVec2(8.0f, kTabHeight));
  ImGui::SameLine();
  file_button(app);
  const std::vector<std::string> contextual = ribbon_contextual_tabs(app);
  for (const RibbonTab& tab : ribbon_tabs()) {
    // Contextual rows are drawn by the loop below, from the names that apply this frame.
    if (tab.contextual) continue;
    ImGui::SameLine();
    strip_tab(app, tr(Language::English, tab.label), false, start_collapsed);
  }
  for (const std::string& name : contextual) {
    ImGui::SameLine();
    strip_tab(app, name, true, start_collapsed);
  }
  ImGui::PopStyleVar();
}

void draw_controls(App& app, const RibbonTab& tab) {
  for (const RibbonControl& control : tab.controls) {
    const Response r = ribbon_large_button(control.icon, control.label, control.label, control.menu != nullptr);
    if (control.menu)
      control_menu(app, control, r);
    else if (r.clicked)
      app.dispatch(control.command);
    ImGui::SameLine();
  }
}

// The active tab's body; a name without a row draws Home's.
void ribbon_tab_body(App& app) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 2.0f));
  const RibbonTab* tab = ribbon_tab_named(app.ui.ribbon_tab);
  // front() is Home only because Home is the table's first row. The unknown name stays in the
  // state, so no tab of the strip is drawn active meanwhile.
  if (tab == nullptr) tab = &ribbon_tabs().front();
  if (tab->body)
    tab->body(app);
  else
    draw_controls(app, *tab);
  ImGui::PopStyleVar();
}

void ribbon_frame(App& app, bool collapsed) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  // Read before the strip moves the cursor; the card is placed from it, independent of item
  // spacing.
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::BeginChild("##tab_strip", ImVec2(width, kStripHeight), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
  ribbon_tab_strip(app, collapsed);
  ImGui::EndChild();
  if (collapsed) return;
  // This is an earlier frame's measurement, the same one ribbon_panel used for its height, so
  // panel and card grow together: 126 to 138 and 88 to 100. The body child grows from 76 to 88 and
  // the bar takes 12 of that, leaving the controls their 76.
  const float bar = app.ribbon.card_scrolls ? kCardScrollbar : 0.0f;
  const float card_height = kCardHeight + bar;
  const ImVec2 lo(top.x, top.y + kStripHeight), hi(top.x + width, top.y + kStripHeight + card_height);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(lo, hi, palette.card_fill, 10.0f);
  draw.AddRect(lo, hi, palette.card_stroke, 10.0f, 0, 1.0f);
  describe_control("group", "Ribbon", true, std::nullopt, lo, hi);
  ImGui::SetCursorScreenPos(ImVec2(lo.x + 10.0f, lo.y + 6.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kCardScrollbar);
  // ImGui reads a zero or negative child size as relative to the space left, so a panel narrower
  // than 20 must not pass its difference through.
  ImGui::BeginChild("##tab_body", ImVec2(std::max(1.0f, width - 20.0f), card_height - 12.0f), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  // The child took the bar size when it began; popping here keeps it from pop-ups the body opens.
  ImGui::PopStyleVar();
  ribbon_tab_body(app);
  // Must be read before EndChild, while the body is still the current window.
  app.ribbon.card_scrolls = ImGui::GetScrollMaxX() > 0.0f;
  ImGui::EndChild();
}

}  // namespace

// The File button at the strip's start opens the File view.
void file_button(App& app) {
  const std::string label(tr("File"));
  ImFont* font = font_for_text("ui", kFileFontSize, label);
  const ImVec2 text = font->CalcTextSizeA(kFileFontSize, 1e9f, 0.0f, label.c_str());
  const ImVec2 size(std::max(46.0f, text.x + 16.0f), std::max(30.0f, text.y + 8.0f));
  // Reports the click on release, whereas the tabs beside it act on the press.
  const bool clicked = ImGui::InvisibleButton("file_button", size);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) draw.AddRectFilled(lo, hi, paint::UiPalette::current().header_fill, 4.0f);
  draw.AddText(font, kFileFontSize, ImVec2((lo.x + hi.x - text.x) / 2.0f, (lo.y + hi.y - text.y) / 2.0f),
               paint::UiPalette::current().accent, label.c_str());
  describe_control("button", label, true, std::nullopt, lo, hi);
  if (clicked) app.open_backstage(BackstagePage::Home);
}

void ribbon_panel(App& app) {
  // Must come before anything is drawn, or a contextual tab that no longer applies would still
  // show its body for a frame.
  settle_ribbon_tab(app);
  // A copy, because a tab click changes the flag midway through the frame; height, strip and card
  // must agree on one value.
  const bool collapsed = app.ui.ribbon_collapsed;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, paint::UiPalette::current().panel_fill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 0.0f));
  const float height = collapsed ? kCollapsedHeight : kExpandedHeight + (app.ribbon.card_scrolls ? kCardScrollbar : 0.0f);
  const bool shown = begin_top_panel("ribbon", height);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (shown) ribbon_frame(app, collapsed);
  // ImGui needs End even when the panel reports that it is not shown.
  ImGui::End();
}

}  // namespace tabulon::ui
