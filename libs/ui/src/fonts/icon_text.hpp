// The text glyphs of the interface's painted icons ("B", "I", "abc", "%").
//
//   IconCanvas canvas{&painter, {x, y}, 16.0f / 20.0f};  // icon units of 20 drawn at 16 points
//   icon_text(canvas, {10, 10}, "B", 12.0f, paint::rgb(0, 0, 0), true, false);
#pragma once

#include <imgui.h>

#include <string>

#include "paint/painter.hpp"

namespace tabulon::ui {

/// Where an icon is painted: its top-left corner on screen and points per icon unit.
struct IconCanvas {
  paint::Painter* painter = nullptr;  // the frame's painter outlives the canvas
  ImVec2 origin;
  float scale = 1.0f;
};

/// One line of text centred on the icon point `at`, `size` icon units high, in the cell
/// family (bold wins over italic; there is no bold italic glyph).
void icon_text(const IconCanvas& canvas, ImVec2 at, std::string text, float size, ImU32 color, bool bold,
               bool italic);

}  // namespace tabulon::ui
