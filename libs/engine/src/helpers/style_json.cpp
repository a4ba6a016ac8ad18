#include "helpers/style_json.hpp"

#include "tabulon/jsonbook/enums.hpp"

namespace tabulon::engine {
namespace {

// Variant names come from the readers' enumeration tables, so writing and reading agree.
template <class E>
std::string_view name_of(E value) {
  const auto names = jsonbook::EnumOf<E>::spec.names;
  const auto index = static_cast<std::size_t>(value);
  return index < names.size() ? names[index] : names[0];
}

JsonValue line_json(const model::BorderLine& line) {
  return {{"color", color_json(line.color)}, {"style", name_of(line.style)}};
}

}  // namespace

JsonValue color_json(const model::Color& color) {
  switch (color.kind()) {
    case model::Color::Kind::Auto: return "Auto";
    case model::Color::Kind::Rgb: return JsonValue{{"Rgb", color.rgb_value()}};
    case model::Color::Kind::Theme:
      return JsonValue{{"Theme", JsonValue::array({color.theme_index(), color.tint()})}};
  }
  return "Auto";
}

JsonValue style_json(const model::Style& style) {
  const model::Font& f = style.font;
  JsonValue font = {{"name", f.name},       {"size", f.size},         {"bold", f.bold},
                    {"italic", f.italic},   {"strike", f.strike},     {"color", color_json(f.color)},
                    {"underline", name_of(f.underline)}, {"vert", name_of(f.vert)}};
  JsonValue fill = {{"pattern", name_of(style.fill.pattern)},
                    {"fg", color_json(style.fill.fg)},
                    {"bg", color_json(style.fill.bg)}};
  const model::Borders& b = style.borders;
  JsonValue borders = {{"left", line_json(b.left)},     {"right", line_json(b.right)},
                       {"top", line_json(b.top)},       {"bottom", line_json(b.bottom)},
                       {"diag_down", line_json(b.diag_down)}, {"diag_up", line_json(b.diag_up)}};
  const model::Alignment& a = style.align;
  JsonValue align = {{"h", name_of(a.h)},  {"v", name_of(a.v)},     {"wrap", a.wrap},
                     {"shrink", a.shrink}, {"indent", a.indent}, {"rotation", a.rotation}};
  JsonValue protection = {{"locked", style.protection.locked}, {"hidden", style.protection.hidden}};
  return {{"font", std::move(font)},     {"fill", std::move(fill)},
          {"borders", std::move(borders)}, {"align", std::move(align)},
          {"num_fmt", std::string(style.number_format())}, {"protection", std::move(protection)}};
}

}  // namespace tabulon::engine
