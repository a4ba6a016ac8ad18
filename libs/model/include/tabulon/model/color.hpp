// Colours (automatic, RGB, or theme colour with tint) and the workbook theme.
//
//   Color accent = Color::theme(4, -250);                     // accent 1, darker by a quarter
//   auto hex = accent.to_hex(Theme{});                         // "#104862"
//   auto red = parse_hex_color("#FF0000");                     // Color::rgb(0xFF0000)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::model {

/// Red, green and blue bytes.
struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct Theme;

/// A colour: automatic (the consumer chooses), explicit 0xRRGGBB, or theme colour
/// `index` (0-11; others mean black) with a tint in thousandths (-1000 black .. +1000 white).
class Color {
 public:
  enum class Kind : std::uint8_t { Auto, Rgb, Theme };

  /// Automatic colour; also what `Color{}` is.
  constexpr Color() noexcept = default;
  static constexpr Color automatic() noexcept { return Color{}; }
  static constexpr Color rgb(std::uint32_t rrggbb) noexcept {
    return Color(Kind::Rgb, rrggbb & 0xFFFFFF, 0, 0);
  }
  static constexpr Color theme(std::uint8_t index, std::int16_t tint = 0) noexcept {
    return Color(Kind::Theme, 0, index, tint);
  }

  constexpr Kind kind() const noexcept { return kind_; }
  constexpr bool is_auto() const noexcept { return kind_ == Kind::Auto; }
  /// 0xRRGGBB of an RGB colour; 0 otherwise.
  constexpr std::uint32_t rgb_value() const noexcept { return rgb_; }
  /// Theme index of a theme colour; 0 otherwise.
  constexpr std::uint8_t theme_index() const noexcept { return index_; }
  /// Tint of a theme colour in thousandths; 0 otherwise.
  constexpr std::int16_t tint() const noexcept { return tint_; }

  /// The colour as RGB under the theme; nothing for automatic.
  std::optional<Rgb8> resolve_rgb(const Theme& theme) const noexcept;
  /// "#RRGGBB" in upper-case hex under the theme; nothing for automatic.
  std::optional<std::string> to_hex(const Theme& theme) const;

  /// Same alternative with equal content.
  friend constexpr bool operator==(const Color&, const Color&) noexcept = default;

 private:
  constexpr Color(Kind kind, std::uint32_t rgb, std::uint8_t index, std::int16_t tint) noexcept
      : rgb_(rgb), tint_(tint), index_(index), kind_(kind) {}

  std::uint32_t rgb_ = 0;
  std::int16_t tint_ = 0;
  std::uint8_t index_ = 0;
  Kind kind_ = Kind::Auto;
};

/// Theme colour slots, in theme-index order.
enum class ThemeSlot : std::uint8_t {
  Light1, Dark1, Light2, Dark2, Accent1, Accent2, Accent3, Accent4, Accent5, Accent6,
  Hyperlink, FollowedHyperlink,
};

/// The workbook theme: twelve colours (indexed as ThemeSlot) and the two theme fonts.
/// `Theme{}` is the default theme.
struct Theme {
  std::string name = "Quill";
  std::array<std::uint32_t, 12> colors = {0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841,
                                          0x156082, 0xE97132, 0x196B24, 0x0F9ED5,
                                          0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
  std::string major_font = "Calibri";  ///< headings
  std::string minor_font = "Calibri";  ///< body

  friend bool operator==(const Theme&, const Theme&) = default;
};

/// Lightens (tint > 0) or darkens (tint < 0) a colour in HSL space; tint runs -1 .. 1.
/// A tint of 0 returns the colour unchanged.
[[nodiscard]] Rgb8 apply_tint(Rgb8 rgb, double tint) noexcept;

/// Reads "#RRGGBB", "RRGGBB" or "#AARRGGBB" (alpha dropped), white space around and any
/// number of leading "#" allowed; nothing for other texts.
[[nodiscard]] std::optional<Color> parse_hex_color(std::string_view text) noexcept;

}  // namespace tabulon::model
