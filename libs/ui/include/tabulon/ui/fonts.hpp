// The interface's font families and the font set handed to the toolkit.
//
//   FontSet set = install_fonts(Language::English, {});
//   set_fonts(set);                         // before ImGui::NewFrame(); the platform uploads it
//   ImGui::PushFont(font_for_family("ui-bold"));
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/ui/language.hpp"

struct ImFont;

namespace tabulon::ui {

inline constexpr std::array<std::string_view, 8> kFontFamilies = {
    "ui", "ui-bold", "cell", "cell-bold", "cell-italic", "cell-bold-italic", "serif", "mono"};

/// The fonts of an interface language and the workbook's font families.
struct FontSet {
  Language language = Language::English;
  std::vector<std::string> workbook_fonts;
  std::vector<std::string> families;  ///< every family name the set answers to
};

/// The font set for a language and the workbook's font families. Until the interface has
/// fonts of its own, every family is the toolkit's default face.
[[nodiscard]] FontSet install_fonts(Language language, const std::vector<std::string>& workbook_fonts);
/// Replaces the toolkit's fonts with the set; call between frames.
void set_fonts(const FontSet& set);
/// The toolkit font of a family name, the "ui" font for a name not in the set.
[[nodiscard]] ImFont* font_for_family(std::string_view family);
/// The toolkit font of a family that draws best at `size` points.
[[nodiscard]] ImFont* font_for_family(std::string_view family, float size);

/// The family that draws a workbook font: its own family when the last font build made one,
/// else one of the fixed families by the name ("mono", "serif", "cell", "cell-bold",
/// "cell-italic", "cell-bold-italic"). Never fails.
[[nodiscard]] std::string font_family_for(std::string_view name, bool bold, bool italic);
/// Width in points of a text laid out on one line in a family at `size` points (the widest
/// line when it holds line feeds). Needs a toolkit context.
[[nodiscard]] float text_width(std::string_view family, float size, std::string_view text);

/// Whether the last font build left the family usable.
[[nodiscard]] bool is_registered_family(std::string_view family);
/// Replaces the set of usable family names.
void publish_registered_families(const std::vector<std::string>& families);

}  // namespace tabulon::ui
