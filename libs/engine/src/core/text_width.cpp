#include <array>

#include "tabulon/core/unicode.hpp"
#include "core/row_fit.hpp"

namespace tabulon::engine {
namespace {

// Advance widths of the printable ASCII characters (space to tilde) in ems of a
// proportional sans-serif face.
constexpr std::array<float, 95> kAsciiWidths = {
    0.226f, 0.326f, 0.401f, 0.498f, 0.507f, 0.715f, 0.682f, 0.221f, 0.303f, 0.303f,  // space ) 
    0.498f, 0.498f, 0.250f, 0.306f, 0.252f, 0.386f,                                  // * + , - . /
    0.507f, 0.507f, 0.507f, 0.507f, 0.507f, 0.507f, 0.507f, 0.507f, 0.507f, 0.507f,  // 0-9
    0.268f, 0.268f, 0.498f, 0.498f, 0.498f, 0.463f, 0.894f,                          // : ; < = > ? @
    0.579f, 0.544f, 0.533f, 0.615f, 0.488f, 0.459f, 0.631f, 0.623f, 0.252f, 0.319f,  // A-J
    0.520f, 0.420f, 0.855f, 0.646f, 0.662f, 0.517f, 0.673f, 0.543f, 0.459f, 0.487f,  // K-T
    0.642f, 0.567f, 0.890f, 0.519f, 0.487f, 0.468f,                                  // U-Z
    0.307f, 0.386f, 0.307f, 0.498f, 0.498f, 0.291f,                                  // [ \ ] ^ _ `
    0.479f, 0.525f, 0.423f, 0.525f, 0.498f, 0.305f, 0.471f, 0.525f, 0.229f, 0.239f,  // a-j
    0.455f, 0.229f, 0.799f, 0.525f, 0.527f, 0.525f, 0.525f, 0.349f, 0.391f, 0.335f,  // k-t
    0.525f, 0.452f, 0.715f, 0.433f, 0.453f, 0.395f,                                  // u-z
    0.314f, 0.460f, 0.314f, 0.498f,                                                  // { | } ~
};

// Characters outside ASCII: wide for the East Asian blocks, average otherwise.
constexpr float kWideWidth = 1.0f;
constexpr float kOtherWidth = 0.55f;
constexpr float kControlWidth = 0.0f;

bool is_wide(char32_t cp) noexcept {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

float estimate_text_width(std::string_view text, float size_pt, bool bold) noexcept {
  float ems = 0.0f;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = core::decode_utf8(text, pos);
    if (cp >= 0x20 && cp <= 0x7E) {
      ems += kAsciiWidths[cp - 0x20];
    } else if (cp < 0x20 || cp == 0x7F) {
      ems += kControlWidth;
    } else {
      ems += is_wide(cp) ? kWideWidth : kOtherWidth;
    }
  }
  float width = ems * size_pt;
  if (bold) width *= 1.07f;
  return width * 96.0f / 72.0f;
}

}  // namespace tabulon::engine
