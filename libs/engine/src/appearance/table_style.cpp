// Built-in table style schemes, computed from the name: family, and within it a cycle of
// seven (a neutral column, then accents 1 to 6).
#include <charconv>

#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine {
namespace {

using model::Color;

constexpr std::string_view kPrefix = "TableStyle";

Color th(std::uint32_t index, std::int16_t tint) { return Color::theme(static_cast<std::uint8_t>(index), tint); }

}  // namespace

// Splits a name without its prefix into family and number: "Medium9" gives Medium and 9, "Darkx"
// gives Dark with no number, and an unknown family gives nothing.
std::optional<StyleNameParts> read_style_family(std::string_view name) noexcept {
  for (std::string_view family : {"Light", "Medium", "Dark"}) {
    if (!name.starts_with(family)) continue;
    std::string_view digits = name.substr(family.size());
    // std::from_chars does not accept a leading plus sign, so one is removed first.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint32_t number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole remainder must be a number that fits 32 bits; "9a" or an overflow keeps the family
    // and drops the number.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return StyleNameParts{family, {}};
    return StyleNameParts{family, number};
  }
  return std::nullopt;
}

// Every name yields a usable style: an unknown family becomes Medium 2, a missing number becomes
// 2, and 0 is raised to 1 so that `n - 1` in table_style_spec cannot wrap.
TableStyleName table_style_from_name(std::string_view name) noexcept {
  if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  const std::optional<StyleNameParts> parts = read_style_family(name);
  if (!parts) return {"Medium", 2};
  if (!parts->number) return {parts->family, 2};
  return {parts->family, *parts->number < 2 ? 1u : *parts->number};
}

TableStyleSpec table_style_spec(std::string_view name) noexcept {
  const TableStyleName parsed = table_style_from_name(name);
  const std::uint32_t n = parsed.number;
  // Position in the cycle of seven: 1, 8 and 15 give 0, the neutral column, while 9 gives 1 and so
  // theme index 4.
  const std::uint32_t d = (n - 1) % 7;
  const std::uint32_t a = d + 3;
  const std::uint32_t base = d >= 1 ? a : 1;  // the accent, or dark 1 in the neutral column
  TableStyleSpec spec;
  if (parsed.family == "Light") {
    // Only the first cycle has tinted header text; from 8 on the colour is explicitly automatic.
    if (n == 1) spec.header_font_color = th(1, -250);
    else if (n <= 7) spec.header_font_color = th(a, -250);
    else spec.header_font_color = Color::automatic();
    spec.band_fill = d >= 1 ? th(a, 800) : th(0, -33);
    spec.header_border = th(base, 0);
    spec.totals_border = th(base, 0);
  } else if (parsed.family == "Medium") {
    spec.header_font_color = th(0, 0);
    spec.header_fill = th(base, 0);
    spec.band_fill = d >= 1 ? th(a, 800) : th(0, -33);
    if (n >= 8) spec.header_border = th(base, 400);
    spec.totals_border = th(base, 0);
  } else {
    spec.header_font_color = th(0, 0);
    spec.header_fill = th(1, 0);
    spec.band_fill = th(base, -250);
    // The alternate fill makes effective_style colour odd data rows too, so a Dark table has no
    // unfilled data rows unless the column banding picks between the same two fills.
    spec.band_fill_alt = th(base, 0);
    spec.totals_border = th(0, 0);
  }
  return spec;
}

}  // namespace tabulon::engine
