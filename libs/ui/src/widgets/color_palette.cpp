// The colour palette and the two Home-tab pop-ups built on it.
#include "widgets/color_palette.hpp"

#include <imgui.h>

#include <cstdio>

#include "tabulon/model/color.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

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

}  // namespace

std::optional<std::string> theme_swatch(const std::array<std::uint32_t, 12>& theme_colors, std::size_t row,
                                        std::size_t col) {
  if (row >= kThemeRowTints.size() || col >= 10) return std::nullopt;
  const std::uint32_t rgb = theme_colors[col];
  const model::Rgb8 plain{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                          static_cast<std::uint8_t>(rgb)};
  return hex_text(model::apply_tint(plain, kThemeRowTints[row]));
}

std::array<std::uint32_t, 12> active_theme_colors(const App& app) {
  if (auto doc = app.engine.active_document()) return (*doc)->workbook->theme.colors;
  return model::Theme{}.colors;
}

std::optional<std::string> color_palette(const std::array<std::uint32_t, 12>& theme_colors,
                                         std::string_view no_color_label) {
  std::optional<std::string> picked;
  const std::string label(no_color_label);
  if (ImGui::Button(label.c_str(), ImVec2(-1.0f, 0.0f))) picked = "none";
  describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  heading("Theme Colors");
  ImGui::PushID("theme_grid");
  for (std::size_t row = 0; row < kThemeRowTints.size(); ++row) {
    std::array<std::string, 10> texts;
    std::array<std::string_view, 10> views;
    for (std::size_t col = 0; col < texts.size(); ++col) {
      texts[col] = *theme_swatch(theme_colors, row, col);
      views[col] = texts[col];
    }
    ImGui::PushID(static_cast<int>(row));
    standard_colors_row(views, std::nullopt, picked);
    ImGui::PopID();
  }
  ImGui::PopID();
  heading("Standard Colors");
  ImGui::PushID("standard");
  standard_colors_row(kStandardColors, std::nullopt, picked);
  ImGui::PopID();
  return picked;
}

void fill_color_menu(App& app) {
  const std::optional<std::string> c = color_palette(active_theme_colors(app), "No Fill");
  if (!c) return;
  if (*c != "none") app.ribbon.last_fill_color = *c;
  app.dispatch("home.fillColor", engine::JsonValue{{"color", *c}});
  ImGui::CloseCurrentPopup();
}

void font_color_menu(App& app) {
  const std::optional<std::string> c = color_palette(active_theme_colors(app), "Automatic");
  if (!c) return;
  if (*c != "none") app.ribbon.last_font_color = *c;
  app.dispatch("home.fontColor", engine::JsonValue{{"color", *c == "none" ? "auto" : *c}});
  ImGui::CloseCurrentPopup();
}

}  // namespace tabulon::ui
