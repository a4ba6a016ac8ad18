// What the font builder and the atlas share inside the library.
//
//   if (!is_usable_face(face)) drop(face);
//   defs.faces.emplace(std::string(kBuiltinFace), FontData{});
//   auto bad = collect_unusable_fonts(defs.faces);
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {

/// The face name of the toolkit's built-in face.
inline constexpr std::string_view kBuiltinFace = "toolkit-default";

/// Whether the toolkit can draw with the face: it parses and has a readable character map.
[[nodiscard]] bool is_usable_face(const FontData& face);
/// The names of the faces the toolkit cannot use, in key order.
[[nodiscard]] std::vector<std::string> collect_unusable_fonts(const std::map<std::string, FontData, std::less<>>& faces);

}  // namespace tabulon::ui
