// The Conditional Formatting drop-down and its six preset submenus. The submenus are the
// toolkit's nested menus: hovering an entry opens its list beside it, one at a time, and a
// click on a submenu entry keeps the drop-down open; a choice inside a submenu, "New Rule…" and
// "Manage Rules…" close the whole drop-down. Every label but those of the Top/Bottom and Clear
// Rules lists reads in English in every language.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "tabulon/ui/tr.hpp"
#include "ribbon/home_menus.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/keytip_badge.hpp"
#include "widgets/keytip_table.hpp"

namespace tabulon::ui::ribbon {
namespace {

using engine::JsonValue;

constexpr std::string_view kMenuTarget = "home.conditionalFormat";  // the control its lists belong to

struct Submenu {
  std::string_view label;
  void (*body)(App&);
  std::string_view entries = {};  ///< the command its entries share, whose level the list is
};
constexpr Submenu kSubmenus[] = {
    {"Highlight Cells Rules", cf_highlight_rules}, {"Top/Bottom Rules", cf_top_bottom_rules},
    {"Data Bars", cf_data_bars},                   {"Color Scales", cf_color_scales},
    {"Icon Sets", cf_icon_sets},                   {"Clear Rules", cf_clear_rules, "home.clearRules"},
};

const Submenu* submenu_of(std::string_view label) {
  for (const Submenu& submenu : kSubmenus)
    if (submenu.label == label) return &submenu;
  return nullptr;
}

// The letters that reach a list: the key tip that opens it, or the level its entries' key tips
// share. None for a list no key tip reaches.
std::optional<std::string> submenu_keys(const App& app, const Submenu& submenu) {
  const std::string& typed = *app.keytips.typed;
  if (!submenu.entries.empty()) return keytip_remaining_keys(typed, submenu.entries);
  const std::optional<std::string_view> key =
      keytip_menu_entry_key(typed, kMenuTarget, JsonValue{{"submenu", submenu.label}});
  return key ? std::optional<std::string>(*key) : std::nullopt;
}

// Key tips open a list: its own key tip ran, or the letters typed are its level.
bool keytip_opens(App& app, const Submenu& submenu) {
  if (app.ribbon.pending_submenu == submenu.label) {
    app.ribbon.pending_submenu.reset();
    return true;
  }
  if (!app.keytips.typed || app.keytips.typed->empty() || submenu.entries.empty()) return false;
  const std::string_view typed = *app.keytips.typed;
  return keytip_remaining_keys(typed.substr(0, typed.size() - 1), submenu.entries) == typed;
}

// A nested menu's entry, described as a "menu" checked while its list is open. The toolkit's
// item is the list's window once it opens, so the entry's place is taken before.
void submenu_entry(App& app, const Submenu& submenu) {
  // Shown in the interface's language; the list's id stays its English name.
  const std::string shown(tr(submenu.label));
  const std::string label = shown + "###" + std::string(submenu.label);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size(ImGui::GetContentRegionAvail().x, ImGui::GetTextLineHeight());
  if (keytip_opens(app, submenu) && !ImGui::IsPopupOpen(label.c_str())) ImGui::OpenPopup(label.c_str());
  if (app.keytips.typed)
    if (const std::optional<std::string> keys = submenu_keys(app, submenu))
      draw_keytip_badge(app, *keys, at.x + size.x - 10.0f, at.y + kMenuItemHeight / 2.0f);
  // As tall as the renderer's entries: the spacing below the label makes up the height.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                      ImVec2(ImGui::GetStyle().ItemSpacing.x, std::max(0.0f, kMenuItemHeight - size.y)));
  const bool open = ImGui::BeginMenu(label.c_str());
  ImGui::PopStyleVar();
  if (!open) {
    describe_control("menu", shown, true, false, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    return;
  }
  submenu.body(app);
  ImGui::EndMenu();
  // Described back in the menu that shows it, and clipped by that menu, not by its own list.
  describe_control("menu", shown, true, true, at, ImVec2(at.x + size.x, at.y + size.y));
}

}  // namespace

void conditional_formatting_menu(App& app) {
  ImGui::Dummy(ImVec2(kMenuItemWidth, 0.0f));
  for (const MenuItem& entry : menu_list(Menu::ConditionalFormatting)) {
    if (entry.label == kMenuSeparator) {
      menu_separator();
    } else if (const Submenu* submenu = entry.target.id.empty() ? submenu_of(entry.label) : nullptr) {
      submenu_entry(app, *submenu);
    } else {
      const bool chosen = menu_item_entry(tr(entry.label));
      if (app.keytips.typed)
        draw_menu_entry_keytip(app, entry.opens_dialog ? "dialog:" + std::string(entry.target.id) : std::string(entry.target.id),
                               ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), entry.target.make_params());
      if (chosen) run_menu_entry(app, entry);
    }
  }
}

void cf_highlight_rules(App& app) { fixed_menu_items(app, menu_list(Menu::CfHighlight)); }
void cf_top_bottom_rules(App& app) { menu_items(app, menu_list(Menu::CfTopBottom)); }
void cf_data_bars(App& app) { fixed_menu_items(app, menu_list(Menu::CfDataBars)); }
void cf_color_scales(App& app) { fixed_menu_items(app, menu_list(Menu::CfColorScales)); }
void cf_icon_sets(App& app) { fixed_menu_items(app, menu_list(Menu::CfIconSets)); }
void cf_clear_rules(App& app) { menu_items(app, menu_list(Menu::CfClear)); }

}  // namespace tabulon::ui::ribbon
