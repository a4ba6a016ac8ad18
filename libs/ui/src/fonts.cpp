#include "tabulon/ui/fonts.hpp"

#include <imgui.h>

#include <map>

namespace tabulon::ui {
namespace {

// Family name → toolkit font of the set last handed over. Fonts belong to the toolkit's atlas,
// which lives as long as its context; the map is replaced with every new set.
struct FamilyFonts {
  const ImFontAtlas* atlas = nullptr;  // the atlas the fonts belong to
  std::map<std::string, ImFont*, std::less<>> by_family;
};

FamilyFonts& family_fonts() {
  static FamilyFonts fonts;
  return fonts;
}

}  // namespace

FontSet install_fonts(Language language, const std::vector<std::string>& workbook_fonts) {
  FontSet set;
  set.language = language;
  set.workbook_fonts = workbook_fonts;
  for (std::string_view family : kFontFamilies) set.families.emplace_back(family);
  for (const std::string& family : workbook_fonts) set.families.push_back(family);
  return set;
}

void set_fonts(const FontSet& set) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  ImFontConfig config;
  config.SizePixels = 15.0f;
  ImFont* face = atlas.AddFontDefault(&config);
  FamilyFonts& fonts = family_fonts();
  fonts.atlas = &atlas;
  fonts.by_family.clear();
  for (const std::string& family : set.families) fonts.by_family[family] = face;
}

ImFont* font_for_family(std::string_view family) {
  const FamilyFonts& fonts = family_fonts();
  if (fonts.atlas != ImGui::GetIO().Fonts) return ImGui::GetFont();
  if (auto it = fonts.by_family.find(family); it != fonts.by_family.end()) return it->second;
  if (auto it = fonts.by_family.find(std::string_view("ui")); it != fonts.by_family.end()) return it->second;
  return ImGui::GetFont();
}

}  // namespace tabulon::ui
