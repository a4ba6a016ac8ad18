/*
 * Holds the light and dark colour tables and the contrast calculation that picks a readable
 * caption colour. Each table is built on first use and lives until the program ends, so references
 * to it stay valid. current chooses between them at each call, so a reference kept across a change
 * of look still shows the old one.
 */
#include "paint/ui_palette.hpp"

#include <algorithm>
#include <cmath>

#include "paint/painter.hpp"
#include "tabulon/ui/visuals.hpp"

namespace tabulon::ui::paint {
namespace {

// Splits 0xRRGGBB into its channels: 0x426D61 becomes red 66, green 109, blue 97, fully opaque.
constexpr ImU32 hex(unsigned v) { return rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

}  // namespace

const UiPalette& UiPalette::light() {
  // Values are matched to the members by position, so a new member needs its value at the same
  // place in both tables. The translucent entry is premultiplied: (0, 14, 12) is (0, 124, 111)
  // times 28/255.
  static const UiPalette p{hex(0x426D61), hex(0x7B9D90), hex(0x007C6F), hex(0xFFFFFF), hex(0xE1E1E1),
                           hex(0xEAFFF2), hex(0x315E52), hex(0xB8DDCD), hex(0xC8FFE8), hex(0x00594F),
                           hex(0xA9E7CA), IM_COL32(0, 14, 12, 28), hex(0x007C6F), hex(0xFBFFFC),
                           hex(0xA6CEBC), hex(0xEAFFF2), hex(0x053C35), hex(0xEAFFF2), hex(0xDDF7E9),
                           hex(0xF4FFF9), hex(0xC8FFE8),
                           hex(0xEAFFF2), hex(0xF4FFF9), hex(0xB8DDCD), hex(0xD9F8E8), hex(0xBDEED7),
                           hex(0xB8DDCD), hex(0xFFF4CE), hex(0xF0C36E), hex(0xDEFAED), hex(0x91CDB5)};
  return p;
}

const UiPalette& UiPalette::dark() {
  static const UiPalette p{hex(0xACD5C5), hex(0x6A9C8D), hex(0x00D0B4), hex(0xFFFFFF), hex(0xE1E1E1),
                           hex(0x00463F), hex(0xC8E9DB), hex(0x247366), hex(0x0B6557), hex(0xC8FFE8),
                           hex(0x0D6F5D), IM_COL32(0, 18, 16, 36), hex(0x007C6F), hex(0x00332F),
                           hex(0x368D7B), hex(0x003D39), hex(0xEAFFF2), hex(0x003D39), hex(0x003630),
                           hex(0x004B43), hex(0x07594D),
                           hex(0x003D39), hex(0x004B43), hex(0x247366), hex(0x086356), hex(0x127965),
                           hex(0x247366), hex(0x4A3F1E), hex(0x7A6730), hex(0x064F46), hex(0x2B8D76)};
  return p;
}

const UiPalette& UiPalette::current() { return visuals_prefer_dark() ? dark() : light(); }

double contrast_ratio(ImU32 a, ImU32 b) noexcept {
  // Relative luminance: each channel is made linear, then weighted by the eye's sensitivity. Alpha
  // is ignored.
  const auto luminance = [](ImU32 c) {
    const auto channel = [](ImU32 value) {
      const double v = static_cast<double>(value & 0xFF) / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c >> IM_COL32_R_SHIFT) + 0.7152 * channel(c >> IM_COL32_G_SHIFT) +
           0.0722 * channel(c >> IM_COL32_B_SHIFT);
  };
  const double x = luminance(a), y = luminance(b);
  // Ordering the two makes the result independent of the argument order; black on white gives 1.05
  // / 0.05 = 21.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

ImU32 UiPalette::ink_on(ImU32 fill) noexcept {
  const ImU32 white = hex(0xFFFFFF), deep = hex(0x00332F);
  // A tie goes to white.
  return contrast_ratio(white, fill) >= contrast_ratio(deep, fill) ? white : deep;
}

}  // namespace tabulon::ui::paint
