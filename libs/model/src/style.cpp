#include "tabulon/model/style.hpp"

#include <cmath>

#include <bit>
#include <functional>

namespace tabulon::model {
namespace {

struct Hasher {
  std::size_t h = 0x9E3779B97F4A7C15ull;
  void add(std::size_t v) noexcept { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }
  void add(const Color& c) noexcept {
    add(static_cast<std::size_t>(c.kind()));
    add(c.rgb_value());
    add(c.theme_index());
    add(static_cast<std::size_t>(static_cast<std::uint16_t>(c.tint())));
  }
  void add(const BorderLine& line) noexcept {
    add(static_cast<std::size_t>(line.style));
    add(line.color);
  }
};

}  // namespace

const SharedText& general_format_code() noexcept {
  static const SharedText kGeneral = std::make_shared<const std::string>("General");
  return kGeneral;
}

SharedText make_format_code(std::string_view code) {
  if (code == "General") return general_format_code();
  return std::make_shared<const std::string>(code);
}

const Style& Style::default_instance() noexcept {
  static const Style kDefault;
  return kDefault;
}

bool operator==(const Font& a, const Font& b) noexcept {
  const bool same_size = a.size == b.size || (std::isnan(a.size) && std::isnan(b.size));
  return same_size && a.name == b.name && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strike == b.strike && a.color == b.color && a.vert == b.vert;
}

bool operator==(const Style& a, const Style& b) noexcept {
  const bool same_format = a.num_fmt == b.num_fmt || a.number_format() == b.number_format();
  return same_format && a.font == b.font && a.fill == b.fill && a.borders == b.borders &&
         a.align == b.align && a.protection == b.protection;
}

std::size_t StyleHash::operator()(const Style& style) const noexcept {
  Hasher h;
  const Font& f = style.font;
  h.add(std::hash<std::string>{}(f.name));
  // Zero of either sign compares equal, so both must hash alike.
  // Every NaN compares equal to every other, so all of them hash alike too.
  h.add(f.size == 0.0f ? 0u : std::isnan(f.size) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(f.size));
  h.add((f.bold ? 1u : 0u) | (f.italic ? 2u : 0u) | (f.strike ? 4u : 0u));
  h.add(static_cast<std::size_t>(f.underline));
  h.add(f.color);
  h.add(static_cast<std::size_t>(f.vert));
  h.add(static_cast<std::size_t>(style.fill.pattern));
  h.add(style.fill.fg);
  h.add(style.fill.bg);
  for (const BorderLine* line : {&style.borders.left, &style.borders.right, &style.borders.top,
                                 &style.borders.bottom, &style.borders.diag_down,
                                 &style.borders.diag_up}) {
    h.add(*line);
  }
  const Alignment& a = style.align;
  h.add(static_cast<std::size_t>(a.h));
  h.add(static_cast<std::size_t>(a.v));
  h.add((a.wrap ? 1u : 0u) | (a.shrink ? 2u : 0u));
  h.add(a.indent);
  h.add(static_cast<std::size_t>(static_cast<std::uint16_t>(a.rotation)));
  h.add(std::hash<std::string_view>{}(style.number_format()));
  h.add((style.protection.locked ? 1u : 0u) | (style.protection.hidden ? 2u : 0u));
  return h.h;
}

}  // namespace tabulon::model
