// The badge painter: one sequence's letters after those typed, in a small box above the ribbon.
#include "widgets/keytip_badge.hpp"

#include <imgui_internal.h>

#include <optional>
#include <string>

#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/keytip_table.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

constexpr float kBadgeFontSize = 10.5f;

}  // namespace

void draw_keytip_badge(const App& app, std::string_view keys, float x, float y) {
  if (!app.keytips.typed) return;
  const std::string& typed = *app.keytips.typed;
  if (!keys.starts_with(typed) || keys.size() == typed.size()) return;
  // While a menu is open its entries' letters are the ones that act: none shows behind it.
  const bool in_popup = (ImGui::GetCurrentWindowRead()->RootWindow->Flags & ImGuiWindowFlags_Popup) != 0;
  if (!in_popup && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return;
  const std::string text(keys.substr(typed.size()));
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImFont* font = font_for_text("ui-bold", kBadgeFontSize, text);
  const ImVec2 extent = font ? font->CalcTextSizeA(kBadgeFontSize, 1e9f, 0.0f, text.c_str()) : ImVec2(0.0f, 0.0f);
  const ImVec2 size(extent.x + 7.0f, extent.y + 3.0f);
  const ImVec2 lo(x - size.x / 2.0f, y - size.y / 2.0f), hi(lo.x + size.x, lo.y + size.y);
  // Above the ribbon and its pop-ups, never clipped by the control or its panel.
  ImDrawList& draw = *ImGui::GetForegroundDrawList();
  draw.AddRectFilled(lo, hi, palette.button_fill, 2.0f);
  draw.AddRect(lo, hi, palette.text_muted, 2.0f, 0, 1.0f);
  if (font) draw.AddText(font, kBadgeFontSize, ImVec2(lo.x + 3.5f, lo.y + 1.5f), palette.text, text.c_str());
  describe_foreground_control("key tip", text, lo, hi);
}

void draw_tab_keytip(const App& app, std::string_view tab, ImVec2 lo, ImVec2 hi) {
  if (!app.keytips.typed || !app.keytips.typed->empty()) return;
  if (const std::optional<std::string_view> keys = keytip_of_tab(tab))
    draw_keytip_badge(app, *keys, (lo.x + hi.x) / 2.0f, hi.y - 1.0f);
}

void draw_menu_entry_keytip(const App& app, std::string_view target, ImVec2 lo, ImVec2 hi,
                            const engine::JsonValue& params) {
  if (!app.keytips.typed) return;
  if (const std::optional<std::string_view> keys = keytip_menu_entry_key(*app.keytips.typed, target, params))
    draw_keytip_badge(app, *keys, hi.x - 10.0f, (lo.y + hi.y) / 2.0f);
}

}  // namespace tabulon::ui
