#include "fonts/text_order.hpp"

#include <fribidi.h>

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
    if (FRIBIDI_IS_STRONG(type)) return FRIBIDI_IS_RTL(type);
  }
  return false;
}

std::string visual_line(std::string_view line) {
  if (!has_right_to_left(line)) return std::string(line);
  std::vector<FriBidiChar> logical;
  logical.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) logical.push_back(core::decode_utf8(line, i));
  std::vector<FriBidiChar> visual(logical.size() + 1);
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()), &direction, visual.data(),
                      nullptr, nullptr, nullptr) == 0)
    return std::string(line);
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < logical.size(); ++i) {
    // Joining leaves zero-width placeholders where two letters became one ligature.
    if (visual[i] == 0xFEFF) continue;
    core::append_utf8(out, visual[i]);
  }
  return out;
}

}  // namespace tabulon::ui
