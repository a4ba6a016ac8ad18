// The colour palette and the two Home-tab pop-ups built on it.
#include "tabulon/ui/tr.hpp"
#include "sent/widgets_sends.hpp"
#include "widgets/color_palette.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "tabulon/model/color.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// Each channel is one byte and prints as two digits, so '#', six digits and the terminator fill
// the eight chars exactly: 255, 128, 0 gives "#FF8000".
std::string hex_text(model::Rgb8 rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.r, rgb.g, rgb.b);
  return text;
}

// A heading shown as it stands.
void heading(const char* text) {
  ImGui::TextUnformatted(text);
  describe_control("text", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// The palette's keyboard position, kept in the toolkit's storage: 0 for none, else 1 + row * 10 + col.
std::optional<PaletteFocus> stored_focus(ImGuiStorage& storage, ImGuiID id) {
  // A key never stored reads as 0, the value for no position; that is why the packed form starts
  // at 1, leaving row 0, column 0 distinct from none.
  const int packed = storage.GetInt(id, 0);
  if (packed <= 0) return std::nullopt;
  // Row 6, column 3 is stored as 64: 63 / 10 gives back 6 and 63 % 10 gives 3. Ten columns per row
  // is what makes this unpacking exact.
  return PaletteFocus{(packed - 1) / 10, (packed - 1) % 10};
}

// Key repeat is on, so a held arrow keeps moving the position.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

}  // namespace

PaletteFocus step_palette_focus(std::optional<PaletteFocus> focus, PaletteKey key) {
  if (!focus) return PaletteFocus{0, key == PaletteKey::Right ? 1 : key == PaletteKey::Left ? 9 : 0};
  PaletteFocus next = *focus;
  switch (key) {
    // Adding 9 modulo 10 is one step left without passing through a negative number: column 0
    // becomes 9, column 4 becomes 3.
    case PaletteKey::Left: next.col = (next.col + 9) % 10; break;
    case PaletteKey::Right: next.col = (next.col + 1) % 10; break;
    case PaletteKey::Up: next.row = std::max(0, next.row - 1); break;
    case PaletteKey::Down: next.row = std::min(6, next.row + 1); break;
  }
  return next;
}

// Only the first ten of the twelve theme colours have a column here. The bounds check comes before
// both array reads, so a position past the grid gives none instead of an out-of-range access.
std::optional<std::string> theme_swatch(const std::array<std::uint32_t, 12>& theme_colors, std::size_t row,
                                        std::size_t col) {
  if (row >= kThemeRowTints.size() || col >= 10) return std::nullopt;
  const std::uint32_t rgb = theme_colors[col];
  // The colour is packed as 0xRRGGBB and the casts keep the low byte of each shift: 0x4472C4
  // splits into 0x44, 0x72 and 0xC4, and bits above the lowest 24 are dropped.
  const model::Rgb8 plain{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                          static_cast<std::uint8_t>(rgb)};
  return hex_text(model::apply_tint(plain, kThemeRowTints[row]));
}

// The array is returned by value, so the caller's colours stay valid whatever later happens to the
// document.
std::array<std::uint32_t, 12> active_theme_colors(const App& app) {
  if (auto doc = app.engine.active_document()) return (*doc)->workbook->theme.colors;
  return model::Theme{}.colors;
}

// Runs once per frame while its pop-up is open. Arrows move the stored position first, so the
// outline is drawn at the new place in the same frame; the button and the swatches follow, and
// Enter is read last, when it is known whether one of them was chosen.
std::optional<std::string> color_palette(const std::array<std::uint32_t, 12>& theme_colors,
                                         std::string_view no_color_label) {
  std::optional<std::string> picked;
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  // The id is hashed with the window's id stack, so palettes in different windows keep separate
  // positions.
  const ImGuiID focus_id = ImGui::GetID("__color_palette");
  std::optional<PaletteFocus> focus = stored_focus(storage, focus_id);
  constexpr std::pair<ImGuiKey, PaletteKey> kArrows[] = {{ImGuiKey_LeftArrow, PaletteKey::Left},
                                                         {ImGuiKey_RightArrow, PaletteKey::Right},
                                                         {ImGuiKey_UpArrow, PaletteKey::Up},
                                                         {ImGuiKey_DownArrow, PaletteKey::Down}};
  // Each arrow pressed in the frame is applied in turn, from the result of the one before.
  for (const auto& [imgui_key, key] : kArrows)
    if (key_pressed(imgui_key)) focus = step_palette_focus(focus, key);
  // Written only when there is a position, so an untouched palette stays at none and Enter cannot
  // choose a swatch by accident.
  if (focus) storage.SetInt(focus_id, 1 + focus->row * 10 + focus->col);
  // The standard row's outline stands for the focused swatch of whichever row holds it.
  const auto marked_in = [&](int row) -> std::optional<std::pair<int, std::size_t>> {
    if (!focus || focus->row != row) return std::nullopt;
    return std::pair<int, std::size_t>{6, static_cast<std::size_t>(focus->col)};
  };
  const std::string label(tr(no_color_label));
  // The label is translated but the answer is the fixed word "none", which the callers compare
  // against. A width of -1 stretches the button to the right edge.
  if (ImGui::Button(label.c_str(), ImVec2(-1.0f, 0.0f))) picked = "none";
  describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  heading("Theme Colors");
  // The same helper draws the theme rows and the standard row; the grid's id and the row number
  // below keep their widget ids apart.
  ImGui::PushID("theme_grid");
  for (std::size_t row = 0; row < kThemeRowTints.size(); ++row) {
    std::array<std::string, 10> texts;
    // The views point into `texts`, so both arrays must live until the row has been drawn.
    std::array<std::string_view, 10> views;
    for (std::size_t col = 0; col < texts.size(); ++col) {
      // Both loop bounds lie inside the grid, so the optional holds a value here.
      texts[col] = *theme_swatch(theme_colors, row, col);
      views[col] = texts[col];
    }
    std::array<std::string, 10> names;
    for (std::size_t col = 0; col < names.size(); ++col) names[col] = theme_color_name(col, row);
    ImGui::PushID(static_cast<int>(row));
    standard_colors_row(views, marked_in(static_cast<int>(row)), picked, names);
    ImGui::PopID();
  }
  ImGui::PopID();
  heading("Standard Colors");
  ImGui::PushID("standard");
  const std::array<std::string, 10> standard_names = standard_color_names();
  standard_colors_row(kStandardColors, marked_in(6), picked, standard_names);
  ImGui::PopID();
  // Repeat is off for Enter, so holding it down counts as one press.
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  // A button or swatch chosen in this frame wins over Enter, and without a keyboard position Enter
  // chooses nothing.
  if (enter && focus && !picked) {
    // Row 6 indexes the standard colours directly; rows 0 to 5 go through the function that made
    // the drawn swatches, so Enter and a click give the same text.
    picked = focus->row == 6 ? std::string(kStandardColors[static_cast<std::size_t>(focus->col)])
                             : theme_swatch(theme_colors, static_cast<std::size_t>(focus->row),
                                            static_cast<std::size_t>(focus->col));
  }
  return picked;
}

void fill_color_menu(App& app) {
  const std::optional<std::string> c = color_palette(active_theme_colors(app), "No Fill");
  if (!c) return;
  // "No Fill" is still sent below, but the remembered colour stays as it was.
  if (*c != "none") app.ribbon.last_fill_color = *c;
  sent::send(app, sent::fill_color(*c));
  ImGui::CloseCurrentPopup();
}

void font_color_menu(App& app) {
  const std::optional<std::string> c = color_palette(active_theme_colors(app), "Automatic");
  if (!c) return;
  if (*c != "none") app.ribbon.last_font_color = *c;
  // The palette answers "none" for its first button whatever its label; the font command is sent
  // "auto" in its place.
  sent::send(app, sent::font_color(*c == "none" ? "auto" : *c));
  ImGui::CloseCurrentPopup();
}

void tab_color_menu(App& app, std::size_t sheet) {
  const std::optional<std::string> c = color_palette(active_theme_colors(app), "No Color");
  if (!c) return;
  // Here "none" needs no translation and goes out as it is.
  sent::send(app, sent::tab_color(sheet, *c));
  ImGui::CloseCurrentPopup();
}

void chart_color_menu(const std::array<std::uint32_t, 12>& theme_colors, App& app, std::uint32_t chart,
                      std::size_t series) {
  const std::optional<std::string> c = color_palette(theme_colors, "Automatic");
  if (!c) return;
  // "none" is the series' automatic colour.
  sent::send(app, sent::series_color(chart, series, *c == "none" ? std::nullopt : c));
  ImGui::CloseCurrentPopup();
}

}  // namespace tabulon::ui
