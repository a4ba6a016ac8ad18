// The right end of the title bar, laid out from the right edge: command search, Share, Comments
// and Dark Mode. Search and Comments open their dialogs, Share opens its menu, Dark Mode toggles
// the look and offers the theme choice, the one in use marked, on a secondary click.
#include <imgui.h>

#include <string>

#include "icons/icons.hpp"
#include "paint/ui_palette.hpp"
#include "sent/widgets_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/title_bar_buttons.hpp"

namespace tabulon::ui {

namespace {

// The "mode" strings do double duty: they are the parameter sent with "view.theme" and the key
// theme_picker_popup compares to find the entry to mark, so both places have to change together.
constexpr MenuItem kThemeEntries[] = {
    {"System", {"view.theme", [] { return engine::JsonValue{{"mode", "system"}}; }}},
    {"Light", {"view.theme", [] { return engine::JsonValue{{"mode", "light"}}; }}},
    {"Dark", {"view.theme", [] { return engine::JsonValue{{"mode", "dark"}}; }}},
};

}  // namespace

std::span<const MenuItem> theme_entries() noexcept { return kThemeEntries; }

void theme_picker_popup(App& app) {
  // Following the system wins over the stored dark flag: with system_theme and dark both true the
  // result is "system", and only with system_theme off does dark decide between the other two.
  const std::string current = app.ui.system_theme ? "system" : app.ui.dark ? "dark" : "light";
  for (const MenuItem& entry : kThemeEntries) {
    const std::string label(tr(entry.label));
    // The mode is read back out of the entry's own parameters; an entry without one yields "" and
    // is never marked.
    const bool marked = entry.target.make_params().value("mode", "") == current;
    const bool chosen = ImGui::Selectable(label.c_str(), marked, 0, ImVec2(120.0f, kMenuItemHeight));
    describe_control("menu item", label, true, marked, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (chosen) run_menu_entry(app, entry);
  }
}

bool dark_look_in_effect(const App& app) {
  // While the system is followed but its setting is not known, the look counts as light.
  return app.ui.system_theme ? app.theme.system_dark.value_or(false) : app.ui.dark;
}

// Works leftwards with x as the left edge of the last button placed, so the order of the calls is
// the order from right to left. In a window at 0 that is 1440 wide, the search button lands at
// 1440 - 8 - 28 = 1404.
void title_bar_buttons(App& app, ImU32 icon_color, float button_height) {
  const float top = ImGui::GetWindowPos().y + (ImGui::GetWindowSize().y - button_height) / 2.0f;
  float x = ImGui::GetWindowPos().x + ImGui::GetWindowSize().x - 8.0f;
  // Moves x before setting the cursor, so each width passed here must equal the width then drawn,
  // or neighbours overlap or drift apart. Lower buttons are centred on button_height.
  const auto place = [&](float width, float height) {
    x -= width;
    ImGui::SetCursorScreenPos(ImVec2(x, top + (button_height - height) / 2.0f));
  };

  place(28.0f, button_height);
  if (icon_button(IconKind::Search, icon_color, tip_with_chord("Search commands (\u2318\u21e7Space)", "ui.search"), 28.0f, button_height).clicked)
    app.open_dialog("commandSearch", engine::JsonValue::object());

  // The width depends on the label, and it has to be known before the button is drawn because the
  // left edge is derived from it.
  const ImVec2 share = small_button_size("Share", true);
  place(share.x, share.y);
  if (ribbon_small_button(IconKind::Share, "Share", "Share: export or save a copy", true).clicked)
    ImGui::OpenPopup("title_share_menu");
  // Read straight after the button, while it is still the last item.
  const ImVec2 share_hi = ImGui::GetItemRectMax();
  // Under the button, its right edge at the button's: the button sits at the window's edge.
  ImGui::SetNextWindowPos(ImVec2(share_hi.x, share_hi.y), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
  if (ImGui::BeginPopup("title_share_menu")) {
    export_menu(app);
    ImGui::EndPopup();
  }

  place(28.0f, button_height);
  if (icon_button(IconKind::Comment, icon_color, "Comments", 28.0f, button_height).clicked)
    app.open_dialog("comments", engine::JsonValue::object());

  place(28.0f, 26.0f);
  const bool on = dark_look_in_effect(app);
  // The button itself draws nothing; it only supplies the hit area, and the hover fill and icon
  // are painted over its rectangle, fill first so the icon stays on top.
  const bool clicked = ImGui::InvisibleButton("dark_mode", ImVec2(28.0f, 26.0f));
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) {
    draw.AddRectFilled(lo, hi, paint::UiPalette::current().hover_fill, 4.0f);
    ImGui::SetTooltip("%s", std::string(tr("Dark Mode")).c_str());
  }
  const ImVec2 mid((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f);
  paint_icon(draw, ImVec2(mid.x - 8.0f, mid.y - 8.0f), ImVec2(mid.x + 8.0f, mid.y + 8.0f), IconKind::DarkMode, icon_color);
  describe_control("check box", tr("Dark Mode"), true, on, lo, hi);
  if (clicked) {
    SentCommand toggle = sent::toggle_dark_mode();
    app.dispatch(std::move(toggle));
  }
  // Attaches to the last item, so no other widget may be submitted in this window between the
  // invisible button and this call.
  if (ImGui::BeginPopupContextItem("theme_menu")) {
    theme_picker_popup(app);
    ImGui::EndPopup();
  }
}

}  // namespace tabulon::ui
