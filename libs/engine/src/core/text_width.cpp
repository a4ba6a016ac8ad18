#include <array>
#include <string_view>

#include "tabulon/core/unicode.hpp"
#include "core/row_fit.hpp"

namespace tabulon::engine {
namespace {

// Width factors in ems of the font size. The estimate needs no font data: the column
// autofit, the row fitting after every edit and the pivot columns all measure with it, so
// they agree with each other.
constexpr std::string_view kNarrow = " ()-Ifrt";
constexpr std::string_view kThinnest = "!',.:;ijl|";
constexpr std::string_view kWidest = "MWmw";
constexpr float kNarrowWidth = 0.38f;
constexpr float kThinnestWidth = 0.28f;
constexpr float kWidestWidth = 0.85f;
constexpr float kCapitalWidth = 0.65f;
constexpr float kDigitWidth = 0.56f;
constexpr float kOtherAsciiWidth = 0.52f;  // control characters too
constexpr float kNonAsciiWidth = 1.0f;
constexpr float kBoldFactor = 1.07f;

constexpr float ascii_width(char ch) noexcept {
  if (kNarrow.find(ch) != std::string_view::npos) return kNarrowWidth;
  if (kThinnest.find(ch) != std::string_view::npos) return kThinnestWidth;
  if (kWidest.find(ch) != std::string_view::npos) return kWidestWidth;
  if (ch >= 'A' && ch <= 'Z') return kCapitalWidth;
  if (ch >= '0' && ch <= '9') return kDigitWidth;
  return kOtherAsciiWidth;
}

// Looked up rather than worked out: every fitted cell's text passes through here.
constexpr auto kAsciiWidths = [] {
  std::array<float, 128> widths{};
  for (std::size_t ch = 0; ch < widths.size(); ++ch) widths[ch] = ascii_width(static_cast<char>(ch));
  return widths;
}();

}  // namespace

float estimate_text_width(std::string_view text, float size_pt, bool bold) noexcept {
  float ems = 0.0f;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ems += kAsciiWidths[byte];
      ++pos;
    } else {
      core::decode_utf8(text, pos);
      ems += kNonAsciiWidth;
    }
  }
  float width = size_pt * ems;
  width *= bold ? kBoldFactor : 1.0f;
  width *= 96.0f;
  return width / 72.0f;
}

}  // namespace tabulon::engine
