// The four colours a PivotTable's style name gives its report: read from the family and the
// number in the name, never looked up, so any name gives a palette.
//
//   PivotPalette p = style_family("PivotStyleMedium9");   // accent 1 header, white header text
#pragma once

#include <string_view>

#include "tabulon/model/color.hpp"

namespace tabulon::engine::pivot {

struct PivotPalette {
  model::Color header_fill;
  model::Color header_font;
  model::Color rule;
  model::Color filter_fill;
  friend bool operator==(const PivotPalette&, const PivotPalette&) = default;
};

[[nodiscard]] PivotPalette style_family(std::string_view style) noexcept;

}  // namespace tabulon::engine::pivot
