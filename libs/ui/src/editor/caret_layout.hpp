// Where the edit box draws its caret and selection, and which caret position a click names,
// in a text whose lines may be drawn reordered (right-to-left runs). Positions are stored
// (logical) character indices, each drawn at the edge of its character where it is drawn; the
// edit box's Left and Right keys step to the next position drawn on their side.
//
//   CaretLayout layout(chars, [&](char32_t c) { return advance(c); });
//   const CaretLayout::Point caret = layout.caret_at(5);   // x from the line's start, line
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "fonts/text_order.hpp"

namespace tabulon::ui {

class CaretLayout {
 public:
  struct Point {
    float x = 0.0f;
    std::size_t line = 0;
  };
  /// A piece of a selection as drawn: from `left` to `right` on one line.
  struct Segment {
    std::size_t line = 0;
    float left = 0.0f, right = 0.0f;
    friend bool operator==(const Segment&, const Segment&) = default;
  };

  /// Lays out the text's lines ('\n' ends one) with each character's advance.
  CaretLayout(std::u32string_view chars, const std::function<float(char32_t)>& advance);

  /// Where a caret before the character at `index` (the text's end at its size) is drawn: at the
  /// far edge of the character before it in its reading direction, or at the near edge of the
  /// character after it, so that no two positions of a line are drawn in one place; at a line's
  /// start at the near edge of its first character.
  [[nodiscard]] Point caret_at(std::size_t index) const;
  /// The drawn pieces of the characters from `from` to `to` (stored order), left to right,
  /// touching pieces joined.
  [[nodiscard]] std::vector<Segment> selection(std::size_t from, std::size_t to) const;
  /// The caret position nearest to a point `x` along `line`: the edge of the character there
  /// nearer to `x`; beside the line, its start or end as the line reads.
  [[nodiscard]] std::size_t index_at(float x, std::size_t line) const;
  [[nodiscard]] std::size_t line_count() const noexcept { return lines_.size(); }

 private:
  struct Line {
    std::size_t start = 0;  ///< the stored position of its first character
    VisualOrder order;
    std::vector<float> left;   ///< by drawn position: the character's left edge
    std::vector<float> width;  ///< by drawn position
    std::vector<float> caret_x;  ///< by caret position in the line: where it is drawn
  };
  [[nodiscard]] std::size_t line_of(std::size_t index) const;
  std::vector<Line> lines_;
};

}  // namespace tabulon::ui
