// The workbook themes "pageLayout.theme" applies by name, in the order a theme list shows them.
//
//   for (const engine::BuiltinTheme& theme : engine::builtin_themes())
//     swatch(theme.colors[4]);   // accent 1, 0xRRGGBB
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tabulon::engine {

struct BuiltinTheme {
  std::string_view name;
  std::array<std::uint32_t, 12> colors;  ///< 0xRRGGBB: light 1, dark 1, light 2, dark 2, accents 1-6, links
};

/// Every built-in theme; the first is the theme of a new workbook.
[[nodiscard]] std::span<const BuiltinTheme> builtin_themes() noexcept;

}  // namespace tabulon::engine
