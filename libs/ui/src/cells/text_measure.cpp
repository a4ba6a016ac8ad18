// Until the font families carry their own measurement, the cell painter measures with the
// toolkit font of the family.
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>

#include "cells/cell_paint.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui::cells {
namespace {

bool contains_folded(std::string_view text, std::string_view word) {
  const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

}  // namespace

std::string cell_font_family(std::string_view name, bool bold, bool italic) {
  if (contains_folded(name, "mono") || contains_folded(name, "courier") || contains_folded(name, "consol"))
    return "mono";
  if ((contains_folded(name, "serif") && !contains_folded(name, "sans")) || contains_folded(name, "times") ||
      contains_folded(name, "cambria") || contains_folded(name, "georgia"))
    return "serif";
  std::string family = "cell";
  if (bold) family += "-bold";
  if (italic) family += "-italic";
  return family;
}

ImVec2 measure_text(std::string_view family, float size, std::string_view text) {
  ImFont* font = ImGui::GetCurrentContext() != nullptr ? font_for_family(family) : nullptr;
  if (font == nullptr || !font->IsLoaded()) {
    // No toolkit fonts yet: half an em per character.
    return ImVec2(0.5f * size * static_cast<float>(text.size()), size);
  }
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

}  // namespace tabulon::ui::cells
