// The colour palette the colour pop-ups draw: the no-colour button, the theme colours in six
// tints, and the standard colours. It answers with the chosen colour as text.
//
//   if (auto c = color_palette(theme_colors, "No Fill")) app.dispatch(sent::fill_color(*c));
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::ui {

class App;

/// The tints of the theme grid's six rows: the plain colour, three lighter, two darker.
inline constexpr std::array<double, 6> kThemeRowTints = {0.0, 0.8, 0.6, 0.4, -0.25, -0.5};

/// A keyboard position in the palette: rows 0 to 5 are the theme tints, row 6 the standard row.
struct PaletteFocus {
  int row = 0, col = 0;
  friend bool operator==(const PaletteFocus&, const PaletteFocus&) = default;
};
enum class PaletteKey : std::uint8_t { Left, Right, Up, Down };
/// Where an arrow moves the position: from none, Right starts at column 1, Left at 9, the others
/// at 0, all in row 0; columns wrap, Up stops at row 0, Down stops at the standard row.
[[nodiscard]] PaletteFocus step_palette_focus(std::optional<PaletteFocus> focus, PaletteKey key);

/// The text of the theme swatch at (row, column): "#RRGGBB" in upper case, none past the grid.
[[nodiscard]] std::optional<std::string> theme_swatch(const std::array<std::uint32_t, 12>& theme_colors,
                                                      std::size_t row, std::size_t col);
/// The twelve theme colours of the active workbook, or of the default theme without one.
[[nodiscard]] std::array<std::uint32_t, 12> active_theme_colors(const App& app);
/// Draws the palette; returns "none" for the first button (`no_color_label`, shown as written),
/// a swatch's "#RRGGBB", or nothing in a frame without a choice.
[[nodiscard]] std::optional<std::string> color_palette(const std::array<std::uint32_t, 12>& theme_colors,
                                                       std::string_view no_color_label);

/// The Home tab's colour pop-ups: each runs its command with the choice, remembers a colour
/// (never "none") for its split button's main half, and closes the pop-up.
void fill_color_menu(App& app);
void font_color_menu(App& app);
/// A sheet tab's colour pop-up: the active workbook's theme colours; "No Color" sends "none".
void tab_color_menu(App& app, std::size_t sheet);
/// A chart series' fill pop-up on the given theme colours: "Automatic" sends a null colour.
void chart_color_menu(const std::array<std::uint32_t, 12>& theme_colors, App& app, std::uint32_t chart,
                      std::size_t series);

}  // namespace tabulon::ui
