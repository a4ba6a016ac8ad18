#include "editor/caret_layout.hpp"

#include <algorithm>

namespace tabulon::ui {

CaretLayout::CaretLayout(std::u32string_view chars, const std::function<float(char32_t)>& advance) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(chars.find(U'\n', start), chars.size());
    Line line{.start = start, .order = visual_order(chars.substr(start, end - start)), .left = {}, .width = {}};
    float x = 0.0f;
    for (const char32_t c : line.order.shown) {
      const float w = c == 0xFEFF ? 0.0f : advance(c);  // a ligature's placeholder is drawn as nothing
      line.left.push_back(x);
      line.width.push_back(w);
      x += w;
    }
    lines_.push_back(std::move(line));
    if (end >= chars.size()) break;
    start = end + 1;
  }
}

std::size_t CaretLayout::line_of(std::size_t index) const {
  std::size_t line = 0;
  while (line + 1 < lines_.size() && lines_[line + 1].start <= index) ++line;
  return line;
}

CaretLayout::Point CaretLayout::caret_at(std::size_t index) const {
  const std::size_t number = line_of(index);
  const Line& line = lines_[number];
  const std::size_t n = line.order.shown.size();
  const std::size_t at = std::min(index - line.start, n);
  if (n == 0) return {0.0f, number};
  // The edge of stored character j on its leading (`far` false) or trailing side.
  const auto edge = [&](std::size_t j, bool far) {
    const std::size_t v = line.order.visual_of[j];
    const bool right_side = line.order.right_to_left[j] != far;
    return right_side ? line.left[v] + line.width[v] : line.left[v];
  };
  return {at == 0 ? edge(0, false) : edge(at - 1, true), number};
}

std::vector<CaretLayout::Segment> CaretLayout::selection(std::size_t from, std::size_t to) const {
  std::vector<Segment> pieces;
  if (from >= to) return pieces;
  for (std::size_t number = line_of(from); number < lines_.size(); ++number) {
    const Line& line = lines_[number];
    if (line.start >= to) break;
    for (std::size_t v = 0; v < line.order.shown.size(); ++v) {
      const std::size_t stored = line.start + line.order.logical_of[v];
      if (stored < from || stored >= to) continue;
      const float left = line.left[v], right = left + line.width[v];
      if (!pieces.empty() && pieces.back().line == number && pieces.back().right == left) {
        pieces.back().right = right;
      } else {
        pieces.push_back({number, left, right});
      }
    }
  }
  return pieces;
}

std::size_t CaretLayout::index_at(float x, std::size_t line_number) const {
  const Line& line = lines_[std::min(line_number, lines_.size() - 1)];
  const std::size_t n = line.order.shown.size();
  if (n == 0) return line.start;
  // Beside the text: its start or its end, as the line reads.
  const bool backwards = line.order.right_to_left_paragraph;
  if (x < 0.0f) return line.start + (backwards ? n : 0);
  if (x >= line.left[n - 1] + line.width[n - 1]) return line.start + (backwards ? 0 : n);
  std::size_t v = 0;
  while (v + 1 < n && x >= line.left[v] + line.width[v]) ++v;
  const std::size_t j = line.order.logical_of[v];
  const bool right_half = x >= line.left[v] + line.width[v] / 2.0f;
  // A left-to-right character begins at its left edge, a right-to-left one at its right edge.
  const bool after = right_half != static_cast<bool>(line.order.right_to_left[j]);
  return line.start + j + (after ? 1 : 0);
}

}  // namespace tabulon::ui
