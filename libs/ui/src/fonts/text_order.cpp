/*
 * Turns stored text into drawing order through FriBidi, behind a cheap range test that lets a line
 * without right-to-left characters pass through as it is. The range test and the paragraph
 * direction are read from UTF-8, while the reordering works on code points and fills position maps
 * both ways. The UTF-8 form of a line is decoded, reordered by that same step and encoded again.
 * No state is kept between calls.
 */
#include "fonts/text_order.hpp"

#include <fribidi.h>

#include <algorithm>
#include <vector>

#include "tabulon/core/unicode.hpp"

namespace tabulon::ui {
namespace {

bool is_right_to_left(char32_t c) noexcept {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

bool has_right_to_left(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (is_right_to_left(core::decode_utf8(text, i))) return true;
  }
  return false;
}

bool reads_right_to_left(std::string_view text) noexcept {
  if (!has_right_to_left(text)) return false;
  for (std::size_t i = 0; i < text.size();) {
    const FriBidiCharType type = fribidi_get_bidi_type(core::decode_utf8(text, i));
    // Digits, blanks and punctuation are not strong, so in "12 שלום" the first Hebrew letter
    // decides.
    if (FRIBIDI_IS_STRONG(type)) return FRIBIDI_IS_RTL(type);
  }
  return false;
}

VisualOrder visual_order(std::u32string_view line) {
  VisualOrder order;
  const std::size_t n = line.size();
  order.shown.assign(line);
  order.logical_of.resize(n);
  order.visual_of.resize(n);
  order.right_to_left.assign(n, false);
  // This identity order is what the early returns give back, both for plain text and when FriBidi
  // reports failure.
  for (std::size_t i = 0; i < n; ++i) order.logical_of[i] = order.visual_of[i] = i;
  const bool any = std::ranges::any_of(line, [](char32_t c) { return is_right_to_left(c); });
  if (!any) return order;
  const std::vector<FriBidiChar> logical(line.begin(), line.end());
  std::vector<FriBidiChar> visual(n + 1);
  std::vector<FriBidiStrIndex> to_visual(n), to_logical(n);
  std::vector<FriBidiLevel> levels(n);
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(n), &direction, visual.data(), to_visual.data(),
                      to_logical.data(), levels.data()) == 0)
    return order;
  order.right_to_left_paragraph = FRIBIDI_IS_RTL(direction);
  for (std::size_t i = 0; i < n; ++i) {
    order.shown[i] = visual[i];
    order.logical_of[i] = static_cast<std::size_t>(to_logical[i]);
    order.visual_of[i] = static_cast<std::size_t>(to_visual[i]);
    // Odd levels read right to left. In a Hebrew paragraph the letters have level 1 and a number
    // level 2, so the number keeps its own direction.
    order.right_to_left[i] = (levels[i] & 1) != 0;
  }
  return order;
}

std::string visual_line(std::string_view line) {
  if (!has_right_to_left(line)) return std::string(line);
  std::u32string logical;
  logical.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) logical.push_back(core::decode_utf8(line, i));
  std::string out;
  out.reserve(line.size());
  for (const char32_t c : visual_order(logical).shown) {
    // Joining leaves zero-width placeholders where two letters became one ligature.
    if (c == 0xFEFF) continue;
    core::append_utf8(out, c);
  }
  return out;
}

}  // namespace tabulon::ui
