// Small bodies of pop-ups, menus and bars; see popup_bodies.hpp.
#include "widgets/popup_bodies.hpp"

#include <imgui.h>

#include <string>

#include "icons/icons.hpp"
#include "paint/ui_palette.hpp"
#include "sent_commands.hpp"
#include "tabulon/engine/shortcut_text.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

constexpr float kGalleryCell = 36.0f;
constexpr float kGalleryInset = 6.0f;
constexpr float kNoticeFontSize = 12.5f;

ImU32 opaque(model::Rgb8 rgb) { return IM_COL32(rgb.r, rgb.g, rgb.b, 255); }

// A swatch's colour: theme colours against the default theme; what does not parse is black.
ImU32 swatch_color(std::string_view text) {
  const std::optional<model::Color> color = model::parse_hex_color(text);
  if (!color || color->is_auto()) return IM_COL32(0, 0, 0, 255);
  return opaque(color->resolve_rgb(model::Theme{}).value_or(model::Rgb8{}));
}

// A menu entry that describes itself, so a control client finds it by its label; a shortcut
// hint in it shows this platform's keys.
bool described_menu_item(std::string_view label) {
  const std::string shown = engine::this_platforms_keys(label);
  const bool chosen = ImGui::MenuItem(shown.c_str());
  describe_control("menu item", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return chosen;
}

engine::JsonValue copy_format(const char* format) { return engine::JsonValue{{"format", format}}; }

constexpr MenuEntry kShareEntries[] = {
    {"share|Export as PDF\u2026", {"file.exportPdf"}},
    {"share|Save a Copy as XLSX Workbook (.xlsx)\u2026", {"saveCopy", [] { return copy_format("xlsx"); }}, true},
    {"share|Export as CSV\u2026", {"saveCopy", [] { return copy_format("csv"); }}, true},
    {"share|Export as Web Page (.html)\u2026", {"saveCopy", [] { return copy_format("html"); }}, true},
};

}  // namespace

std::span<const MenuEntry> share_entries() noexcept { return kShareEntries; }

namespace {

// Each preset the Borders button offers, in its menu's order.
constexpr MenuEntry kBorderEntries[] = {
    {"borders|Bottom Border", {"home.borders", [] { return engine::JsonValue{{"preset", "bottom"}}; }}},
    {"borders|Top Border", {"home.borders", [] { return engine::JsonValue{{"preset", "top"}}; }}},
    {"borders|Left Border", {"home.borders", [] { return engine::JsonValue{{"preset", "left"}}; }}},
    {"borders|Right Border", {"home.borders", [] { return engine::JsonValue{{"preset", "right"}}; }}},
    {kMenuSeparator, {}},
    {"borders|No Border", {"home.borders", [] { return engine::JsonValue{{"preset", "none"}}; }}},
    {"borders|All Borders", {"home.borders", [] { return engine::JsonValue{{"preset", "all"}}; }}},
    {"borders|Outside Borders", {"home.borders", [] { return engine::JsonValue{{"preset", "outside"}}; }}},
    {"borders|Thick Outside Borders", {"home.borders", [] { return engine::JsonValue{{"preset", "thickOutside"}}; }}},
    {kMenuSeparator, {}},
    {"borders|Bottom Double Border", {"home.borders", [] { return engine::JsonValue{{"preset", "doubleBottom"}}; }}},
    {"borders|Thick Bottom Border", {"home.borders", [] { return engine::JsonValue{{"preset", "thickBottom"}}; }}},
    {"borders|Top and Bottom Border", {"home.borders", [] { return engine::JsonValue{{"preset", "topBottom"}}; }}},
};

constexpr MenuEntry kUnderlineEntries[] = {
    {"underline|Underline", {"home.underline", [] { return engine::JsonValue{{"style", "single"}}; }}},
    {"underline|Double Underline", {"home.underline", [] { return engine::JsonValue{{"style", "double"}}; }}},
};

constexpr MenuEntry kPasteEntries[] = {
    {"paste|Paste", {"edit.paste"}},
    {kMenuSeparator, {}},
    {"paste|Paste Special\u2026", {"pasteSpecial"}, true},
};

}  // namespace

std::span<const MenuEntry> paste_entries() noexcept { return kPasteEntries; }

std::span<const MenuEntry> border_entries() noexcept { return kBorderEntries; }
std::span<const MenuEntry> underline_entries() noexcept { return kUnderlineEntries; }

const MenuEntry* menu_items(std::span<const MenuEntry> entries) {
  const MenuEntry* chosen = nullptr;
  for (const MenuEntry& entry : entries) {
    if (entry.label == kMenuSeparator) {
      ImGui::Separator();
      describe_control("separator", "", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      continue;
    }
    if (described_menu_item(tr(entry.label))) chosen = &entry;
  }
  return chosen;
}

void run_menu_entry(App& app, const MenuEntry& entry) {
  if (entry.opens_dialog)
    app.open_dialog(std::string(entry.target.id), entry.target.make_params());
  else
    app.dispatch(entry.target.id, entry.target.make_params());
}

void borders_menu(App& app) {
  const MenuEntry* chosen = menu_items(kBorderEntries);
  if (!chosen) return;
  app.ribbon.last_border = chosen->target.make_params().value("preset", app.ribbon.last_border);
  run_menu_entry(app, *chosen);
  ImGui::CloseCurrentPopup();
}

void paste_menu(App& app) {
  if (const MenuEntry* chosen = menu_items(kPasteEntries)) {
    run_menu_entry(app, *chosen);
    ImGui::CloseCurrentPopup();
  }
}

void underline_menu(App& app) {
  if (const MenuEntry* chosen = menu_items(kUnderlineEntries)) {
    run_menu_entry(app, *chosen);
    ImGui::CloseCurrentPopup();
  }
}

void export_menu(App& app) {
  for (const MenuEntry& entry : kShareEntries) {
    if (!described_menu_item(tr(entry.label))) continue;
    if (entry.opens_dialog)
      app.open_dialog(std::string(entry.target.id), entry.target.make_params());
    else
      app.dispatch(entry.target.id, entry.target.make_params());
  }
}

void icon_gallery(App& app) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 2.0f));
  bool first = true;
  for (const NamedIcon& icon : named_icons()) {
    // Cells flow left to right and wrap at the pop-up's edge.
    if (!first && ImGui::GetItemRectMax().x + 2.0f + kGalleryCell <= right) ImGui::SameLine();
    first = false;
    ImGui::PushID(icon.name.data(), icon.name.data() + icon.name.size());
    const bool clicked = ImGui::InvisibleButton("icon", ImVec2(kGalleryCell, kGalleryCell));
    ImGui::PopID();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) draw.AddRectFilled(lo, hi, palette.hover_fill, 4.0f);
    paint_icon(draw, ImVec2(lo.x + kGalleryInset, lo.y + kGalleryInset), ImVec2(hi.x - kGalleryInset, hi.y - kGalleryInset),
               icon.kind, palette.text);
    if (hovered) ImGui::SetTooltip("%.*s", static_cast<int>(icon.name.size()), icon.name.data());
    describe_control("button", icon.name, true, std::nullopt, lo, hi);
    if (clicked) {
      SentCommand insert = sent::insert_icon(icon.name);
      app.dispatch(insert.id, std::move(insert.params));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::PopStyleVar();
}

void standard_colors_row(std::span<const std::string_view> colors, std::optional<std::pair<int, std::size_t>> marked,
                         std::optional<std::string>& picked) {
  constexpr int kRow = 6;
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, ImGui::GetStyle().ItemSpacing.y));
  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::InvisibleButton("swatch", ImVec2(16.0f, 14.0f));
    ImGui::PopID();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    draw.AddRectFilled(lo, hi, swatch_color(colors[i]));
    if (ImGui::IsItemHovered() || (marked && marked->first == kRow && marked->second == i))
      draw.AddRect(ImVec2(lo.x - 1.0f, lo.y - 1.0f), ImVec2(hi.x + 1.0f, hi.y + 1.0f), palette.accent, 0.0f, 0, 1.5f);
    describe_control("button", colors[i], true, std::nullopt, lo, hi);
    if (clicked) picked = std::string(colors[i]);
  }
  ImGui::PopStyleVar();
}

void ok_button_with_enter(bool& confirmed) {
  const bool clicked = ImGui::Button("  OK  ");
  describe_control("button", "OK", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  if (clicked || enter) confirmed = true;
}

float notice_bar_actions(float right, float top, ImU32 icon_color, const Notice& notice, bool& dismissed,
                         std::optional<NoticeAction>& chosen) {
  constexpr float kDismiss = 20.0f;
  float x = right - kDismiss;
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  if (icon_button(IconKind::Close, icon_color, "Dismiss", kDismiss, kDismiss).clicked) dismissed = true;
  if (!notice.action) return x;
  const std::string& label = notice.action->label;
  ImFont* font = font_for_text("ui", kNoticeFontSize, label);
  const ImVec2 text = font->CalcTextSizeA(kNoticeFontSize, 1e9f, 0.0f, label.c_str());
  const ImVec2 size(text.x + 16.0f, kDismiss);
  x -= size.x + 6.0f;
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  const bool clicked = ImGui::InvisibleButton("notice_action", size);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(lo, hi, ImGui::IsItemHovered() ? palette.hover_fill : palette.button_fill, 4.0f);
  draw.AddRect(lo, hi, palette.button_stroke, 4.0f);
  draw.AddText(font, kNoticeFontSize, ImVec2(lo.x + 8.0f, (lo.y + hi.y - text.y) / 2.0f), palette.text, label.c_str());
  describe_control("button", label, true, std::nullopt, lo, hi);
  if (clicked) chosen = *notice.action;
  return x;
}

Response chart_kind_choice(std::string_view kind, std::size_t index, std::size_t current, std::string_view label,
                           ImU32 icon_color) {
  ImGui::Dummy(ImVec2(22.0f, 22.0f));
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  paint_icon(*ImGui::GetWindowDrawList(), ImVec2(lo.x + 2.0f, lo.y + 2.0f), ImVec2(hi.x - 2.0f, hi.y - 2.0f),
             icon_by_name(std::string(kind) + " chart").value_or(icon_by_name(kind).value_or(IconKind::Chart)),
             icon_color);
  ImGui::SameLine();
  const bool selected = index == current;
  ImGui::PushID(static_cast<int>(index));
  Response r;
  r.clicked = ImGui::Selectable(std::string(label).c_str(), selected, 0, ImVec2(0.0f, 22.0f));
  ImGui::PopID();
  r.hovered = ImGui::IsItemHovered();
  r.pressed = ImGui::IsItemActive();
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  describe_control("list item", label, true, selected, r.min, r.max);
  return r;
}

void callout_text(std::string_view title, std::string_view description) {
  ImGui::TextUnformatted(title.data(), title.data() + title.size());
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(description.data(), description.data() + description.size());
  ImGui::PopTextWrapPos();
}

}  // namespace tabulon::ui
