// The styles part read into self-contained model styles, and the colour and theme readers
// every part reader shares.
//
//   StylesPart styles = read_styles_part(*root, {});
//   model::Color c = read_color(*color_element, styles.palette);
//   model::Theme theme = read_theme_part(*theme_root);
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/model/color.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// The 64-entry default indexed colour palette (0xRRGGBB).
[[nodiscard]] std::span<const std::uint32_t> default_indexed_palette() noexcept;

/// Every format of a styles part, each `Style` complete in itself.
struct StylesPart {
  std::vector<model::Style> cell_xfs;  ///< by `xf` index of `cellXfs`
  std::vector<model::Style> dxfs;      ///< by `dxfId`
  std::vector<std::uint32_t> palette;  ///< the indexed colours in effect
  std::vector<std::pair<std::string, model::Style>> named_styles;
  std::map<std::uint32_t, std::string> num_fmts;  ///< custom number formats by id
};

/// Reads a parsed `styleSheet`. Never fails: missing or malformed pieces take their defaults.
/// `checkbox_complements` flags the `xf` complements that carry the checkbox feature.
[[nodiscard]] StylesPart read_styles_part(const XmlElement& root,
                                          const std::vector<bool>& checkbox_complements);

/// The colour of a colour element (`color`, `fgColor`, `tabColor`, ...). Never fails.
[[nodiscard]] model::Color read_color(const XmlElement& element,
                                      std::span<const std::uint32_t> palette);

/// The font of a `font` element, or of a rich-text run's `rPr`. Never fails.
[[nodiscard]] model::Font read_font_element(const XmlElement& element, std::span<const std::uint32_t> palette);

/// The number-format code of an id: custom first, then built in, else "General".
[[nodiscard]] std::string num_fmt_code_for_id(std::uint32_t id,
                                              const std::map<std::uint32_t, std::string>& custom);

/// The colour scheme and fonts of a theme part over the default theme. Never fails.
[[nodiscard]] model::Theme read_theme_part(const XmlElement& root);

}  // namespace tabulon::xlsx
