/*
 * Maps a point and a size in icon units to screen points and hands one centred line to the
 * painter; without a painter nothing is drawn.
 */
#include "fonts/icon_text.hpp"

#include <utility>

namespace tabulon::ui {

void icon_text(const IconCanvas& canvas, ImVec2 at, std::string text, float size, ImU32 color, bool bold,
               bool italic) {
  if (canvas.painter == nullptr) return;
  const char* family = bold ? "cell-bold" : italic ? "cell-italic" : "cell";
  // With the origin at x 100 and a scale of 0.8, icon x 10 lands at 108.
  const ImVec2 centre(canvas.origin.x + at.x * canvas.scale, canvas.origin.y + at.y * canvas.scale);
  canvas.painter->text_centered(centre, std::move(text), family, size * canvas.scale, color);
}

}  // namespace tabulon::ui
