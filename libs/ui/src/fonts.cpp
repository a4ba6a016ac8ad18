/*
 * Turns family names into toolkit fonts and measures text with them. A FontSet lists the names,
 * and set_fonts rebuilds the current context's atlas and the name-to-font map that font_for_family
 * then searches. Separately, a published set of registered names lets font_family_for choose
 * between a workbook font's own family and a built-in one. That set is guarded by a lock; the font
 * map has none, so calls that use it must not overlap with set_fonts.
 */
#include "tabulon/ui/fonts.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>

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

// Family names the last build left usable; replaced whole, read while painting.
struct RegisteredFamilies {
  std::shared_mutex mutex;
  // Starts as an empty set, not null, so a lookup before the first publish finds nothing instead
  // of dereferencing null.
  std::shared_ptr<const std::set<std::string, std::less<>>> names =
      std::make_shared<const std::set<std::string, std::less<>>>();
};

RegisteredFamilies& registered_families() {
  static RegisteredFamilies families;
  return families;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

bool is_registered_family(std::string_view family) {
  RegisteredFamilies& families = registered_families();
  std::shared_lock lock(families.mutex);
  return families.names->contains(family);
}

void publish_registered_families(const std::vector<std::string>& families) {
  // Built before the lock is taken, so readers wait for the pointer swap and not for the copying
  // of names.
  auto names = std::make_shared<const std::set<std::string, std::less<>>>(families.begin(), families.end());
  RegisteredFamilies& registered = registered_families();
  std::unique_lock lock(registered.mutex);
  registered.names = std::move(names);
}

// An exact registered style wins: "Arial" in bold asks for "fnt:Arial:bn". Otherwise the name is
// matched by parts, ignoring ASCII case, and "mono" and "serif" drop bold and italic. "MS Sans
// Serif" contains "sans", so it ends in the cell families.
std::string font_family_for(std::string_view name, bool bold, bool italic) {
  std::string own = "fnt:";
  own += name;
  own += ':';
  own += bold ? 'b' : 'n';
  own += italic ? 'i' : 'n';
  if (is_registered_family(own)) return own;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (contains(lower, "courier") || contains(lower, "mono") || contains(lower, "consolas")) return "mono";
  if (contains(lower, "times") || contains(lower, "georgia") || contains(lower, "cambria") ||
      (contains(lower, "serif") && !contains(lower, "sans")) || contains(lower, "garamond"))
    return "serif";
  if (bold && italic) return "cell-bold-italic";
  if (bold) return "cell-bold";
  if (italic) return "cell-italic";
  return "cell";
}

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
  // Clearing frees the atlas's fonts, so the pointers in by_family dangle until the map is
  // refilled below.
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
  // Stored pointers belong to one atlas; under another context's atlas the current font is used
  // instead.
  if (fonts.atlas != ImGui::GetIO().Fonts) return ImGui::GetFont();
  if (auto it = fonts.by_family.find(family); it != fonts.by_family.end()) return it->second;
  if (auto it = fonts.by_family.find(std::string_view("ui")); it != fonts.by_family.end()) return it->second;
  return ImGui::GetFont();
}

ImFont* font_for_family(std::string_view family, float) { return font_for_family(family); }

float text_width(std::string_view family, float size, std::string_view text) {
  ImFont* font = font_for_family(family, size);
  if (font == nullptr || text.empty()) return 0.0f;
  // FLT_MAX and a zero wrap width turn off clipping and wrapping, so text with line breaks gives
  // its widest line.
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace tabulon::ui
