// The content functions of the ribbon's drop-downs: each draws its fixed list (`menu_lists.cpp`)
// into the open drop-down and runs the entry chosen, which closes the drop-down. The borders,
// AutoSum, chart-subtype and symbol menus draw their own buttons, labelled as written.
#include "tabulon/ui/tr.hpp"
#include "ribbon/home_menus.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "sent/ribbon_sends.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/keytip_badge.hpp"

namespace tabulon::ui::ribbon {
using engine::JsonValue;

void underline_menu(App& app) { menu_items(app, menu_list(Menu::Underline)); }
void orientation_menu(App& app) { menu_items(app, menu_list(Menu::Orientation)); }
void merge_menu(App& app) { menu_items(app, menu_list(Menu::Merge)); }
void accounting_menu(App& app) { menu_items(app, menu_list(Menu::Accounting)); }
void autosum_menu(App& app) { fixed_menu_items(app, menu_list(Menu::AutoSum)); }

void borders_menu(App& app) {
  for (const MenuItem& entry : menu_list(Menu::Borders)) {
    if (entry.label == kMenuSeparator) {
      menu_separator();
      continue;
    }
    // The parameters stay in a local for the whole pass: `preset` is an iterator into them and the
    // badge lambda captures them by reference.
    const JsonValue params = entry.target.make_params();
    const auto preset = params.find("preset");
    // Call this directly after drawing an entry, since it takes the rectangle of the last ImGui
    // item. An entry that opens a dialog is looked up as "dialog:" plus its id, any other by the
    // bare id.
    const auto badge = [&] {
      if (!app.keytips.typed) return;
      const std::string target = entry.opens_dialog ? "dialog:" + std::string(entry.target.id) : std::string(entry.target.id);
      draw_menu_entry_keytip(app, target, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), params);
    };
    // Entries without a string `preset` are drawn as plain text rows. The test also guards the
    // `get_ref` further down, which requires a string.
    if (preset == params.end() || !preset->is_string()) {
      const bool chosen = menu_item_entry(entry.label);
      badge();
      if (chosen) run_menu_entry(app, entry);
      continue;
    }
    // The click is kept in `chosen` so the badge is placed before the command runs.
    const bool chosen = border_picker(entry.label, preset->get_ref<const std::string&>());
    badge();
    if (!chosen) continue;
    // Remembered first, so the main half repeats it even when the command is refused.
    app.ribbon.last_border = preset->get<std::string>();
    run_menu_entry(app, entry);
  }
}

void chart_subtype_menu(App& app, std::span<const ChartSubtype> subtypes) {
  // Only the label goes through `tr`; the type and subtype are sent as stored, so the language
  // never changes which chart is inserted.
  for (const ChartSubtype& subtype : subtypes)
    if (menu_item_entry(tr(subtype.label)))
      sent::send(app, sent::insert_chart(subtype.type, subtype.subtype));
}

void insert_cells_menu(App& app) { menu_items(app, menu_list(Menu::InsertCells)); }
void format_menu(App& app) { menu_items(app, menu_list(Menu::Format)); }
void delete_cells_menu(App& app) { menu_items(app, menu_list(Menu::DeleteCells)); }
void clear_menu(App& app) { menu_items(app, menu_list(Menu::Clear)); }
void fill_menu(App& app) { menu_items(app, menu_list(Menu::Fill)); }
void sort_filter_menu(App& app) { menu_items(app, menu_list(Menu::SortFilter)); }
void paste_menu(App& app) { menu_items(app, menu_list(Menu::Paste)); }
void find_select_menu(App& app) { menu_items(app, menu_list(Menu::FindSelect)); }
void freeze_panes_menu(App& app) { menu_items(app, menu_list(Menu::FreezePanes)); }

void symbol_menu(App& app) {
  constexpr float kWidth = 260.0f, kButton = 34.0f, kGap = 4.0f;
  const float left = ImGui::GetCursorScreenPos().x;
  // The content's right edge: the drop-down's width less the padding on both sides. With a padding
  // of 8 it lies 244 to the right of `left`.
  const float right = left + kWidth - 2.0f * ImGui::GetStyle().WindowPadding.x;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kGap, kGap));
  bool first = true;
  for (const std::string_view symbol : symbols()) {
    // At that padding six buttons end at 6 * 34 + 5 * 4 = 224; a seventh would end at 262, past
    // 244, so it starts a new row. `first` keeps the test from reading an item drawn before this
    // menu.
    if (!first && ImGui::GetItemRectMax().x + kGap + kButton <= right) ImGui::SameLine();
    first = false;
    // ImGui needs a null-terminated label, which a `string_view` does not promise. The label is
    // also the button's ID, so the symbols must differ from one another.
    const std::string label(symbol);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(kButton, kButton));
    describe_control("button", symbol, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (clicked) {
      sent::send(app, sent::insert_symbol(label));
      // A plain `ImGui::Button` leaves the popup open, so it is closed here.
      ImGui::CloseCurrentPopup();
    }
  }
  // Pairs with the push above the loop; leaving the function before this line would unbalance
  // ImGui's style stack.
  ImGui::PopStyleVar();
  // The drop-down is as wide as the wrapping assumed.
  ImGui::Dummy(ImVec2(right - left, 0.0f));
}

}  // namespace tabulon::ui::ribbon
