// The drop-downs of the Insert, Page Layout, Data and Formulas tabs and the Review tab's Notes:
// translated lists through `menu_items`, the object and paper lists as plain buttons labelled
// as written, and the theme rows built from the engine's themes.
#include <imgui.h>

#include <cstdio>
#include <string>

#include "tabulon/ui/tr.hpp"
#include "ribbon/home_menus.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/engine/builtin_themes.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/keytip_badge.hpp"

namespace tabulon::ui::ribbon {
namespace {

using engine::JsonValue;

constexpr float kFixedWidth = 260.0f;

// One toolkit button a row, sized to its label; a click runs the entry and closes the drop-down.
void plain_buttons(App& app, std::span<const MenuItem> items) {
  for (const MenuItem& item : items) {
    const std::string label(tr(item.label));
    const bool clicked = ImGui::Button((label + "##" + std::string(item.label)).c_str());
    describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // In key-tip mode an entry shows the letter that runs it.
    if (app.keytips.typed)
      draw_menu_entry_keytip(app, item.opens_dialog ? "dialog:" + std::string(item.target.id) : std::string(item.target.id),
                             ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), item.target.make_params());
    if (clicked) {
      run_menu_entry(app, item);
      ImGui::CloseCurrentPopup();
    }
  }
}

// A drop-down exactly as wide as its fixed content assumes.
void fixed_width() { ImGui::Dummy(ImVec2(kFixedWidth - 2.0f * ImGui::GetStyle().WindowPadding.x, 0.0f)); }

ImU32 rgb(std::uint32_t color) { return IM_COL32((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, 0xFF); }

// Six accent swatches that only take the pointer's hover, then the name that applies the theme.
void theme_gallery_row(App& app, const engine::BuiltinTheme& theme) {
  constexpr float kSwatch = 12.0f;
  const std::string name(theme.name);
  ImGui::PushID(name.c_str());
  for (std::size_t i = 4; i < 10; ++i) {
    const std::string id = "##swatch" + std::to_string(i);
    ImGui::InvisibleButton(id.c_str(), ImVec2(kSwatch, kSwatch), ImGuiButtonFlags_None);
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRectFilled(lo, hi, rgb(theme.colors[i]), 1.0f);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(theme.colors[i]));
    describe_control("swatch", name + " " + hex, true, std::nullopt, lo, hi);
    ImGui::SameLine();
  }
  const bool clicked = ImGui::Button(name.c_str());
  describe_control("button", name, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (clicked) {
    sent::send(app, sent::apply_theme(name));
    ImGui::CloseCurrentPopup();
  }
  ImGui::PopID();
}

}  // namespace

void picture_menu(App& app) { plain_buttons(app, menu_list(Menu::Pictures)); }
void shapes_menu(App& app) { plain_buttons(app, menu_list(Menu::Shapes)); }
void sparklines_menu(App& app) { plain_buttons(app, menu_list(Menu::Sparklines)); }
void notes_menu(App& app) { menu_items(app, menu_list(Menu::Notes)); }

void icons_menu(App& app) {
  fixed_width();
  icon_gallery(app);
}

void themes_menu(App& app) {
  for (const engine::BuiltinTheme& theme : engine::builtin_themes()) theme_gallery_row(app, theme);
}
void orientation_page_menu(App& app) { menu_items(app, menu_list(Menu::PageOrientation)); }
void paper_size_menu(App& app) { plain_buttons(app, menu_list(Menu::PaperSize)); }
void print_area_menu(App& app) { menu_items(app, menu_list(Menu::PrintArea)); }
void page_breaks_menu(App& app) { menu_items(app, menu_list(Menu::Breaks)); }
void margins_menu(App& app) { menu_items(app, menu_list(Menu::Margins)); }

void data_validation_menu(App& app) { menu_items(app, menu_list(Menu::DataValidation)); }
void what_if_menu(App& app) { menu_items(app, menu_list(Menu::WhatIf)); }
void calc_options_menu(App& app) { menu_items(app, menu_list(Menu::CalculationOptions)); }

}  // namespace tabulon::ui::ribbon
