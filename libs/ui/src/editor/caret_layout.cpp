#include "editor/caret_layout.hpp"

#include <algorithm>
#include <array>

namespace tabulon::ui {
namespace {

// Where each caret position of a line is drawn, from the left edge of the gap between drawn
// characters it takes: a position may sit at the trailing edge of the character before it or
// at the leading edge of the one after it, and where runs of both directions meet those two
// places differ. Each position is given a gap of its own, so that every gap — the left of the
// digits that end a right-to-left line among them — is some position's and Left and Right can
// reach it. Positions with one place left take it first; the rest keep the trailing edge.
std::vector<std::size_t> caret_gaps(const VisualOrder& order) {
  const std::size_t n = order.shown.size();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // By position: its gaps (trailing edge of the character before, leading edge of its own).
  std::vector<std::array<std::size_t, 2>> gaps_of(n + 1, {kNone, kNone});
  std::vector<std::array<std::size_t, 2>> positions_at(n + 1, {kNone, kNone});
  const auto link = [&](std::size_t position, std::size_t gap, std::size_t slot) {
    gaps_of[position][slot] = gap;
    auto& at = positions_at[gap];
    if (at[0] == position || at[1] == position) return;
    (at[0] == kNone ? at[0] : at[1]) = position;
  };
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t v = order.visual_of[j];
    const bool rtl = order.right_to_left[j];
    link(j + 1, rtl ? v : v + 1, 0);  // after j: its trailing edge
    link(j, rtl ? v + 1 : v, 1);      // before j: its leading edge
  }
  std::vector<std::size_t> gap_of(n + 1, kNone), taker(n + 1, kNone);
  const auto free_gaps = [&](std::size_t p) {
    std::size_t count = 0;
    for (const std::size_t g : gaps_of[p]) count += g != kNone && taker[g] == kNone;
    return count;
  };
  const auto free_positions = [&](std::size_t g) {
    std::size_t count = 0;
    for (const std::size_t p : positions_at[g]) count += p != kNone && gap_of[p] == kNone;
    return count;
  };
  // A worklist of positions and gaps (gaps offset by n + 1) that may have one partner left.
  std::vector<std::size_t> work;
  for (std::size_t p = 0; p <= n; ++p) work.push_back(p);
  for (std::size_t g = 0; g <= n; ++g) work.push_back(n + 1 + g);
  const auto take = [&](std::size_t p, std::size_t g) {
    gap_of[p] = g;
    taker[g] = p;
    for (const std::size_t other : gaps_of[p]) if (other != kNone && taker[other] == kNone) work.push_back(n + 1 + other);
    for (const std::size_t other : positions_at[g]) if (other != kNone && gap_of[other] == kNone) work.push_back(other);
  };
  std::size_t next = 0;
  while (true) {
    while (!work.empty()) {
      const std::size_t item = work.back();
      work.pop_back();
      if (item <= n) {
        if (gap_of[item] != kNone || free_gaps(item) != 1) continue;
        for (const std::size_t g : gaps_of[item])
          if (g != kNone && taker[g] == kNone) { take(item, g); break; }
      } else {
        const std::size_t g = item - n - 1;
        if (taker[g] != kNone || free_positions(g) != 1) continue;
        for (const std::size_t p : positions_at[g])
          if (p != kNone && gap_of[p] == kNone) { take(p, g); break; }
      }
    }
    while (next <= n && (gap_of[next] != kNone || free_gaps(next) == 0)) ++next;
    if (next > n) break;
    for (const std::size_t g : gaps_of[next])
      if (g != kNone && taker[g] == kNone) { take(next, g); break; }
  }
  // Any position left without a gap of its own keeps its first place.
  for (std::size_t p = 0; p <= n; ++p)
    if (gap_of[p] == kNone) gap_of[p] = gaps_of[p][p == 0 ? 1 : 0];
  return gap_of;
}

}  // namespace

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
    const std::size_t n = line.order.shown.size();
    for (const std::size_t gap : caret_gaps(line.order))
      line.caret_x.push_back(gap == 0 || n == 0 ? 0.0f : line.left[gap - 1] + line.width[gap - 1]);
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
  return {line.caret_x[at], number};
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
